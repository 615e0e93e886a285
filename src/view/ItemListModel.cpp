/*
 * Keeps the rows as one flat vector that is replaced whole, never edited in place. Lookups go
 * through RowAt, which answers a bad row number with null.
 */
#include "view/ItemListModel.h"

#include "model/Course.h"
#include "model/Task.h"

ScheduleItem *ItemListModel::Row::Item() const
{
    if (course)
        return course;
    return task;
}

void ItemListModel::SetRows(std::vector<Row> rows)
{
    // The reset makes views drop their indexes; pointers got from RowAt before it are invalid
    // afterwards.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const ItemListModel::Row *ItemListModel::RowAt(int row) const
{
    return row >= 0 && size_t(row) < rows_.size() ? &rows_[size_t(row)] : nullptr;
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    const Row *row = RowAt(index.row());
    if (!row || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return row->text;
}
