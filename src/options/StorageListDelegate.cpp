/*
 * Draws a name cell in two passes: the style paints an emptied copy of the item, then the mark and
 * the text are painted on top. This places the mark at the cell's exact left edge instead of where
 * the style would put an icon. MarkRect, paint and sizeHint share kMarkSize, so the image, text
 * offset and row height change together.
 */
#include "options/StorageListDelegate.h"

#include <QApplication>
#include <QPainter>

StorageListDelegate::StorageListDelegate(std::array<QPixmap, 2> marks, QObject *parent)
    : QStyledItemDelegate(parent), marks_(std::move(marks))
{
}

QRect StorageListDelegate::MarkRect(const QRect &cell)
{
    // Centres the mark vertically: a cell 19 high leaves (19 - 11) / 2 = 4 pixels above it.
    return QRect(cell.left(), cell.top() + (cell.height() - kMarkSize) / 2, kMarkSize, kMarkSize);
}

void StorageListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Must be taken before the text is cleared for the style.
    const QString text = opt.text;
    // The style paints the row's background, selection and focus only.
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const int image = index.data(kImageRole).toInt();
    if (image >= 0 && image < int(marks_.size()))
        painter->drawPixmap(MarkRect(opt.rect).topLeft(), marks_[size_t(image)]);

    // The text starts 11 + 3 = 14 pixels in, and is elided to the width that remains.
    const QRect textRect = opt.rect.adjusted(kMarkSize + kTextGap, 0, 0, 0);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      opt.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize StorageListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), kMarkSize + 2));
    return size;
}
