// The edit sheet under a German user locale: values and pickers follow the
// user's own formats, while weekday names follow the "Locale" setting.
#include "SheetFixture.h"
#include "SheetSession.h"

#include "edit/FieldHelpers.h"

#include <QtTest>

namespace {

// Expected texts are formatted with this explicit locale, not with the system one, so the sheet is
// compared against a known German format.
const QLocale kGerman(QLocale::German, QLocale::Germany);
const DateTime kNow = MakeLocalDateTime(2024, 3, 4, 9, 0, 0);

} // namespace

class TestEditLocale : public QObject {
    Q_OBJECT
    SheetSession session_;
    SheetFixture s_;

private slots:
    void init()
    {
        session_.Begin(kNow);
        QVERIFY(s_.f.Build({"A"}, "A", "A"));
    }
    void cleanup() { session_.End(); }

    void valuesInTheUsersFormats_data()
    {
        QTest::addColumn<int>("locale"); // the "Locale" setting
        QTest::addColumn<QString>("monday");
        QTest::newRow("English weekdays") << kLocaleEnglishUS << "Monday";
        QTest::newRow("local weekdays") << kLocaleUserDefault << "Montag";
    }
    void valuesInTheUsersFormats()
    {
        QFETCH(int, locale);
        QFETCH(QString, monday);
        // Guards the setup in main: if the German environment did not reach Qt, the test stops
        // here instead of failing later on a confusing format difference.
        QCOMPARE(QLocale::system().language(), QLocale::German);
        s_.settings.Locale = locale;
        // With the duration off, row 6 holds the end time: 15 * 3600 + 1800 = 55800 seconds after
        // midnight, shown as 15:30. With it on, the row would hold the length instead.
        s_.settings.ShowDuration = false;
        Lecture *lecture = AddLecture(s_.Db("A"), QStringLiteral("Algebra"), 14 * 3600, 15 * 3600 + 1800);
        auto sheet = s_.Open(0, lecture);
        FieldListCtrl *list = List(*sheet);
        QCOMPARE(ListEntry(list->Row(4)->choices, 0), monday);
        QCOMPARE(list->ValueText(*list->Row(5)), kGerman.toString(QTime(14, 0), QLocale::ShortFormat));
        QCOMPARE(list->ValueText(*list->Row(6)), "15:30");
        auto *time = EditRow<QDateTimeEdit>(*sheet, 5);
        QVERIFY(time);
        QVERIFY2(!time->displayFormat().contains(u'A'), qPrintable(time->displayFormat())); // no AM/PM
        PressCancel(*sheet);

        auto *course = new Course(s_.Db("A"));
        course->name = QStringLiteral("Algebra");
        course->startDate = kNow;
        course->endDate = kNow;
        s_.Db("A")->courses.push_back(course);
        auto courseSheet = s_.Open(1, course);
        list = List(*courseSheet);
        QCOMPARE(list->ValueText(*list->Row(4)), kGerman.toString(QDate(2024, 3, 4), QLocale::ShortFormat));
        auto *date = EditRow<QDateTimeEdit>(*courseSheet, 4);
        QVERIFY(date);
        // The row shows the locale's short date, but the open editor is expected to spell the year
        // with four digits, so the two texts are checked separately.
        QCOMPARE(date->text(), "04.03.2024");
        PressCancel(*courseSheet);
    }
};

// Written out instead of using QTEST_MAIN, because that macro would create the application before
// the environment could be set.
int main(int argc, char *argv[])
{
    // Read by the system locale when it is first asked for.
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    QApplication app(argc, argv);
    TestEditLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editlocale.moc"
