#include "platform/gui/Menus.h"

#include "platform/StringTable.h"
#include "res/CommandIds.h"

#include <QAction>
#include <QMenu>
#include <QQueue>
#include <optional>

namespace {

struct MenuItem {
    int command; // 0 = separator
    int text;    // string id
};

struct Popup {
    int menu;
    int index;
    int title;
    std::initializer_list<MenuItem> items;
};

// Menu 128 (the menu bar's pop-ups) and menu 132 (the context menus).
const Popup kPopups[] = {
    {IDR_MAINFRAME, 0, 32778, {{ID_CUT, 20001}, {ID_COPY, 20002}, {ID_PASTE, 20003}, {0, 0}, {ID_DELETE, 20004}}},
    {IDR_MAINFRAME, 1, 103, {{ID_OPTIONS, 20005}, {ID_WEB_BROWSER, 20006}, {ID_DOWNLOAD, 20007}, {0, 0},
                             {ID_APP_ABOUT, 20008}}},
    {IDR_CONTEXT, 0, 20020, {{ID_ITEM_INFO, 20010}, {ID_COURSE_INFO, 20011}, {0, 0}, {ID_CUT, 20001},
                             {ID_COPY, 20002}, {ID_PASTE, 20003}, {0, 0}, {ID_DELETE, 20012}}},
    {IDR_CONTEXT, 1, 20021, {{ID_ITEM_INFO, 20011}, {ID_SHOW_HOMEPAGE, 20013}, {0, 0}, {ID_DELETE, 20014}}},
    {IDR_CONTEXT, 2, 20022, {{ID_ITEM_INFO, 20015}, {ID_COURSE_INFO, 20011}, {0, 0}, {ID_DELETE, 20016}}},
};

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
    for (const Popup &p : kPopups) {
        if (p.menu != menuId || p.index != popupIndex)
            continue;
        auto *menu = new QMenu(LoadString(p.title), parent);
        for (const MenuItem &item : p.items) {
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

} // namespace PopupSeam
