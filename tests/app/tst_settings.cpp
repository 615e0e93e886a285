#include "platform/AppSettings.h"
#include "platform/Registry.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Quillow"));
        settings.clear();
        settings.sync();
    }

    void defaultsWithoutAnyValue()
    {
        QFile::remove(RegistryFilePath());
        const AppSettings s = AppSettings::Load();
        QCOMPARE(s.Color, true);
        QCOMPARE(s.LeftHand, int(Portrait));
        QCOMPARE(s.Locale, kLocaleEnglishUS);
        QCOMPARE(s.DayCount, 5);
        QCOMPARE(s.Autoscale, false);
        QCOMPARE(s.Time1, 8);
        QCOMPARE(s.Time2, 18);
        QCOMPARE(s.TwelveHourClock, true);
        QCOMPARE(s.ClearType, false);
        QCOMPARE(s.TextSize, 1);
        QCOMPARE(s.ShowOnlyCurrent, false);
        QCOMPARE(s.ExtCourseView, false);
        QCOMPARE(s.ExternalWebBrowser, false);
        QCOMPARE(s.ShowDuration, true);
        QCOMPARE(s.UsedDatabases, QString());
        QVERIFY2(QFileInfo(RegistryFilePath()).size() == 0, "reading must write nothing");
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        QTest::newRow("Weekdays 3 -> 7 days") << "Weekdays" << QVariant(3) << "DayCount" << 7;
        QTest::newRow("Weekdays 0 -> 5 days") << "Weekdays" << QVariant(0) << "DayCount" << 5;
        QTest::newRow("AM/PM 2 -> 24 hour") << "AM/PM" << QVariant(2) << "TwelveHourClock" << 0;
        QTest::newRow("AM/PM 0 -> 12 hour") << "AM/PM" << QVariant(0) << "TwelveHourClock" << 1;
        QTest::newRow("UseNative 5 -> user") << "UseNative" << QVariant(5) << "Locale" << kLocaleUserDefault;
        QTest::newRow("ClearType 7 -> on") << "ClearType" << QVariant(7) << "ClearType" << 1;
        QTest::newRow("Color 0 -> off") << "Color" << QVariant(0) << "Color" << 0;
        QTest::newRow("LeftHand 2") << "LeftHand" << QVariant(2) << "LeftHand" << 2;
        QTest::newRow("LeftHand 9 -> portrait") << "LeftHand" << QVariant(9) << "LeftHand" << 0;
        QTest::newRow("LeftHand -1 -> portrait") << "LeftHand" << QVariant(-1) << "LeftHand" << 0;
        QTest::newRow("TextSize 3 -> medium") << "TextSize" << QVariant(3) << "TextSize" << 1;
        QTest::newRow("TextSize text -> medium") << "TextSize" << QVariant("large") << "TextSize" << 1;
        QTest::newRow("Time1 99 -> 8") << "Time1" << QVariant(99) << "Time1" << 8;
        QTest::newRow("Time2 23") << "Time2" << QVariant(23) << "Time2" << 23;
        QTest::newRow("ShowDuration 0") << "ShowDuration" << QVariant(0) << "ShowDuration" << 0;
        QTest::newRow("Autoscale text -> off") << "Autoscale" << QVariant("yes") << "Autoscale" << 0;
    }
    void conversions()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, stored);
        QFETCH(QString, field);
        QFETCH(int, expected);
        if (stored.typeId() == QMetaType::QString)
            RegWriteString(name, stored.toString());
        else
            RegWriteInt(name, stored.toInt());
        const AppSettings s = AppSettings::Load();
        const QHash<QString, int> fields = {
            {"DayCount", s.DayCount}, {"TwelveHourClock", s.TwelveHourClock}, {"Locale", s.Locale},
            {"ClearType", s.ClearType}, {"Color", s.Color}, {"LeftHand", s.LeftHand},
            {"TextSize", s.TextSize}, {"Time1", s.Time1}, {"Time2", s.Time2},
            {"ShowDuration", s.ShowDuration}, {"Autoscale", s.Autoscale},
        };
        QCOMPARE(fields.value(field, -12345), expected);
    }

    void registryHelpers()
    {
        QCOMPARE(RegReadInt("Missing", 42), 42);
        QCOMPARE(RegReadString("Missing"), QString());
        RegWriteInt("AM/PM", 1);
        QCOMPARE(RegReadInt("AM/PM", 0), 1);
        // A name with "/" is one value, not a group with a member.
        QSettings raw(RegistryFilePath(), QSettings::IniFormat);
        QVERIFY(raw.childGroups().isEmpty());
        RegWriteInt("Negative", -5);
        QCOMPARE(RegReadInt("Negative", 0), -5);
        RegWriteString("Text", "abc");
        QCOMPARE(RegReadInt("Text", 7), 7);
    }

    void longTextsAreReadWhole()
    {
        for (int n : {255, 256, 4000}) {
            const QString path = QStringLiteral("/very/long/path/%1/").arg(n).leftJustified(n, u'x');
            RegWriteString("UsedDatabases", path + "," + path);
            QCOMPARE(RegReadString("UsedDatabases"), path + "," + path);
        }
    }

    void writesGoThroughAtOnce()
    {
        RegWriteInt("Color", 0);
        QSettings other(RegistryFilePath(), QSettings::IniFormat);
        QCOMPARE(other.value("Color").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
