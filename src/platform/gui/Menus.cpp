#include "platform/gui/Menus.h"

#include "platform/StringTable.h"
#include "res/CommandIds.h"
#include "res/StringIds.h"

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
    {IDR_MAINFRAME, 0, IDS_MENU_EDIT_BUTTON, {{ID_CUT, IDS_MENU_CUT}, {ID_COPY, IDS_MENU_COPY}, {ID_PASTE, IDS_MENU_PASTE}, {0, 0}, {ID_DELETE, IDS_MENU_DELETE}}},
    {IDR_MAINFRAME, 1, IDS_MENU_TOOLS_BUTTON, {{ID_OPTIONS, IDS_MENU_OPTIONS}, {ID_WEB_BROWSER, IDS_MENU_WEB_BROWSER}, {ID_DOWNLOAD, IDS_MENU_DOWNLOAD}, {0, 0},
                             {ID_APP_ABOUT, IDS_MENU_ABOUT}}},
    {IDR_CONTEXT, 0, IDS_MENU_CONTEXT1, {{ID_ITEM_INFO, IDS_MENU_LECTURE_INFO}, {ID_COURSE_INFO, IDS_MENU_COURSE_INFO}, {0, 0}, {ID_CUT, IDS_MENU_CUT},
                             {ID_COPY, IDS_MENU_COPY}, {ID_PASTE, IDS_MENU_PASTE}, {0, 0}, {ID_DELETE, IDS_MENU_DELETE_LECTURE}}},
    {IDR_CONTEXT, 1, IDS_MENU_CONTEXT2, {{ID_ITEM_INFO, IDS_MENU_COURSE_INFO}, {ID_SHOW_HOMEPAGE, IDS_MENU_SHOW_HOMEPAGE}, {0, 0}, {ID_DELETE, IDS_MENU_DELETE_COURSE}}},
    {IDR_CONTEXT, 2, IDS_MENU_CONTEXT3, {{ID_ITEM_INFO, IDS_MENU_TASK_INFO}, {ID_COURSE_INFO, IDS_MENU_COURSE_INFO}, {0, 0}, {ID_DELETE, IDS_MENU_DELETE_TASK}}},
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
