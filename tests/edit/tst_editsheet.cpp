// The sheet as a user meets it: keys, pages, OK and Cancel.
#include "SheetFixture.h"
#include "SheetSession.h"

#include "edit/ItemEditor.h"

#include <QPlainTextEdit>
#include <QTimer>

namespace {

// A Monday at 9:00. New items take their dates from it, so session_.Begin(kNow) has to run before
// a sheet is opened.
const DateTime kNow = MakeLocalDateTime(2024, 3, 4, 9, 0, 0);

// Runs `drive` on the modal sheet once it is open; closes it if it is still
// open after a while, so that a fault fails the test instead of hanging it.
void DriveNextSheet(std::function<void(CEditSheet &)> drive)
{
    // A zero timer fires from the event loop, here the one the modal sheet runs, so it has to be
    // queued before the blocking call that opens the sheet.
    QTimer::singleShot(0, [drive] {
        auto *sheet = qobject_cast<CEditSheet *>(QApplication::activeModalWidget());
        // A failed check in here leaves just the lambda. The sheet then stays open until the
        // second timer closes it, which lets the blocked call return.
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        drive(*sheet);
    });
    // Not tied to one sheet: after five seconds it closes whichever modal widget is active then,
    // and does nothing when there is none.
    QTimer::singleShot(5000, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
}

// Sends keys to whatever has the focus, so the caller must have the right editor open; the sheet
// argument is not used. The focus is looked up again before Enter, because typing may have moved
// it.
void TypeAndEnter(CEditSheet &, const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClicks(focus, text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

} // namespace

// Opens the edit sheet on items in a test database, drives it with keys, clicks and helpers, and
// checks the item in memory or what a reload finds in the store. Each test builds its own
// databases after init has set the time and the default settings.
class TestEditSheet : public QObject {
    Q_OBJECT
    SheetSession session_;
    SheetFixture s_;

private slots:
    void init()
    {
        session_.Begin(kNow);
        // s_ lives as long as the test object, so a setting changed by one test, such as
        // ShowDuration, would otherwise carry over into the next.
        s_.settings = AppSettings();
    }
    void cleanup() { session_.End(); }

    // On a fresh home: New, a course name, Enter; read back from the store.
    void newItemByKeyboard_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("lecture") << 0;
        QTest::newRow("course") << 1;
        QTest::newRow("task") << 2;
    }
    void newItemByKeyboard()
    {
        QFETCH(int, kind);
        s_.f.Build({}, "", "");
        QCOMPARE(s_.f.catalogue->Databases().size(), size_t(1));
        DriveNextSheet([](CEditSheet &sheet) {
            QCOMPARE(sheet.windowTitle(), "Edit object");
            TypeAndEnter(sheet, QStringLiteral("Algebra"));
        });
        ShowItemEditor(nullptr, *s_.f.catalogue, s_.settings, kind, nullptr);

        const auto stored = s_.Reload();
        const ScheduleDatabase *db = stored->DefaultDatabase();
        QVERIFY(db);
        QCOMPARE(db->key, "Default");
        // The sum makes sure that the item went into one list and that nothing else was created
        // beside it.
        QCOMPARE(db->lectures.size() + db->courses.size() + db->tasks.size(), size_t(1));
        if (kind == 0) {
            const Lecture *l = db->lectures.at(0);
            QCOMPARE(l->course, "Algebra");
            // Weekday 0 is Monday, the day of kNow. The times are seconds after midnight: a new
            // lecture starts at 28800, which is 8:00, and ends at 36000, which is 10:00.
            QCOMPARE(l->weekday, 0);
            QCOMPARE(l->start, 28800);
            QCOMPARE(l->end, 36000);
            QCOMPARE(l->colorIndex, 0);
        } else if (kind == 1) {
            const Course *c = db->courses.at(0);
            QCOMPARE(c->name, "Algebra");
            QCOMPARE(c->startDate, kNow);
            // 2592000 is 30 * 86400, so a new course runs for thirty days from now.
            QCOMPARE(c->endDate, kNow + 2592000);
        } else {
            const Task *t = db->tasks.at(0);
            QCOMPARE(t->course, "Algebra");
            QCOMPARE(t->dueDate, kNow);
            QVERIFY(t->type.isEmpty() && t->subject.isEmpty());
        }
    }

    void rowsOfAnExistingLecture_data()
    {
        QTest::addColumn<bool>("showDuration");
        QTest::addColumn<QString>("sixth");
        QTest::addColumn<QString>("value");
        QTest::newRow("duration") << true << "Duration" << "1:30";
        QTest::newRow("end time") << false << "End time" << "11:30";
    }
    void rowsOfAnExistingLecture()
    {
        QFETCH(bool, showDuration);
        QFETCH(QString, sixth);
        QFETCH(QString, value);
        QVERIFY(s_.f.Build({"A", "B", "C"}, "A,C", "A"));
        s_.settings.ShowDuration = showDuration;
        // From 10:00 to 11:30 is 36000 to 41400 seconds; the difference of 5400 is the 1:30
        // expected when durations are shown.
        Lecture *l = AddLecture(s_.Db("C"), QStringLiteral("Algebra"), 10 * 3600, 11 * 3600 + 1800);
        l->location = QStringLiteral("Hall");
        l->weekday = 6;
        l->colorIndex = 4;
        auto *course = new Course(s_.Db("B"));
        course->name = QStringLiteral("Hidden"); // B is not in use: not suggested
        s_.Db("B")->courses.push_back(course);
        auto *other = new Course(s_.Db("A"));
        other->name = QStringLiteral("Geometry");
        s_.Db("A")->courses.push_back(other);

        auto sheet = s_.Open(0, l);
        FieldListCtrl *list = List(*sheet);
        QCOMPARE(list->RowCount(), 8);
        // Suggestions come from the course lists of the databases in use, so a course of A is
        // offered for a lecture kept in C. The lecture's own "Algebra" is missing because no
        // course has that name.
        QCOMPARE(list->Row(0)->choices, "Geometry");
        QCOMPARE(list->RowText(1), "Hall");
        QCOMPARE(list->RowNumber(3), 4);
        QCOMPARE(list->Row(4)->choices, "Monday,Tuesday,Wednesday,Thursday,Friday,Saturday,Sunday");
        QCOMPARE(list->RowText(4), "Sunday");
        QCOMPARE(list->Row(6)->label, sixth);
        // A prefix is enough, since the text may go on after the minutes, for example with AM.
        // "1:30" is no prefix of "11:30", so the two cases cannot be mixed up.
        QVERIFY(list->ValueText(*list->Row(6)).startsWith(value));
        QCOMPARE(list->Row(7)->choices, "A,C");
        QCOMPARE(list->RowText(7), "C");
        QVERIFY(!FieldListCtrl::CurrentEditor()); // an existing item opens with no editor
        PressCancel(*sheet);

        // The database is not in use: "Store in" shows no entry, OK leaves it there.
        s_.f.catalogue->SetDatabaseActive(s_.Db("C"), false);
        auto again = s_.Open(0, l);
        QCOMPARE(List(*again)->RowText(7), "");
        PressOk(*again);
        QCOMPARE(l->database, s_.Db("C"));
    }

    // Tab and the arrows go from row to row, each opening its editor; Escape cancels.
    void keyboardPath()
    {
        QVERIFY(s_.f.Build({"A"}, "A", "A"));
        auto *course = new Course(s_.Db("A"));
        course->name = QStringLiteral("Algebra");
        s_.Db("A")->courses.push_back(course);
        auto sheet = s_.Open(0, nullptr);
        FieldListCtrl *list = List(*sheet);
        // Gives the row whose editor, or a widget inside it, has the focus; 100 plus the current
        // row when the list itself has it; and -1 when it is elsewhere. A suggestion box may keep
        // the focus in its inner line edit, hence the ancestor check.
        auto focusedRow = [list] {
            for (int i = 0; i < list->RowCount(); ++i)
                if (QWidget *e = list->Row(i)->editor; e && (e->hasFocus() || e->isAncestorOf(QApplication::focusWidget())))
                    return i;
            return list->hasFocus() ? 100 + list->currentRow() : -1;
        };
        QCOMPARE(focusedRow(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedRow(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(focusedRow(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(focusedRow(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedRow(), 103); // the colour row: the list itself
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(list->RowNumber(3), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(focusedRow(), 4);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedRow(), 103);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedRow(), 7);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // past the last row
        QVERIFY(!list->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != list);
        // Returns to the first row and leaves typed text in its editor, so that Escape is tried
        // with a pending value.
        list->SelectRow(0);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Geo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(sheet->result(), int(QDialog::Rejected));
        QVERIFY(s_.Db("A")->lectures.empty());
        QVERIFY(s_.Reload()->Databases().at(0)->lectures.empty());
    }

    // Enter in the course's suggestion box keeps what was typed.
    void enterFromSuggestionBox()
    {
        QVERIFY(s_.f.Build({"A"}, "A", "A"));
        auto *course = new Course(s_.Db("A"));
        course->name = QStringLiteral("Algebra");
        s_.Db("A")->courses.push_back(course);
        auto sheet = s_.Open(2, nullptr);
        QVERIFY(qobject_cast<QComboBox *>(FieldListCtrl::CurrentEditor()));
        // "Alg" is the start of the existing "Algebra", so a box that completed on Enter would
        // store the longer name.
        TypeAndEnter(*sheet, QStringLiteral("Alg"));
        QVERIFY(!sheet->isVisible());
        QCOMPARE(s_.Db("A")->tasks.at(0)->course, "Alg");
    }

    // A value still in its editor when OK is pressed is stored; Cancel stores nothing.
    void okAndCancel_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void okAndCancel()
    {
        QFETCH(bool, ok);
        QVERIFY(s_.f.Build({"A"}, "A", "A"));
        Lecture *l = AddLecture(s_.Db("A"), QStringLiteral("Algebra"));
        l->location = QStringLiteral("Hall");
        s_.Db("A")->Save();
        auto sheet = s_.Open(0, l);
        // The point lies in row 3, the colour row: rows are 19 pixels high, so y = 3 * 19 + 8 = 65
        // is eight pixels below its top. x = 124 picks colour 2.
        QTest::mouseClick(List(*sheet)->viewport(), Qt::LeftButton, {}, QPoint(124, 3 * 19 + 8));
        List(*sheet)->SelectRow(1);
        QTest::keyClicks(FieldListCtrl::CurrentEditor(), QStringLiteral("Room 7"));
        sheet->Tabs()->setCurrentIndex(1);
        QTest::keyClicks(sheet->Notes()->Editor(), QStringLiteral("bring chalk"));
        ok ? PressOk(*sheet) : PressCancel(*sheet);
        QVERIFY(!sheet->isVisible());
        const auto stored = s_.Reload();
        const Lecture *back = stored->FindDatabase("A")->lectures.at(0);
        QCOMPARE(back->location, ok ? "Room 7" : "Hall");
        QCOMPARE(back->colorIndex, ok ? 2 : 0);
        QCOMPARE(back->notes, ok ? "bring chalk" : "");
        QCOMPARE(l->location, back->location);
    }

    void notes_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<bool>("showNotes");
        QTest::addColumn<QString>("storedNotes"); // "-" when nothing is stored
        QTest::newRow("new item with notes") << false << "Algebra" << true << "line 1\nline 2";
        // An empty first row on a new item drops the item: OK closes the sheet and nothing is
        // stored, even though notes were typed.
        QTest::newRow("new item, empty first row") << false << "" << true << "-";
        QTest::newRow("existing, notes page never shown") << true << "Geometry" << false << "old notes";
        QTest::newRow("existing, notes changed") << true << "Geometry" << true << "old notesline 1\nline 2";
    }
    void notes()
    {
        QFETCH(bool, existing);
        QFETCH(QString, firstRow);
        QFETCH(bool, showNotes);
        QFETCH(QString, storedNotes);
        QVERIFY(s_.f.Build({"A"}, "A", "A"));
        Task *task = nullptr;
        if (existing) {
            task = new Task(s_.Db("A"));
            task->course = QStringLiteral("Algebra");
            task->notes = QStringLiteral("old notes");
            s_.Db("A")->tasks.push_back(task);
            s_.Db("A")->Save();
        }
        auto sheet = s_.Open(2, task);
        SetText(*sheet, 0, firstRow);
        if (showNotes) {
            sheet->Tabs()->setCurrentIndex(1);
            // The cursor of a text edit starts at the beginning, so without this move the typed
            // lines would land before "old notes". The new text follows without a break, giving
            // "old notesline 1".
            QTextCursor end = sheet->Notes()->Editor()->textCursor();
            end.movePosition(QTextCursor::End);
            sheet->Notes()->Editor()->setTextCursor(end);
            QTest::keyClicks(sheet->Notes()->Editor(), QStringLiteral("line 1"));
            QTest::keyClick(sheet->Notes()->Editor(), Qt::Key_Return); // a new line, not OK
            QVERIFY(sheet->isVisible());
            QTest::keyClicks(sheet->Notes()->Editor(), QStringLiteral("line 2"));
        }
        PressOk(*sheet);
        QVERIFY(!sheet->isVisible());
        const auto stored = s_.Reload();
        const auto &tasks = stored->FindDatabase("A")->tasks;
        if (storedNotes == "-") {
            QVERIFY(tasks.empty());
            return;
        }
        QCOMPARE(tasks.size(), size_t(1));
        QCOMPARE(tasks.at(0)->course, firstRow);
        QCOMPARE(tasks.at(0)->notes, storedNotes);
    }

    // A refused OK on the notes page shows the details page and keeps the notes.
    void refusalShowsDetails()
    {
        QVERIFY(s_.f.Build({"A"}, "A", "A"));
        // Start and end are both 10:00; this zero length is what OK refuses.
        Lecture *l = AddLecture(s_.Db("A"), QStringLiteral("Algebra"), 36000, 36000);
        s_.Db("A")->Save();
        auto sheet = s_.Open(0, l);
        sheet->Tabs()->setCurrentIndex(1);
        QTest::keyClicks(sheet->Notes()->Editor(), QStringLiteral("note"));
        PressOk(*sheet);
        QCOMPARE(ShownTexts().size(), 1); // 65050
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->Tabs()->currentIndex(), 0);
        // A refused OK must not have written part of its values to the item.
        QVERIFY(l->notes.isEmpty());
        // Row 6 is the duration under the default settings, so 1:00 is a length: 36000 + 3600
        // gives the 39600 checked below.
        SetTime(*sheet, 6, QTime(1, 0));
        PressOk(*sheet);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(l->end, 39600);
        QCOMPARE(l->notes, "note");
    }
};

QTEST_MAIN(TestEditSheet)
#include "tst_editsheet.moc"
