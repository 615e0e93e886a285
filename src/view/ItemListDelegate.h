#pragma once
#include "view/ItemListModel.h"

#include <QLocale>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

class ScheduleDatabase;

// Draws the rows of the course and task lists itself: two lines (three for
// courses with the extended view) and the status icon.
class ItemListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCourseTextLeft = 22;
    static constexpr int kTaskTextLeft = 26;

    using QStyledItemDelegate::QStyledItemDelegate;

    // 1 courses, 2 tasks; the extended course view adds the web page line.
    void SetMode(int listMode, bool extCourseView);
    // Every database, for the course rows' status lines.
    void SetDatabaseSource(std::function<std::vector<ScheduleDatabase *>()> source) { source_ = std::move(source); }
    void SetDayNames(const QLocale &locale) { dayNames_ = locale; }

    static int RowHeight(int listMode, bool extCourseView);
    int RowHeight() const { return RowHeight(listMode_, ext_); }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // One row in rect (its right and bottom edges are the row's last pixels
    // plus one, as the list gives them).
    void DrawListRow(QPainter &painter, const QRect &rect, const ItemListModel::Row *row, bool selected,
                     const QPalette &palette) const;

private:
    void DrawCourse(QPainter &painter, const QRect &rect, Course &course, bool selected, const QPalette &palette) const;
    void DrawTask(QPainter &painter, const QRect &rect, const Task &task, bool selected, const QPalette &palette) const;

    int listMode_ = 1;
    bool ext_ = false;
    std::function<std::vector<ScheduleDatabase *>()> source_;
    QLocale dayNames_{QLocale::English, QLocale::UnitedStates};
};
