#pragma once
#include "platform/AppSettings.h"
#include "platform/gui/CommandTarget.h"
#include "view/TimetableBlock.h"
#include "view/TimetableLayout.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

class Lecture;
class ScheduleDatabase;
class ScheduleItem;

// The main window's client: the timetable, the lists and the web page.
class ScheduleView : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    // The first three equal the item kinds: lecture, course, task.
    enum ViewMode { Timetable = 0, CourseList = 1, TaskList = 2, WebPage = 3 };

    explicit ScheduleView(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {TimetableLayout::kBitmapWidth, TimetableLayout::kBitmapHeight}; }

    void SetSettings(const AppSettings *settings);
    // All databases in catalogue order; the view shows the active ones.
    void SetDatabaseSource(std::function<std::vector<ScheduleDatabase *>()> source);

    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id) const override;
    bool IsCommandChecked(int id) const override;
    void RunCommand(int id) override;

    void RefreshView();
    void NewItem();
    void SetViewMode(ViewMode mode);

    // Empties the block list and the selection; called before the databases
    // are destroyed and reloaded.
    void ClearSelection();
    void SelectLecture(Lecture *lecture);
    void BuildBlocks();
    // Queues id; it runs after the current event (a closing menu) is done.
    void PostCommand(int id);

    const TimetableLayout &Layout() const { return layout_; }

    // Every command posted by the view goes here when set (the frame's
    // router); otherwise the view checks and runs it itself.
    std::function<void(int)> commandSink;
    // Opens the item editor for item of kind (0 lecture, 1 course, 2 task).
    std::function<void(int kind, ScheduleItem *item)> showItemEditor;

    ViewMode viewMode = Timetable;
    std::vector<TimetableBlock> blocks;
    Lecture *selectedLecture = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    const AppSettings &Settings() const;
    std::vector<ScheduleDatabase *> Databases() const;
    bool IsLive(const Lecture *lecture) const;
    Lecture *LiveSelection() const;
    void DropStaleSelection();
    void DispatchCommand(int id);
    // Selects the block under p; on a hold (asked of the shell unless the
    // gesture is one already) opens the block's context menu.
    void Press(QPoint devicePoint, bool alreadyHold);
    void OpenContextMenu(QPoint devicePoint);
    bool EnsureBitmap();
    QPoint SelectedBlockCentre() const;

    const AppSettings *settings_ = nullptr;
    AppSettings defaults_;
    std::function<std::vector<ScheduleDatabase *>()> source_;
    TimetableLayout layout_{Portrait, 5};
    QImage bitmap_;
    int bitmapOrientation_ = -1;
};
