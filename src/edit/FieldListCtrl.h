#pragma once
#include "edit/FieldRow.h"
#include "model/DateTime.h"

#include <QFont>
#include <QListWidget>
#include <QLocale>
#include <vector>

// The labelled rows of the details page. The list items carry no text; the
// rows are kept here and painted by the control's delegate. A row that is
// both selected and current gets an in-place editor over its value, and the
// editor's value goes back into the row when the row loses either state.
class FieldListCtrl : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 19;

    explicit FieldListCtrl(QWidget *parent = nullptr);
    ~FieldListCtrl() override;

    // Values are shown (and picked) in this locale.
    void SetDisplayLocale(const QLocale &locale) { locale_ = locale; }
    const QLocale &DisplayLocale() const { return locale_; }

    // Each appends a row and returns its position.
    int AddTextRow(const QString &label, const QString &text, const QString &choices = QString());
    int AddDateTimeRow(const QString &label, DateTime value, DateTimeMode mode);
    int AddColourRow(const QString &label, int colourIndex);
    int AddChoiceRow(const QString &label, int selected, const QString &choices);

    QString RowText(int position) const;
    // The row's date-time, or now for an empty or non-date row.
    DateTime RowDateTime(int position) const;
    int RowNumber(int position) const;
    // Stores and closes any open editor and clears every row's state.
    void EndEditing();

    int RowCount() const { return int(rows_.size()); }
    const FieldRow *Row(int position) const;
    // The editor opened last, none once it is closed (one for the process).
    static QWidget *CurrentEditor();
    // Makes position the only selected row and the current one.
    void SelectRow(int position);

    // The row's value as shown: the locale's short date, its time without
    // seconds, a duration as H:mm.
    QString ValueText(const FieldRow &row) const;
    void DrawRow(QPainter &painter, const QRect &rect, int position) const;

signals:
    // Enter and Escape, from the list or any of its editors.
    void confirmRequested();
    void cancelRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int AppendRow(FieldRow row);
    bool IsEditing(int position) const;
    void UpdateEditors();
    void OpenEditor(FieldRow &row, const QRect &rect);
    void CloseEditor(FieldRow &row);
    QRect EditorRowRect(int position) const;
    // Tab / Backtab / Up / Down: the next or previous row, or on past the list.
    bool MoveToRow(bool next, bool leaveAtEnd);
    // Keys that leave a row or the sheet; true when handled.
    bool HandleNavigationKey(const QKeyEvent *event, bool fromEditor);
    // A tap on a colour row picks a swatch and goes no further.
    bool TapColour(const QPoint &point);
    QWidget *FocusNeighbour(bool next) const;
    void DrawColourSwatches(QPainter &painter, const QRect &value, int chosen) const;

    std::vector<FieldRow> rows_;
    QLocale locale_;
    QFont labelFont_;
    QFont valueFont_;
};
