/*
 * Builds the widget that edits a field row in place and moves its value back. Open chooses the
 * widget by the row's kind, fills it from the row and places it with Geometry. Store later
 * recognises the widget by its class and writes its value into the same row. The format helpers
 * widen the locale's short formats so that a picker shows the full year and the seconds.
 */
#include "edit/FieldEditors.h"

#include "edit/FieldHelpers.h"
#include "model/Clock.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace {

constexpr int kMaxTextLength = 4096;
constexpr int kComboLeft = 78;
constexpr int kTextLeft = 81;

QComboBox *OpenComboBox(const FieldRow &row, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    const bool editable = row.kind == FieldKind::Text;
    box->setEditable(editable);
    // Adding entries to an empty box makes the first one current, so the row's own value has to be
    // set after this.
    FillChoiceBox(row.choices, box);
    if (editable) {
        // What is typed is kept as typed: no completion from the suggestions.
        box->setCompleter(nullptr);
        // Without this, Enter would add the typed text to the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setEditText(row.text);
        box->lineEdit()->setMaxLength(kMaxTextLength);
        box->lineEdit()->selectAll();
    } else {
        // An index outside the list, such as 5 with 3 entries, shows no selection, and Store then
        // writes -1 back.
        box->setCurrentIndex(row.number >= 0 && row.number < box->count() ? row.number : -1);
    }
    return box;
}

QLineEdit *OpenLineEdit(const FieldRow &row, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(kMaxTextLength);
    edit->setText(row.text);
    edit->selectAll();
    return edit;
}

QDateTimeEdit *OpenPicker(const FieldRow &row, QWidget *parent, const QLocale &locale)
{
    auto *picker = new QDateTimeEdit(parent);
    picker->setLocale(locale);
    if (row.mode == DateTimeMode::Date) {
        picker->setDisplayFormat(FieldEditors::DatePickerFormat(locale));
    } else {
        const QDate day(1988, 1, 1);
        // The day is the one TimeOfDayToDateTime uses, so such a value falls on it; 00:01 to 23:59
        // can be picked.
        picker->setDateTimeRange(QDateTime(day, QTime(0, 1)), QDateTime(day, QTime(23, 59)));
        picker->setDisplayFormat(row.mode == DateTimeMode::Duration ? QStringLiteral("HH:mm:ss")
                                                                    : FieldEditors::TimePickerFormat(locale));
    }
    // A picker always holds a value; an empty row starts from now.
    const DateTime value = row.text.isEmpty() ? Clock::Now() : ParseDateTime(row.text);
    picker->setDateTime(ToQDateTime(value));
    return picker;
}

} // namespace

namespace FieldEditors {

QWidget *Open(const FieldRow &row, QWidget *parent, const QRect &rowRect, const QLocale &locale)
{
    QWidget *editor = nullptr;
    switch (row.kind) {
    case FieldKind::Colour:
        return nullptr;
    case FieldKind::Choice:
        editor = OpenComboBox(row, parent);
        break;
    case FieldKind::Text:
        editor = row.choices.isEmpty() ? static_cast<QWidget *>(OpenLineEdit(row, parent))
                                       : OpenComboBox(row, parent);
        break;
    case FieldKind::DateTime:
        editor = OpenPicker(row, parent, locale);
        break;
    }
    editor->setGeometry(Geometry(row, rowRect));
    return editor;
}

// For a row at (0, 38), 200 wide and 19 high, a picker gets (78, 38) at 122 by 19 and a plain line
// edit (81, 38) at 119 by 17. The left offsets count from the parent's edge, not from rowRect.x().
QRect Geometry(const FieldRow &row, const QRect &rowRect)
{
    // Rectangles as (left, top, right, bottom) with right and bottom outside.
    const int right = rowRect.x() + rowRect.width();
    const int top = rowRect.y();
    const int bottom = top + rowRect.height();
    if (row.kind == FieldKind::DateTime)
        return QRect(kComboLeft, top, right - kComboLeft, bottom - top);
    // A combo box drops its own list, so it needs no room below the row.
    const int left = row.kind == FieldKind::Text && row.choices.isEmpty() ? kTextLeft : kComboLeft;
    return QRect(left, top, right - left, bottom - 2 - top);
}

// Does nothing when no editor is open. The row's kind tells the two uses of a combo box apart: a
// choice keeps the index, a text row the typed text.
void Store(FieldRow &row)
{
    if (!row.editor)
        return;
    if (auto *box = qobject_cast<QComboBox *>(row.editor.data())) {
        if (row.kind == FieldKind::Choice)
            row.number = box->currentIndex();
        else
            row.text = box->currentText();
    } else if (auto *edit = qobject_cast<QLineEdit *>(row.editor.data())) {
        row.text = edit->text();
    } else if (auto *picker = qobject_cast<QDateTimeEdit *>(row.editor.data())) {
        const QDateTime value = picker->dateTime();
        row.text = value.isValid() ? FormatDateTime(FromQDateTime(value)) : QString();
    }
}

bool TakesText(const FieldRow &row)
{
    return row.kind == FieldKind::Text;
}

QString DatePickerFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // The test keeps a four-digit year from being doubled: "M/d/yy" becomes "M/d/yyyy", while
    // "dd.MM.yyyy" stays as it is.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString TimePickerFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(u's')) {
        // In "h:mm AP" the minutes are at 2, so ":ss" goes in at 4 and gives "h:mm:ss AP". A
        // format without "mm" is left alone.
        const int minutes = format.indexOf(QLatin1String("mm"));
        if (minutes >= 0)
            format.insert(minutes + 2, QLatin1String(":ss"));
    }
    return format;
}

} // namespace FieldEditors
