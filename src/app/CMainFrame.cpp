/*
 * Builds the main window around the schedule view and connects its menus, tool bar buttons and
 * shortcuts to one command router. The constructor creates the view and sets the router's first
 * targets; LoadFrame then makes the menu buttons, tool bar and shortcuts, each of which carries
 * only a command id. A user action passes that id to the router, and the same router answers
 * whether a command is enabled or checked. Menus are refreshed as they open, the tool bar on a
 * timer, after its own clicks and when the view changes mode.
 */
#include "app/CMainFrame.h"

#include "platform/StringTable.h"
#include "platform/gui/Menus.h"
#include "platform/gui/ResourceIcon.h"
#include "res/AcceleratorTable.h"
#include "res/CommandIds.h"
#include "res/StringIds.h"
#include "view/ScheduleView.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Tooltips in bar order; the last four belong to the toolbar buttons.
const int kToolTipIds[] = {IDS_TIP_NEW,       IDS_TIP_FILE,     IDS_TIP_ROTATE, IDS_TIP_VIEW_EDIT,
                           IDS_TIP_SCHEDULE, IDS_TIP_COURSES, IDS_TIP_TASKS};
// Entry i pairs with tooltip 3 + i above, and the order is also the one IconPaths reports, so a
// new button means changing both tables and the loop count in LoadFrame.
const int kToolbarCommands[] = {ID_ITEM_INFO, ID_VIEW_TIMETABLE, ID_VIEW_COURSES, ID_VIEW_TASKS};

constexpr int kIdleUpdateMs = 250;

} // namespace

CMainFrame::CMainFrame(QWidget *parent) : QMainWindow(parent), view_(new ScheduleView(this))
{
    router_.SetTargets({view_, this});
    // Commands raised inside the view take the same route as those from menus, so the same
    // enabling rules apply to them.
    view_->commandSink = [this](int id) { router_.Execute(id); };
    // The checked button follows the mode at once, not only at idle.
    connect(view_, &ScheduleView::ViewModeChanged, this, &CMainFrame::UpdateToolbar);
}

void CMainFrame::SetApplicationTarget(CommandTarget *app)
{
    app_ = app;
    // SetTargets replaces the whole list, so the view and the frame are named again. Called before
    // LoadFrame, this lets the first tool bar update already see the application's commands.
    router_.SetTargets({view_, this, app_});
}

namespace {

const QString kWindowIcon = QStringLiteral(":/icons/app-48.png");

QString ToolbarIcon(int commandId)
{
    // The resource name contains the numeric id: command 7 would need tb-7.png, so renumbering a
    // command means renaming its picture.
    return QStringLiteral(":/icons/tb-%1.png").arg(commandId);
}

} // namespace

QStringList CMainFrame::IconPaths()
{
    QStringList paths;
    for (int id : kToolbarCommands)
        paths << ToolbarIcon(id);
    return paths << kWindowIcon;
}

bool CMainFrame::LoadFrame()
{
    // Only the part of the title before the first line break is shown; a text without one is taken
    // whole.
    setWindowTitle(LoadString(IDS_APP_TITLE).section(u'\n', 0, 0));
    setCentralWidget(view_);
    setFocusProxy(view_);

    for (int id : kToolTipIds)
        toolTipTexts_ << LoadString(id);

    // The menus need no image: made first, while the tool bar's icons are
    // read ahead.
    QToolButton *const menuButtons[] = {MakeMenuButton(ID_MENU_EDIT, IDS_MENU_EDIT_BUTTON, 0),
                                        MakeMenuButton(ID_MENU_TOOLS, IDS_MENU_TOOLS_BUTTON, 1)};
    commandBar_ = new QToolBar(this);
    commandBar_->setObjectName(QStringLiteral("commandBar"));
    commandBar_->setMovable(false);
    commandBar_->setFloatable(false);
    commandBar_->setIconSize(QSize(16, 16));
    commandBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Without this, a right click would offer QMainWindow's own menu, from which the bar can be
    // hidden.
    commandBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::BottomToolBarArea, commandBar_);

    for (QToolButton *button : menuButtons) {
        if (!button)
            return false;
        commandBar_->addWidget(button);
    }
    commandBar_->addSeparator();
    // Button 0 takes text 3 and button 3 takes text 6, the last in the table.
    for (int i = 0; i < 4; ++i)
        AddToolbarButton(kToolbarCommands[i], toolTipTexts_.value(3 + i));
    AddAccelerators();
    setWindowIcon(ResourceIcon(kWindowIcon)); // first asked for when the window is shown

    // The handheld window is 240 pixels wide: keep the layout at that size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    auto *idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &CMainFrame::UpdateToolbar);
    idle->start(kIdleUpdateMs);
    // Sets the right state now instead of leaving it to the first timer tick, 250 ms later.
    UpdateToolbar();
    return true;
}

