// A documents folder with entries that are not schedule files: device and
// FIFO links, folders, huge, foreign, unopenable and oddly named files. The
// catalogue must build at once, list every real database untouched and name
// each entry it left out, with the reason.
#include "common/Seams.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/FileDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QByteArray kSchedule =
    "<?xml version=\"1.0\"?><schedule><course name=\"Physics\"/><lecture course=\"Physics\"/></schedule>";

QString SystemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// By the raw path: a name that is not UTF-8 must reach the file system as it is.
bool WriteFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

// The kinds of hostile entry, each made under the name `entry` in docs.
enum Kind {
    DeviceLink,  // a link to a zero device (a private node made here)
    FifoLink,    // a link to a FIFO with no writer
    Fifo,        // a FIFO itself
    Folder,      // a directory named *.xml
    Huge,        // a 300 MB sparse file
    Foreign,     // well-formed XML whose root is not "schedule"
    Malformed,   // not well-formed
    Empty,       // 0 bytes
    Dangling,    // a link to nothing
    Loop,        // a link to itself
    BadName,     // a schedule whose file name is not UTF-8
};

bool Make(Kind kind, const QByteArray &docs, const QByteArray &aside, const QByteArray &entry)
{
    const QByteArray path = docs + '/' + entry;
    switch (kind) {
    case DeviceLink:
        return ::mknod((aside + "/zero").constData(), S_IFCHR | 0666, makedev(1, 5)) == 0
               && ::symlink((aside + "/zero").constData(), path.constData()) == 0;
    case FifoLink:
        return ::mkfifo((aside + "/fifo").constData(), 0666) == 0
               && ::symlink((aside + "/fifo").constData(), path.constData()) == 0;
    case Fifo:
        return ::mkfifo(path.constData(), 0666) == 0;
    case Folder:
        return QDir().mkpath(QFile::decodeName(path)) && WriteFile(path + "/inner.xml", kSchedule);
    case Huge: {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        const bool ok = fd >= 0 && ::ftruncate(fd, off_t(300) << 20) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    }
    case Foreign:
        return WriteFile(path, "<?xml version=\"1.0\"?><notes><course name=\"x\"/></notes>");
    case Malformed:
        return WriteFile(path, "<schedule><course name=\"lost\"></schedule>");
    case Empty:
        return WriteFile(path, QByteArray());
    case Dangling:
        return ::symlink((aside + "/nothing").constData(), path.constData()) == 0;
    case Loop:
        return ::symlink(path.constData(), path.constData()) == 0;
    case BadName:
        return WriteFile(path, kSchedule);
    }
    return false;
}

// Removes a file whose name QTemporaryDir cannot spell, also when a check fails.
struct RawRemove {
    QByteArray path;
    ~RawRemove() { ::unlink(path.constData()); }
};

} // namespace

class TestHostileFolder : public QObject {
    Q_OBJECT
    std::optional<Seams::Messages> messages_;
private slots:
    void init() { messages_.emplace(); }
    void cleanup() { messages_.reset(); }

