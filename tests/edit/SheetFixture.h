/*
 * Lets a test open an edit sheet on an item, fill its rows, press a button and compare the outcome
 * with the store. The store has to be built through f before Db() or Open() is used, since both go
 * through f.catalogue. Db() gives the objects in memory, while Reload() reads a second catalogue
 * from the same store, which tells a saved change from one made in memory alone. The row helpers
 * select a row first and then work on the one current editor that FieldListCtrl hands out.
 */
#pragma once
// Edit sheets over a real catalogue (object store in a temporary folder),
// with helpers that set rows through their editors as a user would.
#include "storage/CatalogueFixture.h"

#include "edit/CEditLectureDlg.h"
#include "edit/CEditNotes.h"
#include "edit/CEditSheet.h"
#include "edit/FieldListCtrl.h"
#include "model/Clock.h"
#include "model/ScheduleDatabase.h"
#include "platform/AppSettings.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

struct SheetFixture {
    CatalogueFixture f;
    AppSettings settings; // English (United States), ShowDuration on

    ScheduleDatabase *Db(const QString &name) const { return f.catalogue->FindDatabase(name); }

    // Every database read back from the store.
    std::unique_ptr<DatabaseCatalogue> Reload() const
    {
        auto again = std::make_unique<DatabaseCatalogue>(f.store);
        again->BuildCatalogue();
        return again;
    }

    // A null item opens the sheet for a new entry; kind then decides what is created, for example
    // 0 for a lecture and 1 for a course.
    std::unique_ptr<CEditSheet> Open(int kind, ScheduleItem *item) const
    {
        auto sheet = std::make_unique<CEditSheet>(*f.catalogue, settings, kind, item);
        sheet->show();
        if (!QTest::qWaitForWindowActive(sheet.get()))
            qWarning("edit sheet not active");
        return sheet;
    }
};

inline FieldListCtrl *List(CEditSheet &sheet) { return sheet.Details()->FieldList(); }

// Gives null if the editor of the row is not a T, so callers must check the result.
template <class T> T *EditRow(CEditSheet &sheet, int row)
{
    List(sheet)->SelectRow(row);
    return qobject_cast<T *>(FieldListCtrl::CurrentEditor());
}

// A row whose editor is neither a combo box nor a line edit is left as it is, without a message.
inline void SetText(CEditSheet &sheet, int row, const QString &text)
{
    List(sheet)->SelectRow(row);
    QWidget *editor = FieldListCtrl::CurrentEditor();
    if (auto *box = qobject_cast<QComboBox *>(editor))
        box->setEditText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(text);
}

inline void SetTime(CEditSheet &sheet, int row, QTime time)
{
    if (auto *picker = EditRow<QDateTimeEdit>(sheet, row))
        picker->setTime(time);
}

inline void SetChoice(CEditSheet &sheet, int row, int index)
{
    if (auto *box = EditRow<QComboBox>(sheet, row))
        box->setCurrentIndex(index);
}

inline void PressOk(CEditSheet &sheet) { sheet.Buttons()->button(QDialogButtonBox::Ok)->click(); }
inline void PressCancel(CEditSheet &sheet) { sheet.Buttons()->button(QDialogButtonBox::Cancel)->click(); }

// Take() also empties the record, so a second call returns just the boxes shown since the first.
inline QStringList ShownTexts()
{
    QStringList texts;
    for (const auto &shown : MessageSeam::Take())
        texts << shown.text;
    return texts;
}

template <class T> QStringList Courses(const std::vector<T *> &items)
{
    QStringList names;
    for (const T *item : items)
        names << item->course;
    return names;
}

// Times are seconds since midnight: 8 * 3600 is 28800, or 8:00. The lecture exists in memory until
// the caller runs db->Save(), and Reload() does not see it before that.
inline Lecture *AddLecture(ScheduleDatabase *db, const QString &course, int start = 8 * 3600, int end = 10 * 3600)
{
    auto *l = new Lecture(db);
    l->course = course;
    l->start = start;
    l->end = end;
    db->lectures.push_back(l);
    return l;
}
