#pragma once
#include <QAbstractListModel>
#include <vector>

class Course;
class ScheduleItem;
class Task;

// The rows of the course or task list: each refers to its item (not owned)
// and carries the row's plain text, which is not drawn.
class ItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        Course *course = nullptr;
        Task *task = nullptr;
        QString text;
        ScheduleItem *Item() const;
    };

    using QAbstractListModel::QAbstractListModel;

    void SetRows(std::vector<Row> rows);
    void Clear() { SetRows({}); }
    // Null for a row number that refers to nothing.
    const Row *RowAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<Row> rows_;
};
