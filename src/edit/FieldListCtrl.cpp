/*
 * Keeps the field rows, opens and closes their in-place editors and carries values between the
 * two. Changes of selection or current row arrive as signals and lead to UpdateEditors, which
 * compares each row's state with its editor: CloseEditor stores the value into the row, OpenEditor
 * builds a new widget from it. The row getters read only the stored rows, so EndEditing has to run
 * before the values are collected. The pointer to the latest editor and the busy flag are shared
 * by the whole process.
 */
#include "edit/FieldListCtrl.h"

#include "edit/FieldEditors.h"
#include "edit/FieldHelpers.h"
#include "model/Clock.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Shell.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {

// Only one field list exists at a time; these are shared by all of them.
QPointer<QWidget> s_currentEditor;
// Set while UpdateEditors runs, since opening, closing and focusing editors can lead back into it.
bool s_busy = false;

// Paints the rows of the control that owns it; nothing of the standard look
// (no selection highlight, no focus frame).
class FieldRowDelegate : public QStyledItemDelegate {
public:
    explicit FieldRowDelegate(FieldListCtrl *list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        list_->DrawRow(*painter, option.rect, index.row());
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        const int width = list_->viewport()->width();
        return {width > 0 ? width : 100, FieldListCtrl::kRowHeight};
    }

private:
    FieldListCtrl *list_;
};

} // namespace

