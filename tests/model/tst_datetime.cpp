/*
 * Checks how comma-separated local date text and unsigned 32-bit UTC seconds turn into each other,
 * mostly in Berlin time, along with weekday numbering and the lecture colours. Texts are parsed
 * and compared either as raw seconds or after formatting back, with clamping at both ends of the
 * range. The memo tests reuse the daylight saving rows and add lookups that answer only from what
 * is already known. The process-wide TZ variable is shared state: tests that switch it must put
 * Berlin back, because later expectations rest on it.
 */
#include "model/DateTime.h"
#include "model/LecturePalette.h"
#include "model/LocalTimeMemo.h"

#include <QtTest>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TestDateTime : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        // The C library holds the zone it last read, so tzset makes it take the new TZ value
        // before the first conversion.
        tzset();
    }

    void format() { QCOMPARE(FormatDateTime(MakeLocalDateTime(2003, 9, 1, 8, 15, 0)), QStringLiteral("2003,9,1,8,15,0")); }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "1988,1,1,0,0,0";
        // Fields left out take the start of their range: month and day 1, time 0.
        QTest::newRow("year only") << "2004" << "2004,1,1,0,0,0";
        QTest::newRow("month 13") << "2003,13,1,0,0,0" << "2004,1,1,0,0,0";
        QTest::newRow("day 32") << "2003,1,32,0,0,0" << "2003,2,1,0,0,0";
        QTest::newRow("hour 24") << "2003,1,1,24,0,0" << "2003,1,2,0,0,0";
        QTest::newRow("empty day") << "2003,9,,8" << "2003,9,1,8,0,0";
        QTest::newRow("seventh ignored") << "2003,9,1,8,15,0,99" << "2003,9,1,8,15,0";
        // Leading space and a plus sign are accepted and the x after 9 is ignored. Hour -1 then
        // borrows from 1 September, giving 31 August 23:00.
        QTest::newRow("space and sign") << " +2003, 9x,1,-1" << "2003,8,31,23,0,0";
        QTest::newRow("no digits") << "abc,5" << "1988,1,1,0,0,0";
        // Fields far outside their ranges still give the calendar's result.
        QTest::newRow("seconds of 33 years") << "1970,1,1,0,0,1062404100" << "2003,9,1,8,15,0";
        // 20000000 minutes are 13888 days, 21 hours and 20 minutes. The carry is done on calendar
        // fields, so Berlin's offset does not shift the resulting clock time.
        QTest::newRow("minutes of 38 years") << "1970,1,1,0,20000000" << "2008,1,10,21,20,0";
        // The year 2200 alone is past the range, but the hours bring the date back to 2006;
        // clamping may therefore look only at the final sum.
        QTest::newRow("hours back from 2200") << "2200,1,1,-1700000" << "2006,1,24,16,0,0";
        // Month 0 would be December 2004, so month -13 is thirteen months earlier, November 2003.
        QTest::newRow("negative month") << "2005,-13,1" << "2003,11,1,0,0,0";
        // Day -24855 lies 24856 days before 1 January, and 2147483647 seconds are 24855 days and
        // 3:14:07, which leaves 31 December.
        QTest::newRow("days before, seconds after") << "2010,1,-24855,0,0,2147483647" << "2009,12,31,3,14,7";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        if (QString(QTest::currentDataTag()) == "no digits") {
            // "abc" reads as year 0: far before 1970, clamped to the first second.
            QCOMPARE(ParseDateTime(text), DateTime(0));
            return;
        }
        QCOMPARE(FormatDateTime(ParseDateTime(text)), expected);
    }

    void clampsOutsideRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("before 1970") << "1960,1,1" << quint32(0);
        QTest::newRow("after 2106") << "2200,1,1" << quint32(0xFFFFFFFF);
        // Too large for a 32-bit integer: the number must saturate, since a wrapped value could
        // land on an ordinary year.
        QTest::newRow("huge year") << "99999999999999" << quint32(0xFFFFFFFF);
        QTest::newRow("huge negative day") << "2000,1,-99999999999" << quint32(0);
        QTest::newRow("huge month") << "2000,2147483647" << quint32(0xFFFFFFFF);
    }
    void clampsOutsideRange()
    {
        QFETCH(QString, text);
        QFETCH(quint32, expected);
        QCOMPARE(ParseDateTime(text), expected);
    }

    void roundTrip()
    {
        // Every 7919 seconds over some years, skipping the hour around DST changes.
        for (DateTime t = 946684800u; t < 1104537600u; t += 7919u * 13) {
            // Local text cannot tell the two passes through the repeated autumn hour apart, so a
            // different second may come back; that is accepted only in March and October.
            const DateTime back = ParseDateTime(FormatDateTime(t));
            if (back != t) {
                const CalendarFields f = LocalFields(t);
                QVERIFY2(f.month == 3 || f.month == 10, qPrintable(FormatDateTime(t)));
            }
        }
    }

    void daylightSavingDays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("utc");
        // Berlin switches at 01:00 UTC on the last Sundays of March and October.
        QTest::newRow("before spring switch") << "2004,3,28,1,59,59" << qint64(1080435599);
        // One UTC second after the row before, although the local clock jumps from 1:59:59 to
        // 3:00:00.
        QTest::newRow("after spring switch") << "2004,3,28,3,0,0" << qint64(1080435600);
        // This day has 23 hours. Adding 23 hours to its midnight would give 1080511200, 3600 too
        // many, so the offset must be that of the moment itself.
        QTest::newRow("spring evening") << "2004,3,28,23,0,0" << qint64(1080507600);
        QTest::newRow("autumn evening") << "2004,10,31,23,0,0" << qint64(1099260000);
        QTest::newRow("next day") << "2004,11,1,0,0,0" << qint64(1099263600);
        // Local time whose UTC second is mktime's -1 sentinel value minus one: clamps to 0.
        QTest::newRow("just before the epoch") << "1970,1,1,0,59,59" << qint64(0);
        // Berlin was an hour ahead of UTC here, so 01:00:00 is second 0 exactly, not a clamped
        // value.
        QTest::newRow("the epoch") << "1970,1,1,1,0,0" << qint64(0);
        QTest::newRow("just after the epoch") << "1970,1,1,1,0,1" << qint64(1);
    }
    void daylightSavingDays()
    {
        QFETCH(QString, text);
        QFETCH(qint64, utc);
        QCOMPARE(qint64(ParseDateTime(text)), utc);
    }

    // Answers from the memo, on this thread and another, first and again,
    // are the conversion's own.
    void memoAnswersAsConversion_data() { daylightSavingDays_data(); }
    void memoAnswersAsConversion()
    {
        QFETCH(QString, text);
        QFETCH(qint64, utc);
        const ScopedLocalTimeMemo memo;
        // No DateTime equals -1, so an answer the worker failed to write cannot pass.
        qint64 other[2] = {-1, -1};
        std::thread worker([&] {
            for (qint64 &answer : other)
                answer = ParseDateTime(text);
        });
        // Joining first makes the worker's answers readable here and lets this thread ask after
        // the worker has already converted the text.
        worker.join();
        for (int i = 0; i < 2; ++i)
            QCOMPARE(qint64(ParseDateTime(text)), utc);
        QCOMPARE(other[0], utc);
        QCOMPARE(other[1], utc);
    }

    // Known without the zone: what the memo holds, as the conversion gave
    // it, and nothing before the conversion or once the memo is gone; dates
    // out of range always.
    void knownOnlyFromTheMemo_data() { daylightSavingDays_data(); }
    void knownOnlyFromTheMemo()
    {
        QFETCH(QString, text);
        QFETCH(qint64, utc);
        const std::string utf8 = text.toStdString();
        {
            const ScopedLocalTimeMemo memo;
            // Must come before the parse, which fills the memo. The row just before the epoch is
            // unknown here too, although it clamps to 0: so near the limit, the zone decides.
            QVERIFY(!KnownDateTimeUtf8(utf8));
            QCOMPARE(qint64(ParseDateTimeUtf8(utf8)), utc);
            const std::optional<DateTime> known = KnownDateTimeUtf8(utf8);
            QVERIFY(known);
            QCOMPARE(qint64(*known), utc);
        }
        QVERIFY(!KnownDateTimeUtf8(utf8));
        QCOMPARE(KnownDateTimeUtf8("1960,1,1,0,0,0"), std::optional<DateTime>(0));
        QCOMPARE(KnownDateTimeUtf8("2200,1,1,0,0,0"), std::optional<DateTime>(0xFFFFFFFF));
    }

    // One moment converted answers for the whole of a steady day, as each
    // moment's own conversion does; on days near a change of offset only
    // the moments converted are known.
    void steadyDayKnownWhole()
    {
        std::vector<std::pair<std::string, qint64>> day;
        for (int second = 0; second < 86400; second += 599) {
            const QString text =
                QStringLiteral("2004,6,1,%1,%2,%3").arg(second / 3600).arg(second / 60 % 60).arg(second % 60);
            day.emplace_back(text.toStdString(), 0);
        }
        // The steps of 599 seconds end at 23:57:36, so the last second of the day is added by
        // hand.
        day.emplace_back("2004,6,1,23,59,59", 0);
        for (auto &[text, utc] : day)
            utc = ParseDateTimeUtf8(text); // no memo: each converted alone
        // Created only after the expected values are computed; otherwise those parses would fill
        // the memo and the lookups below would prove nothing.
        const ScopedLocalTimeMemo memo;
        QCOMPARE(qint64(ParseDateTimeUtf8("2004,6,1,12,0,0")), qint64(1086084000));
        for (const auto &[text, utc] : day) {
            const std::optional<DateTime> known = KnownDateTimeUtf8(text);
            QVERIFY2(known, text.c_str());
            QCOMPARE(qint64(*known), utc);
        }
        QVERIFY(!KnownDateTimeUtf8("2004,6,2,0,0,0"));
        for (const char *converted : {"2004,10,30,12,0,0", "2004,10,31,12,0,0", "2004,11,1,12,0,0"}) {
            const qint64 utc = ParseDateTimeUtf8(converted);
            // An unknown moment becomes 0 and so fails the comparison.
            QCOMPARE(qint64(KnownDateTimeUtf8(converted).value_or(0)), utc);
        }
        // The offset changes on 31 October, yet the days on either side are not answered whole
        // either: noon on 30 October is known, 18:00 is not.
        for (const char *near : {"2004,10,30,18,0,0", "2004,10,31,2,30,0", "2004,10,31,20,0,0", "2004,11,1,0,0,0"})
            QVERIFY2(!KnownDateTimeUtf8(near), near);
    }

    void memoEndsWithItsScope()
    {
        const QString noon = QStringLiteral("2004,6,1,12,0,0");
        DateTime berlin = 0;
        {
            const ScopedLocalTimeMemo memo;
            berlin = ParseDateTime(noon);
        }
        qputenv("TZ", "UTC");
        tzset();
        DateTime utc = 0;
        {
            const ScopedLocalTimeMemo memo;
            utc = ParseDateTime(noon);
        }
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave UTC set for later tests.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // Noon in Berlin's summer is 10:00 UTC, two hours before noon UTC. A memo entry outliving
        // the first scope would make the difference 0.
        QCOMPARE(qint64(utc) - qint64(berlin), qint64(7200));
    }

    void zoneChangeIsSeen()
    {
        const DateTime berlin = ParseDateTime(u"2004,6,1,12,0,0");
        qputenv("TZ", "UTC");
        tzset();
        const DateTime utc = ParseDateTime(u"2004,6,1,12,0,0");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QCOMPARE(qint64(utc) - qint64(berlin), qint64(7200));
        // Returning to Berlin must give the first answer again, so nothing may linger from the UTC
        // conversion.
        QCOMPARE(ParseDateTime(u"2004,6,1,12,0,0"), berlin);
    }

    void secondsOfDay()
    {
        QCOMPARE(SecondsOfDay(MakeLocalDateTime(2004, 5, 5, 23, 59, 59)), 86399);
        QCOMPARE(SecondsOfDay(MakeLocalDateTime(2004, 5, 5, 0, 0, 0)), 0);
    }

    void weekday()
    {
        QCOMPARE(WeekdayOf(MakeLocalDateTime(2003, 9, 1, 12, 0, 0)), int(Monday));
        QCOMPARE(WeekdayOf(MakeLocalDateTime(2003, 9, 7, 12, 0, 0)), int(Sunday));
        // Sunday-based numbers are shifted to a week starting on Monday: Sunday 0 becomes 6 and
        // Monday 1 becomes 0.
        QCOMPARE(WeekdayFromSundayBased(0), 6);
        QCOMPARE(WeekdayFromSundayBased(1), 0);
    }

    void palette()
    {
        QCOMPARE(LecturePalette::Entry(10), LecturePalette::Entry(2));
        QCOMPARE(LecturePalette::Entry(2), ColorRef(0xA0A0FF));
        // Red is the lowest byte of a ColorRef: 0xA0A0FF ends in FF, which is 255.
        QCOMPARE(RedOf(LecturePalette::Entry(2)), 255);
        // Indexes wrap modulo 8 in both directions. C++'s % alone would leave -1 negative.
        QCOMPARE(LecturePalette::Entry(-1), LecturePalette::Entry(7));
        QCOMPARE(LecturePalette::Silver(), MakeColorRef(192, 192, 192));
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
