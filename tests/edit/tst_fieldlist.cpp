/*
 * Exercises the field list by itself, with no sheet or store behind it. Rows are added by kind,
 * SelectRow opens a row's editor, and what is entered stays there until the row loses selection or
 * focus or EndEditing is called; the row's readers then return it. CurrentEditor is static, so the
 * tests reach the open editor without going through a particular list. Painting and taps are
 * checked by pixel position, which ties the numbers here to a row height of 19 at zoom 1. The
 * helpers for comma-separated lists and times of day are tested first.
 */
#include "edit/FieldHelpers.h"
#include "edit/FieldListCtrl.h"
#include "model/DateTime.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QtTest>

namespace {

const QLocale kEnglishUS(QLocale::English, QLocale::UnitedStates);

// A list at zoom 1 holding a text row (0) and a colour row (1) by default.
struct ShownList {
    FieldListCtrl list;
    explicit ShownList(bool withRows = true)
    {
        list.SetDisplayLocale(kEnglishUS);
        // The width matters to the pixel tests: the eight swatches end at x = 217, and a sample at
        // x = 230 must still fall inside.
        list.resize(240, 200);
        if (withRows) {
            list.AddTextRow(QStringLiteral("Location"), QStringLiteral("Hall"));
            list.AddColourRow(QStringLiteral("Colour"), 2);
        }
        list.show();
    }
    // Grabs the viewport and not the whole list, so image coordinates have the same origin as the
    // clicks sent to the viewport.
    QImage Picture() { return list.viewport()->grab().toImage(); }
    QRgb Pixel(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
    QPoint RowPoint(int row, int x) const { return {x, FieldListCtrl::kRowHeight * row + 8}; }
};

constexpr QRgb kBlack = 0x000000;
QRgb Rgb(int r, int g, int b) { return QColor(r, g, b).rgb() & 0xFFFFFF; }

} // namespace

class TestFieldList : public QObject {
    Q_OBJECT
private slots:
    void listEntry_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("entry");
        const QString types = QStringLiteral("Exam,Project,Lab,Assignment");
        QTest::newRow("last") << types << 3 << "Assignment";
        QTest::newRow("first") << types << 0 << "Exam";
        QTest::newRow("past the end") << types << 4 << "";
        QTest::newRow("negative") << types << -1 << "";
        QTest::newRow("empty list") << "" << 0 << "";
        // An empty entry keeps its place, so index 2 of "a,,c" is "c"; skipping empty entries
        // would shift the numbers that choice rows hold.
        QTest::newRow("empty middle entry") << "a,,c" << 2 << "c";
    }
    void listEntry()
    {
        QFETCH(QString, list);
        QFETCH(int, n);
        QFETCH(QString, entry);
        QCOMPARE(ListEntry(list, n), entry);
    }

