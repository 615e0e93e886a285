#pragma once
#include "platform/gui/CommandTarget.h"
#include "view/TimetableBlock.h"
#include "view/TimetableLayout.h"

#include <QWidget>
#include <functional>
#include <vector>

class Course;
class DatabaseCatalogue;
class ItemListCtrl;
class Lecture;
class QLabel;
class ScheduleDatabase;
class ScheduleItem;
class TimetableWidget;
class WebPane;
struct AppSettings;

// The main window's client: hosts the timetable, the course and task list
// and the web page (one shown at a time), and handles the item and view
// commands.
class ScheduleView : public QWidget, public TableCommandTarget<ScheduleView> {
    Q_OBJECT
public:
    // The first three equal the item kinds: lecture, course, task.
    enum ViewMode { Timetable = 0, CourseList = 1, TaskList = 2, WebPage = 3 };
    static constexpr int kEmptyLabelId = 65535;

    explicit ScheduleView(QWidget *parent = nullptr);
    ~ScheduleView() override;

    QSize sizeHint() const override { return {TimetableLayout::kBitmapWidth, TimetableLayout::kBitmapHeight}; }

    void SetSettings(const AppSettings *settings);
    // Databases in catalogue order, at least those in use; the view shows the
    // active ones. When unset, the catalogue's databases in use.
    void SetDatabaseSource(std::function<std::vector<ScheduleDatabase *>()> source);
    // Where pastes go (its default database) and the database commands act.
    void SetCatalogue(DatabaseCatalogue *catalogue) { catalogue_ = catalogue; }

    ViewMode Mode() const { return viewMode_; }
    // Switches to mode and refreshes; nothing when it is already current.
    void SetViewMode(ViewMode mode);
    // Rebuilds and shows the current mode: the blocks, or the list's rows
    // (afterwards no row is current).
    void RefreshView();
    // What the item commands act on: the selected lecture in the timetable,
    // otherwise the list's current row.
    ScheduleItem *CurrentItem() const;
    Lecture *SelectedLecture() const;
    // The item editor for a new item of the view's kind (command 57600).
    void NewItem();
    void OpenUrl(const QString &url);
    // Asks first when ask; deletes the current item and saves its database.
    void DeleteItem(bool ask);
    // Forgets every item: called before the databases are destroyed and reloaded.
    void ClearSelection();
    // Queues id; it runs after the current event (a closing menu) is done.
    void PostCommand(int id);

    TimetableWidget *TimetableView() const { return timetable_; }
    // The timetable's blocks and their layout as last built.
    const std::vector<TimetableBlock> &Blocks() const;
    const TimetableLayout &Layout() const;
    // The course and task list, made when first needed.
    ItemListCtrl *List();
    QLabel *EmptyLabel() const { return emptyLabel_; }
    WebPane *Web() const { return web_; }

    // Every command posted by the view goes here when set (the frame's
    // router); otherwise the view checks and runs it itself.
    std::function<void(int)> commandSink;
    // Targets outside the view. The item editor for item of kind (0 lecture,
    // 1 course, 2 task; null item: a new one).
    std::function<void(int kind, ScheduleItem *item)> showItemEditor;
    std::function<void()> showOptions;  // 32804
    std::function<void()> showDownload; // 32834
    std::function<void()> showAbout;    // 57664
    // Whether the embedded viewer can be used ("Web browser"); unset: no.
    std::function<bool()> htmlViewerReady;
    // The system's error sound; tests count it.
    std::function<void()> errorSound;

signals:
    void ViewModeChanged(int mode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    std::span<const CommandRow<ScheduleView>> CommandRows() const override;

private:
    const AppSettings &Settings() const;
    std::vector<ScheduleDatabase *> Databases() const;
    bool IsListed(const ScheduleItem *item) const;
    // The current row's course in the course list, or null.
    const Course *CurrentCourse() const;
    void ShowList();
    void DispatchCommand(int id);
    void FocusMode(QWidget *widget);

    // The command table's rules and actions.
    bool InTimetable() const { return viewMode_ == Timetable; }
    bool InCourseList() const { return viewMode_ == CourseList; }
    bool InTaskList() const { return viewMode_ == TaskList; }
    bool InWebPage() const { return viewMode_ == WebPage; }
    bool WebBrowserAvailable() const;
    bool InfoEnabled() const;
    bool CourseInfoEnabled() const;
    bool HomepageEnabled() const;
    void ShowTimetable() { SetViewMode(Timetable); }
    void ShowCourses() { SetViewMode(CourseList); }
    void ShowTasks() { SetViewMode(TaskList); }
    void ShowWebPage() { SetViewMode(WebPage); }
    void Info();
    void CourseInfo();
    void ShowHomepage();
    void Delete() { DeleteItem(true); }
    bool Copy();
    void CopyCommand() { Copy(); }
    void Cut();
    void Paste();
    void Options();
    void Download();
    void About();
    void NewDatabase();
    void CopyDatabase();
    void DeleteEverything();

    const AppSettings *settings_ = nullptr;
    std::function<std::vector<ScheduleDatabase *>()> source_;
    DatabaseCatalogue *catalogue_ = nullptr;
    ViewMode viewMode_ = Timetable;
    TimetableWidget *timetable_;
    ItemListCtrl *list_ = nullptr; // see List()
    QLabel *emptyLabel_;
    WebPane *web_;
};
