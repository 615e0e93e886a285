// How FieldListCtrl answers taps and keys.
#include "edit/FieldListCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace {

constexpr int kTapGrid = 18; // not the drawing pitch of 17
constexpr int kTapValueLeft = 81;
constexpr int kFirstTapX = 64; // left of it the colour would come out negative

} // namespace

// Returns true for any tap on a colour row, even one on the label that changes nothing, so the
// caller keeps it from the base class.
bool FieldListCtrl::TapColour(const QPoint &point)
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.row() >= RowCount() || rows_[index.row()].kind != FieldKind::Colour)
        return false;
    if (point.x() >= kFirstTapX) {
        // At x = 100 this gives 19 / 18 = 1. From 64 to 80 the difference is negative but rounds
        // towards zero, giving 0. The remainder keeps the index within 0 to 7, so x = 225 wraps
        // round to 0.
        rows_[index.row()].number = ((point.x() - kTapValueLeft) / kTapGrid) % 8;
        viewport()->update(visualRect(index));
    }
    return true;
}

// The base class does not see a tap on a colour row, so the selection stays and an editor open in
// another row is not closed.
void FieldListCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && TapColour(event->position().toPoint()))
        event->accept();
    else
        QListWidget::mousePressEvent(event);
}

void FieldListCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second tap is a tap too.
    if (event->button() == Qt::LeftButton && TapColour(event->position().toPoint()))
        event->accept();
    else
        QListWidget::mouseDoubleClickEvent(event);
}

void FieldListCtrl::keyPressEvent(QKeyEvent *event)
{
    if (HandleNavigationKey(event, false))
        return event->accept();
    const int row = currentRow();
    // A colour row has no editor, so the list itself has the focus and takes the arrow keys.
    const bool colour = row >= 0 && row < RowCount() && rows_[row].kind == FieldKind::Colour && IsEditing(row);
    if (colour && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        int &number = rows_[row].number;
        // Stops at both ends: Right on 7 stays at 7.
        number = std::clamp(number + (event->key() == Qt::Key_Left ? -1 : 1), 0, 7);
        viewport()->update(visualRect(currentIndex()));
        return event->accept();
    }
    QListWidget::keyPressEvent(event);
}

void FieldListCtrl::focusInEvent(QFocusEvent *event)
{
    // Not the item view's own focus-in, which would make the first row
    // current without selecting it.
    QAbstractScrollArea::focusInEvent(event);
    // The shared pointer may belong to another list, hence the ancestor test.
    if (QWidget *editor = CurrentEditor(); editor && isAncestorOf(editor))
        editor->setFocus();
}

// Tab pressed in the list itself arrives here rather than through HandleNavigationKey.
bool FieldListCtrl::focusNextPrevChild(bool next)
{
    return MoveToRow(next, true);
}

bool FieldListCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && HandleNavigationKey(static_cast<QKeyEvent *>(event), true))
        return true;
    return QListWidget::eventFilter(watched, event);
}

bool FieldListCtrl::HandleNavigationKey(const QKeyEvent *event, bool fromEditor)
{
    // Dropping these two lets the keypad's Enter and Shift+Tab through the test below.
    const auto modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::NoModifier)
        return false; // Alt+Down opens a combo box's list, Ctrl+Tab is the sheet's
    switch (event->key()) {
    case Qt::Key_Tab:
        // False for the list's own Tab, which focusNextPrevChild handles.
        return fromEditor && MoveToRow(!(event->modifiers() & Qt::ShiftModifier), true);
    case Qt::Key_Backtab:
        return fromEditor && MoveToRow(false, true);
    case Qt::Key_Up:
        // Taken from the editors too, so in a picker Up and Down change the row instead of
        // stepping the value. At either end the key is used up without effect.
        return MoveToRow(false, false);
    case Qt::Key_Down:
        return MoveToRow(true, false);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit confirmRequested();
        return true;
    case Qt::Key_Escape:
        emit cancelRequested();
        return true;
    default:
        return false;
    }
}

// With no current row it starts at the first or last one, and a current row that is not being
// edited is opened before moving on. With 5 rows, going on from row 4 gives 5, which is outside
// the list. The result is true even when nothing moves, so the key goes no further.
bool FieldListCtrl::MoveToRow(bool next, bool leaveAtEnd)
{
    const int current = currentRow();
    int target = next ? 0 : count() - 1;
    if (current >= 0)
        target = IsEditing(current) ? current + (next ? 1 : -1) : current;
    if (target >= 0 && target < count()) {
        SelectRow(target);
        return true;
    }
    // The selection is left alone, so the editor stays open and focusInEvent returns to it later.
    if (leaveAtEnd)
        if (QWidget *neighbour = FocusNeighbour(next))
            neighbour->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QWidget *FieldListCtrl::FocusNeighbour(bool next) const
{
    QWidget *w = next ? nextInFocusChain() : previousInFocusChain();
    // The focus chain is a ring, so coming back to this list means there is no other candidate.
    // The list's own children, editors included, are skipped.
    for (; w && w != this; w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        const bool ours = isAncestorOf(w);
        if (!ours && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()
            && w->window() == window())
            return w;
    }
    return nullptr;
}