    void listContainsAndFill()
    {
        QVERIFY(ListContains(QStringLiteral("Exam,Lab"), QStringLiteral("Lab")));
        QVERIFY(!ListContains(QStringLiteral("Exam,Lab"), QStringLiteral("lab")));
        QVERIFY(ListContains(QStringLiteral("a,,b"), QString()));
        QComboBox box;
        FillChoiceBox(QStringLiteral("a,,b"), &box);
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.itemText(1), QString());
        QComboBox empty;
        FillChoiceBox(QString(), &empty);
        // An empty list counts as one empty entry, not as none, so the box gets one blank line.
        QCOMPARE(empty.count(), 1);
    }

    // Times of day are placed on a fixed date, 1 January 1988. 36000 seconds become 10:00, 86340
    // become 23:59, and 75659 comes back unchanged, with its 59 seconds kept.
    void timeOfDay()
    {
        QCOMPARE(TimeOfDayToDateTime(36000), MakeLocalDateTime(1988, 1, 1, 10, 0, 0));
        QCOMPARE(TimeOfDayToDateTime(86340), MakeLocalDateTime(1988, 1, 1, 23, 59, 0));
        QCOMPARE(SecondsOfDay(TimeOfDayToDateTime(75600 + 59)), 75659);
    }

    // Readers asked for the wrong kind of row, or for a row that does not exist, answer with an
    // empty text or 0. That 0 looks like a real value, so a caller has to know the kind of row.
    void readingBack()
    {
        FieldListCtrl list;
        const int text = list.AddTextRow(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("x,y"));
        const int choice = list.AddChoiceRow(QStringLiteral("B"), 1, QStringLiteral("one,two"));
        const int none = list.AddChoiceRow(QStringLiteral("C"), 5, QStringLiteral("one,two"));
        const int date = list.AddDateTimeRow(QStringLiteral("D"), 1000000000, DateTimeMode::Date);
        const int colour = list.AddColourRow(QStringLiteral("E"), 7);
        QCOMPARE(list.RowText(text), "x");
        QCOMPARE(list.RowText(choice), "two");
        QCOMPARE(list.RowText(none), "");
        QCOMPARE(list.RowText(date), "");
        QCOMPARE(list.RowText(99), "");
        QCOMPARE(list.RowNumber(choice), 1);
        QCOMPARE(list.RowNumber(colour), 7);
        QCOMPARE(list.RowNumber(text), 0);
        QCOMPARE(list.RowNumber(-1), 0);
        QCOMPARE(list.RowDateTime(date), DateTime(1000000000));
    }

    void valuesInTheLocale()
    {
        FieldListCtrl list;
        list.SetDisplayLocale(kEnglishUS);
        const DateTime t = MakeLocalDateTime(2003, 9, 1, 8, 15, 30);
        list.AddDateTimeRow(QStringLiteral("D"), t, DateTimeMode::Date);
        list.AddDateTimeRow(QStringLiteral("T"), t, DateTimeMode::TimeOfDay);
        list.AddDateTimeRow(QStringLiteral("L"), TimeOfDayToDateTime(7200), DateTimeMode::Duration);
        list.AddDateTimeRow(QStringLiteral("Z"), TimeOfDayToDateTime(0), DateTimeMode::Duration);
        QCOMPARE(list.ValueText(*list.Row(0)), kEnglishUS.toString(QDate(2003, 9, 1), QLocale::ShortFormat));
        const QString time = list.ValueText(*list.Row(1));
        // Checked at both ends, since the character between the time and AM depends on the locale
        // data.
        QVERIFY2(time.startsWith(QLatin1String("8:15")) && time.endsWith(QLatin1String("AM")), qPrintable(time));
        QVERIFY(!time.contains(QLatin1String("30"))); // no seconds
        // A duration is not a clock time: 7200 seconds read 2:00 with no AM, although the value is
        // held as 2:00 on the fixed date.
        QCOMPARE(list.ValueText(*list.Row(2)), "2:00");
        QCOMPARE(list.ValueText(*list.Row(3)), "0:00");
    }

    // Frames and fills at their pixel positions, zoom 1.
    void paintedRows()
    {
        ShownList s;
        const QImage image = s.Picture();
        // Taken from the list's own palette, so the test does not depend on the colours of the
        // current style.
        const QRgb grey = s.list.palette().color(QPalette::Disabled, QPalette::Text).rgb() & 0xFFFFFF;
        const QRgb base = s.list.palette().color(QPalette::Base).rgb() & 0xFFFFFF;
        const int right = s.list.viewport()->width() - 1;
        // Tops of rows 0 and 1. In each, the value's frame starts at column 79 with its bottom
        // line at top + 17; line top + 18 is left blank as the gap to the next row.
        for (int top : {0, 19}) {
            QCOMPARE(s.Pixel(image, 79, top + 17), grey);
            QCOMPARE(s.Pixel(image, right, top + 17), grey);
            QCOMPARE(s.Pixel(image, 78, top + 17), base);
            QCOMPARE(s.Pixel(image, 79, top + 18), base);
            // Nothing of the label reaches past column 73.
            for (int x = 73; x < 79; ++x)
                for (int y = top; y < top + 19; ++y)
                    QCOMPARE(s.Pixel(image, x, y), base);
        }
        // The colour row: swatch i spans x = 81 + 17 i .. + 17, y = 20 .. 33.
        for (int i = 0; i < 8; ++i) {
            // Neighbours share a frame line: swatch 2 starts at 115 and ends at 132, where swatch
            // 3 begins.
            const int x0 = 81 + 17 * i;
            QCOMPARE(s.Pixel(image, x0, 20), kBlack);
            QCOMPARE(s.Pixel(image, x0, 33), kBlack);
            QCOMPARE(s.Pixel(image, x0 + 17, 27), kBlack); // shared with the next one
        }
        QCOMPARE(s.Pixel(image, 81, 19), base);
        QCOMPARE(s.Pixel(image, 90, 34), base);
        QCOMPARE(s.Pixel(image, 81 + 17 * 8 + 1, 27), base);
        QCOMPARE(s.Pixel(image, 82, 21), Rgb(255, 255, 255));           // 0 white
        QCOMPARE(s.Pixel(image, 82 + 17, 21), Rgb(160, 160, 160));      // 1 grey
        QCOMPARE(s.Pixel(image, 82 + 17 * 7, 21), Rgb(160, 255, 255));  // 7 light cyan
        // The chosen one (2) has a second frame just inside the first.
        QCOMPARE(s.Pixel(image, 82 + 34, 21), kBlack);
        QCOMPARE(s.Pixel(image, 82 + 34, 32), kBlack);
        // The right line of the inner frame, at 131, is one pixel inside the shared line at 132.
        QCOMPARE(s.Pixel(image, 81 + 34 + 16, 27), kBlack);
        QCOMPARE(s.Pixel(image, 83 + 34, 22), Rgb(255, 160, 160));
        QCOMPARE(s.Pixel(image, 82 + 51, 21), Rgb(160, 255, 160)); // 3 has one frame
    }

    void noSelectionHighlight()
    {
        ShownList s;
        const QRgb base = s.list.palette().color(QPalette::Base).rgb() & 0xFFFFFF;
        s.list.SelectRow(1);
        const QImage image = s.Picture();
        // A highlight would show at the left margin and to the right of the swatches; the third
        // sample shows that the swatch colours are unaffected too.
        QCOMPARE(s.Pixel(image, 2, 20), base);
        QCOMPARE(s.Pixel(image, 230, 20), base);
        QCOMPARE(s.Pixel(image, 82, 21), Rgb(255, 255, 255));
    }

    // The expected values follow (x - 81) div 18, rounded toward zero, then mod 8. So 124 gives 43
    // div 18 = 2, 64 gives -17 div 18 = 0, and 63 gives -1, which is ignored.
    void colourTap_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("colour");
        QTest::newRow("middle of the third") << 124 << 2;
        QTest::newRow("left edge of the eighth") << 203 << 6;
        QTest::newRow("first tap column") << 64 << 0;
        QTest::newRow("left of the grid") << 63 << 5; // ignored
        QTest::newRow("far right") << 239 << 0;       // (158 div 18) mod 8
    }
    void colourTap()
    {
        QFETCH(int, x);
        QFETCH(int, colour);
        ShownList s(false);
        // Starts at 5, which no accepted tap in the table produces, so the ignored tap can be told
        // from one that sets a colour.
        s.list.AddColourRow(QStringLiteral("Colour"), 5);
        s.list.resize(260, 100);
        QTest::mouseClick(s.list.viewport(), Qt::LeftButton, {}, s.RowPoint(0, x));
        QCOMPARE(s.list.RowNumber(0), colour);
        QVERIFY(s.list.selectedItems().isEmpty()); // the tap selects nothing
    }

    void colourTapKeepsTextEditorOpen()
    {
        ShownList s;
        s.list.SelectRow(0);
        auto *edit = qobject_cast<QLineEdit *>(FieldListCtrl::CurrentEditor());
        QVERIFY(edit);
        edit->setText(QStringLiteral("Lab 3"));
        // Here x = 175, and (175 - 81) div 18 = 5.
        QTest::mouseClick(s.list.viewport(), Qt::LeftButton, {}, s.RowPoint(1, 124 + 17 * 3));
        QCOMPARE(s.list.RowNumber(1), 5);
        QCOMPARE(FieldListCtrl::CurrentEditor(), edit);
        QVERIFY(s.list.Row(0)->editor);
        QCOMPARE(s.list.RowText(0), "Hall"); // still in the editor
    }

    void editors()
    {
        ShownList s(false);
        // A widget has the keyboard focus just while its window is active, so the focus check
        // further down needs this wait.
        QVERIFY(QTest::qWaitForWindowActive(&s.list));
        const DateTime noon = MakeLocalDateTime(2004, 2, 3, 12, 0, 0);
        s.list.AddChoiceRow(QStringLiteral("Weekday"), 2, QStringLiteral("Mon,Tue,Wed"));
        s.list.AddTextRow(QStringLiteral("Course"), QStringLiteral("Alg"), QStringLiteral("Algebra,Art"));
        s.list.AddTextRow(QStringLiteral("Location"), QStringLiteral("Hall"));
        s.list.AddDateTimeRow(QStringLiteral("Start date"), noon, DateTimeMode::Date);
        s.list.AddDateTimeRow(QStringLiteral("Start time"), TimeOfDayToDateTime(0), DateTimeMode::TimeOfDay);
        s.list.AddDateTimeRow(QStringLiteral("Duration"), TimeOfDayToDateTime(0), DateTimeMode::Duration);
        s.list.AddChoiceRow(QStringLiteral("Store in"), 0, QString());
        const int right = s.list.viewport()->width();

        s.list.SelectRow(0);
        auto *choice = qobject_cast<QComboBox *>(FieldListCtrl::CurrentEditor());
        QVERIFY(choice && !choice->isEditable());
        QCOMPARE(choice->geometry(), QRect(78, 0, right - 78, 17));
        QCOMPARE(choice->currentIndex(), 2);

        s.list.SelectRow(1);
        QVERIFY(!s.list.Row(0)->editor);
        auto *suggest = qobject_cast<QComboBox *>(FieldListCtrl::CurrentEditor());
        // Suggestions turn a text row's editor into an editable box; without them it is a line
        // edit, as in row 2.
        QVERIFY(suggest && suggest->isEditable());
        QCOMPARE(suggest->count(), 2);
        QCOMPARE(suggest->currentText(), "Alg");

        s.list.SelectRow(2);
        auto *line = qobject_cast<QLineEdit *>(FieldListCtrl::CurrentEditor());
        QVERIFY(line);
        // A plain line edit starts three pixels further right than the boxes, and row 2 begins at
        // y = 2 * 19 = 38.
        QCOMPARE(line->geometry(), QRect(81, 38, right - 81, 17));
        QCOMPARE(line->maxLength(), 4096);
        QCOMPARE(line->selectedText(), "Hall");
        QVERIFY(line->hasFocus());

        s.list.SelectRow(3);
        auto *date = qobject_cast<QDateTimeEdit *>(FieldListCtrl::CurrentEditor());
        QVERIFY(date);
        QCOMPARE(date->geometry(), QRect(78, 57, right - 78, 19));
        QVERIFY(date->displayFormat().contains(QLatin1String("yyyy")));
        QCOMPARE(date->dateTime(), ToQDateTime(noon));

        s.list.SelectRow(4);
        auto *time = qobject_cast<QDateTimeEdit *>(FieldListCtrl::CurrentEditor());
        QVERIFY(time);
        // The limits carry the same 1988 date that TimeOfDayToDateTime uses; with another date the
        // value would fall outside the range and be clamped.
        QCOMPARE(time->minimumDateTime(), QDateTime(QDate(1988, 1, 1), QTime(0, 1)));
        QCOMPARE(time->maximumDateTime(), QDateTime(QDate(1988, 1, 1), QTime(23, 59)));
        QCOMPARE(time->time(), QTime(0, 1)); // 0:00 is below the earliest value

        s.list.SelectRow(5);
        auto *duration = qobject_cast<QDateTimeEdit *>(FieldListCtrl::CurrentEditor());
        QVERIFY(duration);
        // A fixed format, not the locale's, so that a length is not shown with AM or PM.
        QCOMPARE(duration->displayFormat(), "HH:mm:ss");
        QCOMPARE(duration->time(), QTime(0, 1));

        s.list.SelectRow(6);
        auto *empty = qobject_cast<QComboBox *>(FieldListCtrl::CurrentEditor());
        QVERIFY(empty);
        QCOMPARE(empty->count(), 1);
        QCOMPARE(empty->itemText(0), QString());
    }

    // The editor's value reaches the row when the row loses selection or focus.
    void storedBack()
    {
        ShownList s(false);
        s.list.AddTextRow(QStringLiteral("Location"), QString());
        s.list.AddChoiceRow(QStringLiteral("Weekday"), 0, QStringLiteral("Mon,Tue,Wed"));
        s.list.AddDateTimeRow(QStringLiteral("Start"), TimeOfDayToDateTime(28800), DateTimeMode::TimeOfDay);
        s.list.AddTextRow(QStringLiteral("Course"), QString(), QStringLiteral("Algebra"));
        s.list.SelectRow(0);
        QTest::keyClicks(FieldListCtrl::CurrentEditor(), QStringLiteral("Room 5"));
        QCOMPARE(s.list.RowText(0), ""); // not yet
        s.list.SelectRow(1);
        QCOMPARE(s.list.RowText(0), "Room 5");
        qobject_cast<QComboBox *>(FieldListCtrl::CurrentEditor())->setCurrentIndex(2);
        // Moving to row 2 is what stores the choice made in row 1.
        s.list.SelectRow(2);
        QCOMPARE(s.list.RowNumber(1), 2);
        qobject_cast<QDateTimeEdit *>(FieldListCtrl::CurrentEditor())->setTime(QTime(9, 30));
        s.list.SelectRow(3);
        QCOMPARE(SecondsOfDay(s.list.RowDateTime(2)), 9 * 3600 + 1800);
        QTest::keyClicks(FieldListCtrl::CurrentEditor(), QStringLiteral("Alchemy"));
        // Stores the value and closes the editor without selecting another row.
        s.list.EndEditing();
        QCOMPARE(s.list.RowText(3), "Alchemy"); // typed, not completed from the suggestions
        QVERIFY(!FieldListCtrl::CurrentEditor());
        QVERIFY(s.list.selectedItems().isEmpty());
    }
};

QTEST_MAIN(TestFieldList)
#include "tst_fieldlist.moc"
