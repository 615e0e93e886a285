// Saves and opens that fail: full disks, read-only folders, locked stores,
// renames that cannot be written, record ids past 32 bits. Every failure must
// leave the stored copy as it was, keep the change in memory and say once,
// with the database's name and the system's or SQLite's own reason.
#include "common/Seams.h"
#include "common/Tmpfs.h"

#include "platform/MessageBox.h"
#include "platform/ObjectStore.h"
#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/DeviceDatabase.h"
#include "storage/FileDatabase.h"
#include "storage/FileIO.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sqlite3.h>

namespace {

// The course is added in memory only and reaches the disk with the next Save(). The notes are
// padding that controls the size of the saved data: the default of 1200 characters alone takes a
// file past the 1000 bytes that the full-disk test expects.
void AddCourse(ScheduleDatabase &db, const QString &name, int notes = 1200)
{
    auto *c = new Course(&db);
    c->name = name;
    c->notes = QString(notes, u'n');
    db.courses.push_back(c);
}

// A file that cannot be opened reads as empty, so comparing with earlier non-empty content also
// catches a file that has vanished.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Expected reasons are built from the same errno text as the system's own, so the checks do not
// depend on the wording or language of the machine.
QString SystemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The one message shown since the last call; fails the test otherwise.
QString OneMessage()
{
    // Any other count yields a text such as "2 messages", which matches none of the expected texts
    // and shows the count where the caller prints it.
    const auto shown = MessageSeam::Take();
    return shown.size() == 1 ? shown[0].text : QStringLiteral("%1 messages").arg(shown.size());
}

} // namespace

