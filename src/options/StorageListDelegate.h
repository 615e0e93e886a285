#pragma once
#include <QPixmap>
#include <QStyledItemDelegate>
#include <array>

// Paints the "Name" cell of the storage list: the row's in-use mark (an
// 11 x 11 image) flush with the cell's left edge, the name after it. The
// mark's index lives in the item under kImageRole.
class StorageListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kMarkSize = 11;
    static constexpr int kTextGap = 3; // between the mark and the name

    StorageListDelegate(std::array<QPixmap, 2> marks, QObject *parent = nullptr);

    // Where the mark of a cell of rect stands.
    static QRect MarkRect(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::array<QPixmap, 2> marks_;
};
