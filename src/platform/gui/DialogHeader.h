#pragma once

class QPainter;
class QString;
class QWidget;

// The header that the option pages and the download dialog paint at their
// top: a line across at y = 22, the caption in bold 11-pixel Tahoma in the
// highlight colour at (8, 4), and the text of the hidden static 12000 (a
// child QLabel whose objectName is "12000") at (8, 28).
void PaintDialogHeader(QWidget *dialog, QPainter &painter, const QString &caption);
// The same with the dialog's window title as the caption.
void PaintDialogHeader(QWidget *dialog, QPainter &painter);

inline constexpr int kDialogHeaderStatic = 12000;