FieldListCtrl::FieldListCtrl(QWidget *parent)
    : QListWidget(parent), labelFont_(Fonts::ByCellHeight(13)), valueFont_(Fonts::ByCellHeight(15))
{
    // The view does not take ownership of a delegate; the list deletes it as its parent.
    setItemDelegate(new FieldRowDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // An editor depends on both the selection and the current index, which change with separate
    // signals, so either one leads to a new check.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateEditors(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateEditors(); });
}

// The editors are children of the viewport and outlive this body, so the shared pointer is cleared
// here.
FieldListCtrl::~FieldListCtrl()
{
    for (FieldRow &row : rows_)
        if (row.editor && row.editor == s_currentEditor)
            s_currentEditor = nullptr;
}

int FieldListCtrl::AppendRow(FieldRow row)
{
    // The row is stored before its list item is added, so an item being painted already has its
    // row. The position 0 passed by the Add methods is replaced here.
    row.position = int(rows_.size());
    rows_.push_back(std::move(row));
    addItem(QString());
    return rows_.back().position;
}

int FieldListCtrl::AddTextRow(const QString &label, const QString &text, const QString &choices)
{
    return AppendRow({label, FieldKind::Text, text, 0, 0, choices, nullptr, DateTimeMode::Date});
}

int FieldListCtrl::AddDateTimeRow(const QString &label, DateTime value, DateTimeMode mode)
{
    return AppendRow({label, FieldKind::DateTime, FormatDateTime(value), 0, 0, QString(), nullptr, mode});
}

int FieldListCtrl::AddColourRow(const QString &label, int colourIndex)
{
    return AppendRow({label, FieldKind::Colour, QString(), colourIndex, 0, QString(), nullptr, DateTimeMode::Date});
}

int FieldListCtrl::AddChoiceRow(const QString &label, int selected, const QString &choices)
{
    return AppendRow({label, FieldKind::Choice, QString(), selected, 0, choices, nullptr, DateTimeMode::Date});
}

const FieldRow *FieldListCtrl::Row(int position) const
{
    return position >= 0 && position < RowCount() ? &rows_[position] : nullptr;
}

// For a choice the stored index is turned into its entry, and -1 gives an empty text. Colour and
// date rows give an empty text too.
QString FieldListCtrl::RowText(int position) const
{
    const FieldRow *row = Row(position);
    if (!row)
        return {};
    if (row->kind == FieldKind::Choice)
        return ListEntry(row->choices, row->number);
    return row->kind == FieldKind::Text ? row->text : QString();
}

DateTime FieldListCtrl::RowDateTime(int position) const
{
    const FieldRow *row = Row(position);
    if (row && row->kind == FieldKind::DateTime && !row->text.isEmpty())
        return ParseDateTime(row->text);
    return Clock::Now();
}

int FieldListCtrl::RowNumber(int position) const
{
    const FieldRow *row = Row(position);
    return row && row->kind != FieldKind::Text ? row->number : 0;
}

// With nothing selected or current, IsEditing is false for every row, so UpdateEditors stores and
// closes whatever is open.
void FieldListCtrl::EndEditing()
{
    selectionModel()->clearSelection();
    selectionModel()->clearCurrentIndex();
    UpdateEditors();
    viewport()->update();
}

QWidget *FieldListCtrl::CurrentEditor()
{
    return s_currentEditor;
}

void FieldListCtrl::SelectRow(int position)
{
    if (position >= 0 && position < count())
        selectionModel()->setCurrentIndex(model()->index(position, 0), QItemSelectionModel::ClearAndSelect);
}

bool FieldListCtrl::IsEditing(int position) const
{
    const QModelIndex index = model()->index(position, 0);
    return index.isValid() && selectionModel()->isSelected(index) && currentIndex() == index;
}

QRect FieldListCtrl::EditorRowRect(int position) const
{
    // visualRect follows the scroll position, so the result is in viewport coordinates, as the
    // editors' geometry needs.
    const QRect item = visualRect(model()->index(position, 0));
    return {0, item.top(), viewport()->width(), kRowHeight};
}

void FieldListCtrl::UpdateEditors()
{
    if (s_busy)
        return;
    s_busy = true;
    bool focusWasInEditor = false;
    for (int position = 0; position < count() && position < RowCount(); ++position) {
        FieldRow &row = rows_[position];
        const bool editing = IsEditing(position);
        // A colour row never gets a widget, so it comes here on every pass while selected and
        // current; OpenEditor then only clears the shared pointer.
        if (editing && !row.editor) {
            OpenEditor(row, EditorRowRect(position));
        } else if (!editing && row.editor) {
            QWidget *focus = QApplication::focusWidget();
            // Noted before CloseEditor moves the focus away. The focus may also be on a child of
            // the editor, such as its line edit.
            focusWasInEditor |= focus && (focus == row.editor || row.editor->isAncestorOf(focus));
            CloseEditor(row);
        }
    }
    // The list takes the focus back only if a closed editor had it, so an update does not pull it
    // from another control.
    if (s_currentEditor)
        s_currentEditor->setFocus();
    else if (focusWasInEditor)
        setFocus();
    s_busy = false;
}

void FieldListCtrl::OpenEditor(FieldRow &row, const QRect &rect)
{
    QWidget *editor = FieldEditors::Open(row, viewport(), rect, locale_);
    s_currentEditor = editor;
    if (!editor)
        return;
    row.editor = editor;
    editor->installEventFilter(this);
    // A key that goes straight to an inner line edit has to reach HandleNavigationKey as well.
    for (QLineEdit *inner : editor->findChildren<QLineEdit *>())
        inner->installEventFilter(this);
    editor->show();
    if (FieldEditors::TakesText(row))
        Shell::RaiseInputPanel(editor);
}

void FieldListCtrl::CloseEditor(FieldRow &row)
{
    // Store reads through row.editor, so it has to run before that is cleared.
    FieldEditors::Store(row);
    QWidget *editor = row.editor;
    row.editor = nullptr;
    // A row further up may have opened its editor earlier in the same pass; that newer one stays
    // current.
    if (s_currentEditor == editor)
        s_currentEditor = nullptr;
    // Hiding a focused widget would pass the focus on with Tab's own
    // function, which here moves to the next row.
    if (QWidget *focus = QApplication::focusWidget(); focus && (focus == editor || editor->isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
    // The editor may be the one whose key event got us here: hide it now,
    // destroy it once that event is done.
    editor->hide();
    editor->deleteLater();
    viewport()->update(EditorRowRect(row.position));
}

void FieldListCtrl::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    for (FieldRow &row : rows_)
        if (row.editor)
            row.editor->setGeometry(FieldEditors::Geometry(row, EditorRowRect(row.position)));
}
