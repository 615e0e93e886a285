#pragma once
#include "view/ItemListModel.h"

#include <QTreeView>
#include <functional>
#include <vector>

class ItemListDelegate;
class ScheduleDatabase;
struct AppSettings;

// The course list and the task list of the view: one owner-drawn row per
// course or task of every active database, in a single column 226 pixels
// wide. The list handles the stylus itself: ticking tasks off, the web page
// line of a course, selection and the rows' context menus.
class ItemListCtrl : public QTreeView {
    Q_OBJECT
public:
    enum { CourseRows = 1, TaskRows = 2 };
    static constexpr int kControlId = 1042;
    static constexpr int kColumnWidth = 226;
    static constexpr int kTickOffWidth = 26;

    explicit ItemListCtrl(QWidget *parent = nullptr);

    void SetSettings(const AppSettings *settings);
    // All databases in catalogue order; the list shows the active ones.
    void SetDatabaseSource(std::function<std::vector<ScheduleDatabase *>()> source);

    // Empties the list and measures the rows again for mode (1 courses, 2 tasks).
    void SetListMode(int mode);
    int ListMode() const { return listMode_; }
    int RowHeight() const;
    // The rows of every active database, the last database's first.
    void Fill();
    // Forgets every row (their items are about to go away).
    void Clear();

    int RowCount() const;
    const ItemListModel::Row *RowAt(int row) const;
    // The item of the current row (the one with the focus), or null.
    ScheduleItem *CurrentItem() const;

    // The plain text of a task row: "type: subject", or "type (course)"
    // without a subject.
    static QString TaskRowText(const Task &task);

signals:
    // A command chosen in a row's context menu; the view queues it.
    void CommandChosen(int id);
    // A tap on a course's web page line; the current row is that course.
    void HomepageRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool ExtCourseView() const;
    // The whole stylus-down rule; a right-click or the menu key is a hold already.
    void Press(QPoint point, bool alreadyHold);
    bool TickOff(const QModelIndex &index);
    bool OnWebPageLine(const QModelIndex &index, QPoint point) const;
    void OpenContextMenu(QPoint point);

    ItemListModel *model_;
    ItemListDelegate *delegate_;
    const AppSettings *settings_ = nullptr;
    std::function<std::vector<ScheduleDatabase *>()> source_;
    int listMode_ = CourseRows;
};
