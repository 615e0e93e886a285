#pragma once
#include "app/CommandRouter.h"
#include "platform/gui/CommandTarget.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class ScheduleView;

// The only top-level window: the client view above the bar of "Edit" and
// "Tools" menus and the four toolbar buttons. Every command goes to the view
// first, then to the frame, then to the application.
class CMainFrame : public QMainWindow, public TableCommandTarget<CMainFrame> {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget *parent = nullptr);

    // Builds the bar, the toolbar and the accelerators; false when a piece
    // cannot be made (the frame is then not usable).
    bool LoadFrame();
    // The icons LoadFrame shows, as ResourceIcon paths, in the order it asks for them.
    static QStringList IconPaths();
    void SetApplicationTarget(CommandTarget *app);

    ScheduleView *View() const { return view_; }
    const CommandRouter &Router() const { return router_; }
    QToolBar *CommandBar() const { return commandBar_; }
    QMenu *Popup(int index) const;
    const QStringList &ToolTipTexts() const { return toolTipTexts_; }

    // Routes a command as if it came from a menu.
    bool Execute(int id) { return router_.Execute(id); }

protected:
    std::span<const CommandRow<CMainFrame>> CommandRows() const override;

private:
    void Exit() { close(); }
    QToolButton *MakeMenuButton(int commandId, int textId, int popupIndex);
    void AddToolbarButton(int commandId, const QString &toolTip);
    void AddAccelerators();
    void UpdateMenu(QMenu *menu);
    void UpdateToolbar();

    ScheduleView *view_ = nullptr;
    QToolBar *commandBar_ = nullptr;
    QList<QMenu *> popups_;
    QList<QAction *> toolbarActions_;
    QStringList toolTipTexts_;
    CommandTarget *app_ = nullptr;
    CommandRouter router_;
};
