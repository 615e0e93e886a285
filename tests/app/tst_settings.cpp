/*
 * Checks the settings file from both sides: values go in through the registry helpers, raw bytes
 * or a separate QSettings, and come back out through AppSettings, the typed readers or the file
 * itself. Each test starts without a settings file, because init() removes whatever is at its
 * path. The tests cover defaults, the conversion of stored numbers, unusual things in the file's
 * place, text containing commas, and how often the file is loaded. The last ones check the
 * documents folder and that a write reaches the file at once.
 */
#include "common/Tmpfs.h"
#include "platform/AppSettings.h"
#include "platform/Registry.h"
#include "platform/SettingsTable.h"
#include "storage/DocumentsFolder.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

namespace {

// What is at path without following a link: 'l', 'f', 'c', 'p', 'd' or '-'.
char KindAt(const QString &path)
{
    struct stat st {};
    // Failure of any kind counts as nothing there, so a missing path gives '-'.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return '-';
    if (S_ISLNK(st.st_mode)) return 'l';
    if (S_ISREG(st.st_mode)) return 'f';
    if (S_ISCHR(st.st_mode)) return 'c';
    if (S_ISFIFO(st.st_mode)) return 'p';
    if (S_ISDIR(st.st_mode)) return 'd';
    // Something that exists but is none of the kinds above, such as a socket.
    return '?';
}

// Replaces the whole content. The checks return from this helper only, so a failed write is
// recorded while the calling test carries on.
void WriteRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Follows links, unlike KindAt(), so reading the settings path through a link gives the target's
// bytes. A file that cannot be opened reads as empty.
QByteArray ReadRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Whatever a row left there (a link, a pipe, a folder) goes first.
        const QString path = RegistryFilePath();
        // QFile::remove cannot delete a folder, so that case is handled first. KindAt() does not
        // follow links, so a link to a folder counts as a link and the folder behind it is not
        // emptied.
        if (KindAt(path) == 'd')
            QDir(path).removeRecursively();
        // Removes a link itself and leaves its target alone; with nothing there it just returns
        // false.
        QFile::remove(path);
        // The parent folder must exist before a test can write, link or rename something to the
        // settings path.
        QDir().mkpath(QFileInfo(path).path());
    }

    void pathIsWhereQSettingsKeepsIt()
    {
        QCOMPARE(RegistryFilePath(), QSettings(QStringLiteral("Morvane"), QStringLiteral("Quillow")).fileName());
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
        // A missing file has size 0 too, so this holds both when no file was created and when an
        // empty one was.
        QVERIFY2(QFileInfo(RegistryFilePath()).size() == 0, "reading must write nothing");
    }

    // Each row stores one raw value and names the field it ends up in. Flags take any nonzero
    // number as on, while choices and hours outside their range fall back to the default.
    void conversions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        // The stored number is a switch and not a count: 3 gives 7 days, 0 gives 5.
        QTest::newRow("Weekdays 3 -> 7 days") << "Weekdays" << QVariant(3) << "DayCount" << 7;
        QTest::newRow("Weekdays 0 -> 5 days") << "Weekdays" << QVariant(0) << "DayCount" << 5;
        // Stored as a choice and read as a flag: 2 turns the twelve hour clock off, 0 leaves it
        // on.
        QTest::newRow("AM/PM 2 -> 24 hour") << "AM/PM" << QVariant(2) << "TwelveHourClock" << 0;
        QTest::newRow("AM/PM 0 -> 12 hour") << "AM/PM" << QVariant(0) << "TwelveHourClock" << 1;
        QTest::newRow("UseNative 5 -> user") << "UseNative" << QVariant(5) << "Locale" << kLocaleUserDefault;
        QTest::newRow("ClearType 7 -> on") << "ClearType" << QVariant(7) << "ClearType" << 1;
        QTest::newRow("Color 0 -> off") << "Color" << QVariant(0) << "Color" << 0;
        QTest::newRow("LeftHand 2") << "LeftHand" << QVariant(2) << "LeftHand" << 2;
        // Too large and negative values both end at 0, portrait, whereas 2 in the row above is
        // kept as it is.
        QTest::newRow("LeftHand 9 -> portrait") << "LeftHand" << QVariant(9) << "LeftHand" << 0;
        QTest::newRow("LeftHand -1 -> portrait") << "LeftHand" << QVariant(-1) << "LeftHand" << 0;
        QTest::newRow("TextSize 3 -> medium") << "TextSize" << QVariant(3) << "TextSize" << 1;
        // Text in a numeric setting cannot be converted, so the default is used.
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
        // Text has to be stored as text; toInt() would turn "large" into 0 before the program ever
        // saw it.
        if (stored.typeId() == QMetaType::QString)
            RegWriteString(name, stored.toString());
        else
            RegWriteInt(name, stored.toInt());
        const AppSettings s = AppSettings::Load();
        // Lets a data row name its field. Flags become 0 or 1 here, so one integer column serves
        // them all.
        const QHash<QString, int> fields = {
            {"DayCount", s.DayCount}, {"TwelveHourClock", s.TwelveHourClock}, {"Locale", s.Locale},
            {"ClearType", s.ClearType}, {"Color", s.Color}, {"LeftHand", s.LeftHand},
            {"TextSize", s.TextSize}, {"Time1", s.Time1}, {"Time2", s.Time2},
            {"ShowDuration", s.ShowDuration}, {"Autoscale", s.Autoscale},
        };
        // The fallback is a number no row expects, so a misspelt field name fails instead of
        // matching 0 by chance.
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
        // QSettings would normally treat "AM/PM" as a key PM in a group AM; no group may appear in
        // the file.
        QVERIFY(raw.childGroups().isEmpty());
        RegWriteInt("Negative", -5);
        QCOMPARE(RegReadInt("Negative", 0), -5);
        RegWriteString("Text", "abc");
        // The value exists but is not a number, so the caller's default, 7, is returned.
        QCOMPARE(RegReadInt("Text", 7), 7);
    }

    void longTextsAreReadWhole()
    {
        // 255 and 256 sit on either side of a 256 character limit, and 4000 is far beyond it. The
        // stored text is two such paths and a comma: for 255 that is 2 * 255 + 1 = 511 characters.
        for (int n : {255, 256, 4000}) {
            const QString path = QStringLiteral("/very/long/path/%1/").arg(n).leftJustified(n, u'x');
            RegWriteString("UsedDatabases", path + "," + path);
            QCOMPARE(RegReadString("UsedDatabases"), path + "," + path);
        }
    }

    // Whatever is at the settings path, the program never blocks on it or
    // replaces what is not a regular file: a link to a regular file keeps
    // being a link and its target is rewritten; anything else is left alone
    // and the settings read as their defaults.
    void settingsFileKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("used");
        QTest::newRow("regular file") << "file" << true;
        QTest::newRow("link to a regular file") << "link-file" << true;
        QTest::newRow("link to a link to a file") << "link-link-file" << true;
        QTest::newRow("link to a zero device") << "link-zero" << false;
        QTest::newRow("zero device") << "zero" << false;
        QTest::newRow("pipe") << "fifo" << false;
        QTest::newRow("link to a pipe") << "link-fifo" << false;
        QTest::newRow("folder") << "dir" << false;
        QTest::newRow("dangling link") << "link-missing" << false;
    }
    void settingsFileKinds()
    {
        QFETCH(QString, kind);
        QFETCH(bool, used);
        QTemporaryDir own;
        const QString path = RegistryFilePath();
        const QString target = own.filePath("target");
        // Color=0 differs from the default, true, so reading the setting shows whether the file
        // was used.
        const QByteArray stored = "[General]\nColor=0\n";
        // The endings group the kinds: "file", "link-file" and "link-link-file" all get a regular
        // target. "link-missing" matches no branch, so its link dangles.
        if (kind.endsWith("file"))
            WriteRaw(target, stored);
        else if (kind.endsWith("zero"))
            QVERIFY(MakeCharDevice(target, 1, 5));
        else if (kind.endsWith("fifo"))
            QVERIFY(MakeFifo(target));
        else if (kind == "dir")
            QVERIFY(QDir().mkpath(path));
        // Tested before the general "link" case, which would match this name as well and make only
        // one link.
        if (kind == "link-link-file") {
            QVERIFY(QFile::link(target, own.filePath("middle")));
            QVERIFY(QFile::link(own.filePath("middle"), path));
        } else if (kind.startsWith("link")) {
            QVERIFY(QFile::link(target, path));
        } else if (kind != "dir") {
            // Moves the object itself to the settings path, so nothing is left at target for these
            // kinds.
            QVERIFY(QFile::rename(target, path));
        }
        // Noted before the program touches the path, to be compared once it has read and written.
        const char kindBefore = KindAt(path);
        const char targetBefore = KindAt(target);

        QCOMPARE(AppSettings::Load().Color, !used); // a device reads as zeros: Color would be 0
        RegWriteInt("TextSize", 2);
        // A write to an unusable path is dropped, so reading gives the default passed here, 1,
        // instead of 2.
        QCOMPARE(RegReadInt("TextSize", 1), used ? 2 : 1);
        // A problem is reported exactly when the file is not used, and its text has to name the
        // path.
        QCOMPARE(RegistryProblem().isEmpty(), used);
        if (!used)
            QVERIFY2(RegistryProblem().contains(path), qPrintable(RegistryProblem()));

        QCOMPARE(KindAt(path), kindBefore);
        QCOMPARE(KindAt(target), targetBefore);
        if (kind.startsWith("link") && used) {
            // The write went through the link, and the key that was there before survived next to
            // the new one.
            QVERIFY(ReadRaw(target).contains("TextSize=2"));
            QVERIFY(ReadRaw(target).contains("Color=0"));
        }
        // Removed while the target still exists; own deletes its folder at the end of the
        // function, and a link would then dangle.
        QFile::remove(path);
    }

    // QSettings reads an unquoted "a,b" as a list; the program wants the text.
    void handWrittenListsReadAsWritten_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two names") << QByteArray("UsedDatabases=a,b") << "a,b";
        // Spaces around "=" are dropped, but those inside the value and before its commas are
        // kept.
        QTest::newRow("spaces kept") << QByteArray("UsedDatabases = Physics, Term 2 ,x") << "Physics, Term 2 ,x";
        // Empty entries keep their commas, which a conversion to a list and back could easily
        // lose.
        QTest::newRow("empty entries") << QByteArray("UsedDatabases=,a,,") << ",a,,";
        QTest::newRow("quoted") << QByteArray("UsedDatabases=\"a,b\"") << "a,b";
        QTest::newRow("one name") << QByteArray("UsedDatabases=Default") << "Default";
    }
    void handWrittenListsReadAsWritten()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        // The same key in a second group carries another value, so a reader that ignores group
        // headers would return "wrong".
        WriteRaw(RegistryFilePath(), "[General]\nDefaultDB=x\n" + line + "\n[Other]\nUsedDatabases=wrong\n");
        QCOMPARE(ReadTextSetting(Setting::UsedDatabases), expected);
        QCOMPARE(AppSettings::Load().UsedDatabases, expected);
    }

    // A file full of keys the program does not know is read once, not once
    // per value; a change made by someone else is still seen.
    void strayKeysAreReadOnce()
    {
        // The two known keys come first, followed by 200000 unknown ones.
        QByteArray bytes = "[General]\nColor=0\nTextSize=2\n";
        // Room for all lines at once: the longest, with a six digit number, takes 18 bytes, below
        // the 24 reserved for each.
        bytes.reserve(200000 * 24);
        for (int i = 0; i < 200000; ++i)
            bytes += "Stray" + QByteArray::number(i) + "=value\n";
        WriteRaw(RegistryFilePath(), bytes);
        RegReadInt("Color", 1); // the first read after the file changed loads it
        // Taken after the first read, so any later increase means that the file was loaded again.
        const int loads = RegistryLoadCount();
        const AppSettings s = AppSettings::Load();
        QCOMPARE(s.Color, false);
        QCOMPARE(s.TextSize, 2);
        QCOMPARE(ReadTextSetting(Setting::DefaultDB), QString());
        // Loading all settings and reading one more, which is absent and gives empty text, must
        // not cost another load.
        QCOMPARE(RegistryLoadCount(), loads);

        QSettings other(RegistryFilePath(), QSettings::IniFormat);
        other.setValue("Color", 1);
        // Puts the change on disk now; without it the value could wait in memory and the next read
        // would find nothing new.
        other.sync();
        QCOMPARE(ReadFlag(Setting::Color), true);
        // Exactly one more: the change is noticed and the file is loaded a single time for it.
        QCOMPARE(RegistryLoadCount(), loads + 1);
    }

    void documentsFolder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected"); // "~" is the home folder
        QTest::newRow("unset") << "" << "~/Documents/Quillow";
        QTest::newRow("relative") << "relative/dir" << "~/relative/dir";
        // The path is cleaned as well: "a/.." cancels out and the trailing slash goes, leaving "b"
        // under the home folder.
        QTest::newRow("relative with dots") << "a/../b/" << "~/b";
        QTest::newRow("absolute") << "/srv/schedules" << "/srv/schedules";
    }
    void documentsFolder()
    {
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        // With the working folder moved elsewhere, a relative setting resolved against it would
        // give a different path from the one under home.
        QDir::setCurrent(elsewhere.path()); // not what a relative folder means
        // For the "unset" row nothing is written, so the setting is really absent and not stored
        // as empty text.
        if (!setting.isEmpty())
            WriteTextSetting(Setting::DocumentsFolder, setting);
        const QString folder = DocumentsFolder();
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave later tests in a folder that is about to be deleted.
        QDir::setCurrent(before);
        QCOMPARE(folder, expected.replace(u'~', QDir::homePath()));
    }

    void writesGoThroughAtOnce()
    {
        RegWriteInt("Color", 0);
        // Created after the write and reading the same file, so the value must have left the
        // helper without any explicit flush by the caller.
        QSettings other(RegistryFilePath(), QSettings::IniFormat);
        QCOMPARE(other.value("Color").toInt(), 0);
    }
};

// Runs on a QCoreApplication: these tests open no window and need no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