class TestFailures : public QObject {
    Q_OBJECT
    std::optional<Seams::Messages> messages_;
private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString disk_; // a folder for a scratch tmpfs

private slots:
    void init()
    {
        messages_.emplace();
        dir_ = std::make_unique<QTemporaryDir>();
        disk_ = dir_->filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk_));
        // Clears values such as DefaultDB that an earlier test wrote, then points the documents
        // folder at disk_. A FileDatabase named "term" is thus stored as disk_/term.xml.
        QFile::remove(RegistryFilePath());
        RegWriteString(QStringLiteral("DocumentsFolder"), disk_);
    }
    void cleanup()
    {
        // Test locals are already destroyed at this point, so no mount object for disk_ remains
        // when its parent folder is removed.
        messages_.reset();
        dir_.reset();
    }

    void fullDiskLeavesTheFileAndSaysWhy()
    {
        TmpfsMount mount(disk_, 256 * 1024);
        QVERIFY(mount.IsMounted());
        FileDatabase db(QStringLiteral("term"));
        AddCourse(db, QStringLiteral("Physics"));
        QCOMPARE(db.Save(), S_OK);
        const QByteArray before = ReadAll(db.key);
        QVERIFY(before.size() > 1000 && before.size() < 16000); // small: Qt's buffered path
        // Filled only after the first save, so there is a good stored copy for the failing save to
        // endanger.
        QVERIFY(mount.Fill());

        AddCourse(db, QStringLiteral("Chemistry"));
        QVERIFY(Failed(db.Save()));
        QCOMPARE(ReadAll(db.key), before);
        // Just the filler and the old file may be there: a failed save must not leave a partial or
        // temporary file behind.
        QCOMPARE(QDir(disk_).entryList(QDir::Files), (QStringList{"filler", "term.xml"}));
        const QString text = OneMessage();
        // The message has to open with the general save error, name the database and end up giving
        // the system's reason for a full disk.
        QVERIFY2(text.startsWith(LoadString(IDS_ERR_SAVE)) && text.contains(u"term")
                     && text.contains(SystemText(ENOSPC)),
                 qPrintable(text));
        QCOMPARE(db.courses.size(), size_t(2)); // still in memory, on screen

        mount.Empty(); // room again: the same change saves
        QCOMPARE(db.Save(), S_OK);
        // Read back through a second object, so the count comes from the file and not from the
        // memory of `db`.
        FileDatabase back(db.key);
        QCOMPARE(back.Load(), S_OK);
        QCOMPARE(back.courses.size(), size_t(2));
    }

    void shortWriteFails()
    {
        FailDevice device(100);
        QVERIFY(device.open(QIODevice::WriteOnly));
        QString error;
        // Asks a device constructed with 100 to take 1000 bytes. WriteAll must return false and
        // hand on the device's error text instead of accepting a partial write.
        QVERIFY(!WriteAll(device, QByteArray(1000, 'x'), &error));
        QCOMPARE(error, QStringLiteral("No space left on device"));
        QVERIFY(WriteAll(device, QByteArray(), &error)); // nothing to write, nothing fails
    }

    void fullDiskStoreKeepsTheRecord()
    {
        TmpfsMount mount(disk_, 4 * 1024 * 1024);
        QVERIFY(mount.IsMounted());
        const QString path = disk_ + QStringLiteral("/store.sqlite");
        QVERIFY(ObjectStore::Create(path));
        std::shared_ptr<ObjectStore> store = ObjectStore::Open(path);
        QVERIFY(store);
        DeviceDatabase db(store);
        db.key = QStringLiteral("Alpha");
        AddCourse(db, QStringLiteral("Physics"));
        QCOMPARE(db.Save(), S_OK);
        QVERIFY(mount.Fill());

        // 50 courses with 4000 characters of notes each come to 200,000 characters, far more than
        // the small record already stored, so the save has to find new space.
        for (int i = 0; i < 50; ++i)
            AddCourse(db, QString::number(i), 4000);
        QVERIFY(Failed(db.Save()));
        const QString text = OneMessage();
        // "disk is full" is part of SQLite's own error text, so this shows that the library's
        // reason reaches the user.
        QVERIFY2(text.contains(u"Alpha") && text.contains(QStringLiteral("disk is full")), qPrintable(text));
        QCOMPARE(db.courses.size(), size_t(51));

        mount.Empty();
        store.reset();
        // Opens the store afresh, so the record is checked as it stands on disk. It must hold the
        // one course of the first save, although memory has 51: the failed save is undone as a
        // whole.
        std::shared_ptr<ObjectStore> again = ObjectStore::Open(path);
        QVERIFY(again);
        DeviceDatabase back(again);
        QCOMPARE(back.Load(), S_OK);
        QCOMPARE(back.courses.size(), size_t(1));
    }

    void lockedStoreFailsAtOnce()
    {
        const QString path = dir_->filePath(QStringLiteral("store.sqlite"));
        QVERIFY(ObjectStore::Create(path));
        std::shared_ptr<ObjectStore> store = ObjectStore::Open(path);
        DeviceDatabase db(store);
        db.key = QStringLiteral("Alpha");
        // Stores the record first, so the later failure concerns a change to an existing record.
        QCOMPARE(db.Save(), S_OK);

        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        // EXCLUSIVE takes the lock immediately, whereas a plain BEGIN would wait for the first
        // read or write and leave the store free.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        AddCourse(db, QStringLiteral("Physics"));
        QElapsedTimer waited;
        waited.start();
        QVERIFY(Failed(db.Save()));
        // A moment, not seconds: the window must not freeze on another's lock.
        QVERIFY2(waited.elapsed() < 2000, qPrintable(QString::number(waited.elapsed())));
        const QString text = OneMessage();
        QVERIFY2(text.contains(u"Alpha") && text.contains(QStringLiteral("locked")), qPrintable(text));
        // Nothing was written in this transaction; ending it just releases the lock so that the
        // same change can be saved below.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(db.Save(), S_OK); // the lock is gone: the change is stored
    }

    void readOnlyFolderOpensReadOnly()
    {
        TmpfsMount mount(disk_, 1024 * 1024);
        QVERIFY(mount.IsMounted());
        const QString path = disk_ + QStringLiteral("/store.sqlite");
        QVERIFY(ObjectStore::Create(path));
        {
            // The inner scope ends the use of the store before the mount is switched, because a
            // file system cannot be made read-only while a file on it is open for writing.
            std::shared_ptr<ObjectStore> store = ObjectStore::Open(path);
            DeviceDatabase db(store);
            db.key = QStringLiteral("Alpha");
            AddCourse(db, QStringLiteral("Physics"));
            QCOMPARE(db.Save(), S_OK);
        }
        QVERIFY(mount.MakeReadOnly());
        const QByteArray before = ReadAll(path);

        int code = -1;
        QString error;
        // Opening must succeed without write access, with ReadOnly() telling the caller. The
        // stored databases can then still be loaded and shown.
        std::shared_ptr<ObjectStore> store = ObjectStore::Open(path, &code, &error);
        QVERIFY2(store, qPrintable(error));
        QVERIFY(store->ReadOnly());
        DeviceDatabase db(store);
        QCOMPARE(db.Load(), S_OK);
        QCOMPARE(db.key, QStringLiteral("Alpha"));
        QCOMPARE(db.courses.size(), size_t(1));

        AddCourse(db, QStringLiteral("Chemistry"));
        QVERIFY(Failed(db.Save()));
        // The reason here comes from the program's string table and not from SQLite.
        QVERIFY(OneMessage().contains(LoadString(IDS_REASON_STORE_READ_ONLY)));
        QCOMPARE(ReadAll(path), before);
    }

    void failedRenameChangesNothing()
    {
        FileDatabase *db = nullptr;
        DatabaseCatalogue catalogue;
        {
            // A separate object writes the file and is gone before the catalogue is built, so the
            // catalogue has to load the database from disk.
            FileDatabase seed(QStringLiteral("term"));
            AddCourse(seed, QStringLiteral("Physics"));
            QCOMPARE(seed.Save(), S_OK);
        }
        RegWriteString(QStringLiteral("DefaultDB"), disk_ + QStringLiteral("/term.xml"));
        catalogue.BuildCatalogue();
        QCOMPARE(catalogue.Databases().size(), size_t(1));
        // The cast gives null for any other store kind, so this also confirms that the catalogue
        // found the file and did not make a local database.
        db = dynamic_cast<FileDatabase *>(catalogue.Databases()[0]);
        QVERIFY(db);
        QCOMPARE(catalogue.DefaultDatabase(), db);
        const QString oldKey = db->key;
        const QByteArray before = ReadAll(oldKey);

        // A regular file where the new folder would be: nothing can be written there.
        QFile blocker(dir_->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The path runs through a regular file as if it were a folder, which the system refuses
        // with ENOTDIR. Key, registry default and old file must all still agree afterwards; a key
        // changed too early would send later saves to a place that cannot be written.
        QVERIFY(Failed(db->Rename(blocker.fileName() + QStringLiteral("/term"))));
        QCOMPARE(db->key, oldKey);
        QCOMPARE(RegReadString(QStringLiteral("DefaultDB")), oldKey);
        QCOMPARE(ReadAll(oldKey), before);
        QVERIFY(OneMessage().contains(SystemText(ENOTDIR)));

        // Later saves still land in the database's file.
        AddCourse(*db, QStringLiteral("Chemistry"));
        QCOMPARE(db->Save(), S_OK);
        QVERIFY(ReadAll(oldKey) != before);

        // A rename that works moves the data and the default, leaving one file.
        QCOMPARE(db->Rename(QStringLiteral("autumn")), S_OK);
        QCOMPARE(db->key, disk_ + QStringLiteral("/autumn.xml"));
        QCOMPARE(RegReadString(QStringLiteral("DefaultDB")), db->key);
        QCOMPARE(QDir(disk_).entryList(QDir::Files), QStringList{"autumn.xml"});
    }

    void createNeverRemovesWhatItDidNotMake()
    {
        const QString path = dir_->filePath(QStringLiteral("store.sqlite"));
        // Someone else's file stays as it is.
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("another program's data");
        }
        QString error;
        // Create must refuse a path that already holds data, report EEXIST and leave no extra file
        // beside it.
        QVERIFY(!ObjectStore::Create(path, &error));
        QCOMPARE(error, SystemText(EEXIST));
        QCOMPARE(ReadAll(path), QByteArray("another program's data"));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"store.sqlite"});

        // A 0-byte store, left by a creation cut short, holds nothing: made afresh.
        QVERIFY(QFile::resize(path, 0));
        int code = 0;
        // Open treats an empty file as NotFound, the same as no store, so a caller can go on to
        // Create, which accepts a 0-byte file.
        QVERIFY(!ObjectStore::Open(path, &code, &error));
        QCOMPARE(code, int(ObjectStore::NotFound));
        QVERIFY(ObjectStore::Create(path, &error));
        QVERIFY(ObjectStore::Open(path));
    }

    void createOnAFullDiskSaysWhyAndLeavesNothing()
    {
        TmpfsMount mount(disk_, 256 * 1024);
        QVERIFY(mount.IsMounted());
        QVERIFY(mount.Fill());
        const QString path = disk_ + QStringLiteral("/store.sqlite");
        QString error;
        QVERIFY(!ObjectStore::Create(path, &error));
        // Either wording is accepted, because the lack of space may be reported by SQLite or
        // directly by the system.
        QVERIFY2(error.contains(QStringLiteral("full")) || error == SystemText(ENOSPC), qPrintable(error));
        // A half-made store would block or confuse the next attempt, so only the filler may
        // remain.
        QCOMPARE(QDir(disk_).entryList(QDir::Files), QStringList{"filler"});
    }

    void destroyThatFailsSaysWhy()
    {
        TmpfsMount mount(disk_, 1024 * 1024);
        QVERIFY(mount.IsMounted());
        const QString path = disk_ + QStringLiteral("/store.sqlite");
        QVERIFY(ObjectStore::Create(path));
        QVERIFY(mount.MakeReadOnly());
        QString error;
        QVERIFY(!ObjectStore::Destroy(path, &error));
        // The reason must be that of the read-only file system, and the store must still exist.
        QCOMPARE(error, SystemText(EROFS));
        QVERIFY(QFile::exists(path));
    }

    void recordIdsPast32BitsStayApart()
    {
        const QString path = dir_->filePath(QStringLiteral("store.sqlite"));
        QVERIFY(ObjectStore::Create(path));
        {
            // Ids as another program may leave them: 1 and 2^32 + 1.
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
            const char *sql =
                "INSERT INTO records(id) VALUES(1), (4294967297);"
                "INSERT INTO properties VALUES(1, 0, 65539, 0), (1, 1, 131103, 'Alpha'), (1, 2, 196639, '');"
                "INSERT INTO properties VALUES(4294967297, 0, 65539, 0), (4294967297, 1, 131103, 'Beta'),"
                " (4294967297, 2, 196639, '');";
            QCOMPARE(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            // The raw connection is closed before the store is opened, so the two never compete
            // for the file.
            sqlite3_close(raw);
        }
        std::shared_ptr<ObjectStore> store = ObjectStore::Open(path);
        DatabaseCatalogue catalogue(store);
        catalogue.BuildCatalogue();
        ScheduleDatabase *beta = catalogue.FindDatabase(QStringLiteral("Beta"));
        QVERIFY(beta);
        // Cut to 32 bits, 4294967297 becomes 1, which is Alpha's id. If the id were narrowed
        // anywhere between loading and saving, this course would land in Alpha's record.
        AddCourse(*beta, QStringLiteral("Physics"));
        QCOMPARE(beta->Save(), S_OK);

        // Both records are loaded by explicit id, bypassing the catalogue: Alpha must have stayed
        // without courses and Beta must have gained one.
        DeviceDatabase alpha(store, 1);
        QCOMPARE(alpha.Load(), S_OK);
        QCOMPARE(alpha.key, QStringLiteral("Alpha"));
        QVERIFY(alpha.courses.empty());
        DeviceDatabase back(store, 4294967297LL);
        QCOMPARE(back.Load(), S_OK);
        QCOMPARE(back.key, QStringLiteral("Beta"));
        QCOMPARE(back.courses.size(), size_t(1));
        // Still two records, so the save updated Beta in place and did not add a third.
        QCOMPARE(store->RecordCount(), 2);
    }

    // Both %s and %d take the next argument as text, in order; the letter makes no difference to
    // the result.
    void formatText_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in order") << "%s has %d" << QStringList{"a", "2"} << "a has 2";
        QTest::newRow("missing args stay") << "%d,%d,%d" << QStringList{"1"} << "1,%d,%d";
        QTest::newRow("extra args dropped") << "only %s" << QStringList{"x", "y"} << "only x";
        // Scanning goes on after the inserted text, so the second argument fills the second
        // placeholder. Rescanning would put "b" into the inserted "%s" and give "b and %s".
        QTest::newRow("inserted text not rescanned") << "%s and %s" << QStringList{"%s", "b"} << "%s and b";
        // A percent sign followed by anything but s or d is plain text and uses up no argument, so
        // "ok" is still there for the %s.
        QTest::newRow("other percents kept") << "100% %x %s" << QStringList{"ok"} << "100% %x ok";
    }
    void formatText()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, args);
        QTEST(FormatText(format, args), "expected");
    }
};

// Nothing here opens a window, so a core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestFailures)
#include "tst_failures.moc"
