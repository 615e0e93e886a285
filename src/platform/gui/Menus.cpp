/*
 * Builds popup menus from the resource table and runs them modally, keeping each command id in its
 * action's data so that the chosen action can be turned back into a number. TrackPopupMenu
 * consults the shared seam state first, and a queued choice there replaces the real popup. That
 * state has no lock of its own.
 */
#include "platform/gui/Menus.h"

#include "platform/StringTable.h"
#include "res/MenuTable.h"

#include <QAction>
#include <QMenu>
#include <QQueue>
#include <optional>

namespace {

using MenuTable::Popup;
using MenuTable::Item;

struct SeamState {
    QQueue<int> choices;
    std::optional<PopupSeam::Tracked> last;
};

SeamState &Seam()
{
    static SeamState state;
    return state;
}

} // namespace

QMenu *CreatePopupMenu(int menuId, int popupIndex, QWidget *parent)
{
    for (const Popup &p : MenuTable::kPopups) {
        if (p.menu != menuId || p.index != popupIndex)
            continue;
        auto *menu = new QMenu(LoadString(p.title), parent);
        for (const Item &item : p.items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(LoadString(item.text));
            action->setData(item.command);
        }
        return menu;
    }
    return nullptr;
}

int CommandIdOf(const QAction *action)
{
    // A separator carries no data, and an invalid QVariant converts to 0, the same result as no
    // choice.
    return action ? action->data().toInt() : 0;
}

int TrackPopupMenu(QMenu *popup, QPoint anchor)
{
    if (!popup)
        return 0;
    SeamState &seam = Seam();
    if (!seam.choices.isEmpty()) {
        seam.last = PopupSeam::Tracked{int(popup->actions().size()), anchor};
        return seam.choices.dequeue();
    }
    const QSize size = popup->sizeHint();
    // exec takes the top left corner, so half the width comes off: anchor x 200 and width 120 open
    // at x 140.
    return CommandIdOf(popup->exec(QPoint(anchor.x() - size.width() / 2, anchor.y())));
}

namespace PopupSeam {

void QueueChoice(int commandId)
{
    Seam().choices.enqueue(commandId);
}

bool TakeLast(Tracked *tracked)
{
    if (!Seam().last)
        return false;
    if (tracked)
        *tracked = *Seam().last;
    Seam().last.reset();
    return true;
}

void Reset()
{
    Seam().choices.clear();
    Seam().last.reset();
}

} // namespace PopupSeam