QToolButton *CMainFrame::MakeMenuButton(int commandId, int textId, int popupIndex)
{
    QMenu *menu = CreatePopupMenu(IDR_MAINFRAME, popupIndex, this);
    if (!menu)
        return nullptr;
    // Appended in creation order, which makes Popup(0) the Edit menu and Popup(1) the Tools menu.
    popups_.append(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    connect(menu, &QMenu::triggered, this, [this](QAction *a) { router_.Execute(CommandIdOf(a)); });

    auto *button = new QToolButton(this);
    button->setText(LoadString(textId));
    button->setObjectName(QStringLiteral("menuButton%1").arg(commandId));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    return button;
}

void CMainFrame::AddToolbarButton(int commandId, const QString &toolTip)
{
    QAction *action = commandBar_->addAction(ResourceIcon(ToolbarIcon(commandId)), toolTip);
    action->setToolTip(toolTip);
    action->setData(commandId);
    action->setCheckable(commandId != ID_ITEM_INFO);
    // Qt flips a checkable action before this runs, so clicking the current mode's button would
    // leave it unchecked; the update restores the router's answer. It uses setChecked, which does
    // not emit triggered, so no command runs twice.
    connect(action, &QAction::triggered, this, [this, commandId] {
        router_.Execute(commandId);
        UpdateToolbar();
    });
    toolbarActions_.append(action);
}

void CMainFrame::AddAccelerators()
{
    for (const AcceleratorTable::Accelerator &acc : AcceleratorTable::kAccelerators) {
        auto *action = new QAction(this);
        action->setShortcut(QKeySequence(QKeyCombination(acc.modifiers, acc.key)));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setData(acc.command);
        const int id = acc.command;
        connect(action, &QAction::triggered, this, [this, id] { router_.Execute(id); });
        // A shortcut works only once its action belongs to a widget. These actions stay out of
        // toolbarActions_ and are never greyed; Execute refuses a disabled command when the key
        // arrives.
        addAction(action);
    }
}

QMenu *CMainFrame::Popup(int index) const
{
    // An index outside the list gives null.
    return popups_.value(index);
}

void CMainFrame::UpdateMenu(QMenu *menu)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const int id = CommandIdOf(a);
        a->setEnabled(router_.IsEnabled(id));
        // A check mark only where the rule sets one ("Web browser" in the web page).
        const bool checked = router_.IsChecked(id);
        a->setCheckable(checked);
        a->setChecked(checked);
    }
}

void CMainFrame::UpdateToolbar()
{
    for (QAction *a : toolbarActions_) {
        const int id = CommandIdOf(a);
        a->setEnabled(router_.IsEnabled(id));
        if (a->isCheckable())
            a->setChecked(router_.IsChecked(id));
    }
}

std::span<const CommandRow<CMainFrame>> CMainFrame::CommandRows() const
{
    // Static because the returned span only points at the rows, which must outlive the call.
    static const CommandRow<CMainFrame> kRows[] = {
        {ID_APP_EXIT, nullptr, nullptr, &CMainFrame::Exit},
    };
    return kRows;
}
