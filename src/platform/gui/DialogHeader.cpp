/*
 * Paints the dialog header onto the caller's painter, whose state is saved first and restored at
 * the end. The text below the caption is read from a child label at each paint, so a changed label
 * shows at the next one.
 */
#include "platform/gui/DialogHeader.h"

#include "platform/gui/Fonts.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>

void PaintDialogHeader(QWidget *dialog, QPainter &painter, const QString &caption)
{
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(Qt::black);
    painter.drawLine(0, 22, 10000, 22);

    const QPalette &pal = dialog->palette();
    QFont bold = Fonts::ByCharHeight(11, {.weight = 700});
    painter.setFont(bold);
    painter.setPen(pal.color(QPalette::Highlight));
    // drawText takes the baseline, so the ascent is added to put the top of the caption at y = 4.
    painter.drawText(QPoint(8, 4 + QFontMetrics(bold).ascent()), caption);

    const auto *text = dialog->findChild<QLabel *>(QString::number(kDialogHeaderStatic));
    if (text && !text->text().isEmpty()) {
        QFont normal = Fonts::ByCharHeight(11);
        painter.setFont(normal);
        painter.setPen(pal.color(QPalette::WindowText));
        // The static may wrap over several lines within the dialog's width.
        const QRect box(8, 28, dialog->width() - 16, 1000);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text->text());
    }
    painter.restore();
}

void PaintDialogHeader(QWidget *dialog, QPainter &painter)
{
    PaintDialogHeader(dialog, painter, dialog->windowTitle());
}