    void entriesAreSkippedAndNamed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("reason");
        const QString notRegular = LoadString(IDS_REASON_NOT_REGULAR);
        QTest::newRow("link to a zero device") << int(DeviceLink) << QByteArray("zero.xml") << notRegular;
        QTest::newRow("link to a FIFO") << int(FifoLink) << QByteArray("pipe.xml") << notRegular;
        QTest::newRow("FIFO") << int(Fifo) << QByteArray("fifo.xml") << notRegular;
        QTest::newRow("folder") << int(Folder) << QByteArray("x.xml") << notRegular;
        QTest::newRow("300 MB") << int(Huge) << QByteArray("huge.xml") << LoadString(IDS_REASON_TOO_LARGE);
        QTest::newRow("foreign root") << int(Foreign) << QByteArray("foreign.xml")
                                      << LoadString(IDS_REASON_NOT_SCHEDULE);
        QTest::newRow("not well-formed") << int(Malformed) << QByteArray("broken.xml")
                                         << LoadString(IDS_REASON_NOT_WELL_FORMED);
        QTest::newRow("empty") << int(Empty) << QByteArray("empty.xml") << LoadString(IDS_REASON_EMPTY_FILE);
        QTest::newRow("dangling link") << int(Dangling) << QByteArray("gone.xml") << SystemText(ENOENT);
        QTest::newRow("link loop") << int(Loop) << QByteArray("loop.xml") << SystemText(ELOOP);
        QTest::newRow("name not UTF-8") << int(BadName) << QByteArray("caf\xE9.xml")
                                        << LoadString(IDS_REASON_BAD_FILE_NAME);
    }
    void entriesAreSkippedAndNamed()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, entry);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString docs = dir.filePath(QStringLiteral("docs"));
        const QString aside = dir.filePath(QStringLiteral("aside"));
        QVERIFY(QDir().mkpath(docs) && QDir().mkpath(aside));
        QFile::remove(RegistryFilePath());
        RegWriteString(QStringLiteral("DocumentsFolder"), docs);
        // The user's default is one of the good files around the hostile one.
        RegWriteString(QStringLiteral("DefaultDB"), docs + QStringLiteral("/b.xml"));
        QVERIFY(WriteFile(QFile::encodeName(docs + QStringLiteral("/a.xml")), kSchedule));
        QVERIFY(Make(Kind(kind), QFile::encodeName(docs), QFile::encodeName(aside), entry));
        QVERIFY(WriteFile(QFile::encodeName(docs + QStringLiteral("/b.xml")), kSchedule));
        const QByteArray hostilePath = QFile::encodeName(docs) + '/' + entry;
        const RawRemove remove{kind == BadName ? hostilePath : QByteArray()};
        struct stat before {};
        const bool hadFile = ::lstat(hostilePath.constData(), &before) == 0;

        DatabaseCatalogue catalogue;
        catalogue.BuildCatalogue();

        QStringList names;
        for (const ScheduleDatabase *db : catalogue.Databases())
            names << db->GetDisplayName();
        names.sort();
        QCOMPARE(names, (QStringList{"a", "b"}));
        QCOMPARE(catalogue.DefaultDatabase()->GetDisplayName(), QStringLiteral("b"));
        for (const ScheduleDatabase *db : catalogue.Databases())
            QCOMPARE(db->courses.size(), size_t(1));
        QCOMPARE(ReadAll(docs + QStringLiteral("/a.xml")), kSchedule);

        const auto &skipped = catalogue.Skipped();
        QCOMPARE(skipped.size(), size_t(1));
        QCOMPARE(QFile::encodeName(skipped[0].what).endsWith(entry), kind != BadName);
        QCOMPARE(skipped[0].why, reason);
        catalogue.ReportSkipped();
        const auto shown = messages_->Take();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains(skipped[0].what) && shown[0].text.contains(reason));

        // Left as it was.
        struct stat after {};
        QCOMPARE(::lstat(hostilePath.constData(), &after) == 0, hadFile);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(after.st_size, before.st_size);
    }

    void everythingAtOnce()
    {
        QTemporaryDir dir;
        const QString docs = dir.filePath(QStringLiteral("docs"));
        const QString aside = dir.filePath(QStringLiteral("aside"));
        QVERIFY(QDir().mkpath(docs) && QDir().mkpath(aside));
        QFile::remove(RegistryFilePath());
        RegWriteString(QStringLiteral("DocumentsFolder"), docs);
        const QByteArray d = QFile::encodeName(docs), a = QFile::encodeName(aside);
        int made = 0;
        for (int kind = DeviceLink; kind <= BadName; ++kind)
            made += Make(Kind(kind), d, a, "hostile" + QByteArray::number(kind) + (kind == BadName ? "\xFF" : "")
                                               + ".xml");
        const RawRemove remove{d + "/hostile" + QByteArray::number(int(BadName)) + "\xFF.xml"};
        QCOMPARE(made, BadName + 1);
        QVERIFY(WriteFile(d + "/good.xml", kSchedule));

        DatabaseCatalogue catalogue;
        catalogue.BuildCatalogue();
        QCOMPARE(catalogue.Databases().size(), size_t(1));
        QCOMPARE(catalogue.Databases()[0]->GetDisplayName(), QStringLiteral("good"));
        QCOMPARE(catalogue.Skipped().size(), size_t(BadName + 1));
        catalogue.ReportSkipped();
        QCOMPARE(messages_->Take().size(), 1); // one message for all of them
    }

    void foreignFileIsNeverWritten()
    {
        QTemporaryDir dir;
        QFile::remove(RegistryFilePath());
        RegWriteString(QStringLiteral("DocumentsFolder"), dir.path());
        const QByteArray foreign = "<?xml version=\"1.0\"?><notes><item>mine</item></notes>";
        QVERIFY(WriteFile(QFile::encodeName(dir.filePath(QStringLiteral("foreign.xml"))), foreign));
        RegWriteString(QStringLiteral("DefaultDB"), dir.filePath(QStringLiteral("foreign.xml")));

        FileDatabase db(QStringLiteral("foreign.xml"));
        QVERIFY(Failed(db.Load()));
        QVERIFY(Failed(db.Save())); // a file it did not load is not its to replace
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("foreign.xml"))), foreign);
        messages_->Take();

        // The catalogue makes a local "Default" elsewhere rather than take it.
        DatabaseCatalogue catalogue;
        catalogue.BuildCatalogue();
        QVERIFY(catalogue.Databases().empty() || catalogue.Databases()[0]->GetStoreKindName() != "File");
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("foreign.xml"))), foreign);
    }
};

QTEST_GUILESS_MAIN(TestHostileFolder)
#include "tst_hostile_folder.moc"
