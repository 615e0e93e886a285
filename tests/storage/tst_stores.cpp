/*
 * Exercises the file, device-record and memory stores of a schedule database by saving, loading,
 * renaming and deleting, including the ways these must fail. A typical test fills one database
 * object, saves it, then loads the result into a second object and compares the two, so that
 * nothing passes merely because it was still in memory. The file tests work in a documents folder
 * named by a registry setting, the device tests in an object store on a scratch SQLite file, and
 * both are set up anew before each test. The failure tests also look at what is left behind: old
 * bytes, keys and stray files.
 */
#include "common/Seams.h"
#include "common/Tmpfs.h"
#include "platform/Registry.h"
#include "platform/ObjectStore.h"
#include "storage/DeviceDatabase.h"
#include "storage/DocumentsFolder.h"
#include "storage/FileDatabase.h"
#include "storage/MemoryDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Props = ObjectStore::Properties;

// Appends one course, the given number of lectures and one task, so a second call makes the
// database larger instead of replacing its contents. The notes contain "&" and "<more>" to make a
// save escape markup. Lecture 13, for example, gets weekday 13 % 7 = 6 and start 3600 * (8 + 3) =
// 39600, and ends at 45000. The latest start is 17:00, so no lecture runs past midnight.
void Fill(ScheduleDatabase &db, const QString &tag, int lectures = 2)
{
    auto *c = new Course(&db);
    c->name = tag;
    c->notes = QStringLiteral("notes & <more> of ") + tag;
    db.courses.push_back(c);
    for (int i = 0; i < lectures; ++i) {
        auto *l = new Lecture(&db);
        l->course = tag;
        l->weekday = i % 7;
        l->start = 3600 * (8 + i % 10);
        l->end = l->start + 5400;
        db.lectures.push_back(l);
    }
    auto *t = new Task(&db);
    t->course = tag;
    t->subject = QStringLiteral("Essay");
    t->dueDate = ParseDateTime(u"2024,6,1,12,0,0");
    db.tasks.push_back(t);
}

// A file that can't be opened gives an empty array, the same as an empty file. The "missing" row
// of fileLoadFailures() relies on this when it compares with its empty content.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held. The folder must exist already, so callers either save a database
// first or call mkpath(). Leaving the function closes the file, which flushes the bytes before
// anyone reads them.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name with _data
// supplies rows. init() and cleanup() run around each row, so rows share no files.
class TestStores : public QObject {
    Q_OBJECT
private:
    // Both directories outlive cleanup() and are removed when the next init() replaces them or the
    // object is destroyed. The store's file lies in other_, so store_ is let go first.
    std::unique_ptr<QTemporaryDir> docs_;
    std::unique_ptr<QTemporaryDir> other_;
    std::shared_ptr<ObjectStore> store_;
    std::optional<Seams::Messages> messages_;

    // Asks for the folder on each call, so it follows the current setting. Without a name it gives
    // the folder itself.
    QString Docs(const QString &name = QString()) const
    {
        return name.isEmpty() ? DocumentsFolder() : DocumentsFolder() + u'/' + name;
    }

private slots:
    void init()
    {
        messages_.emplace();
        docs_ = std::make_unique<QTemporaryDir>();
        other_ = std::make_unique<QTemporaryDir>();
        // The documents folder is made on the first save, so name one not there yet.
        RegWriteString(QStringLiteral("DocumentsFolder"), docs_->filePath(QStringLiteral("Quillow")));
        const QString storePath = other_->filePath(QStringLiteral("store.sqlite"));
        QVERIFY(ObjectStore::Create(storePath));
        store_ = ObjectStore::Open(storePath);
        QVERIFY(store_);
    }
    void cleanup()
    {
        store_.reset();
        messages_.reset();
    }

    void documentsFolderDefault()
    {
        // An empty setting counts as none. It needs no restoring, since init() writes the setting
        // again before the next test.
        RegWriteString(QStringLiteral("DocumentsFolder"), QString());
        QCOMPARE(DocumentsFolder(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Quillow"));
    }

    // The suffix is added only when the last path component has no dot: "a.b" stays as it is,
    // while "/srv/dir.d/x" gains ".xml" because its dot belongs to a folder. Relative keys are
    // placed under the documents folder.
    void savePath_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "~" stands for the documents folder
        QTest::newRow("bare name") << "Physics" << "~/Physics.xml";
        QTest::newRow("bare name with dot") << "a.b" << "~/a.b";
        QTest::newRow("already .xml") << "Physics.xml" << "~/Physics.xml";
        QTest::newRow("absolute, no dot") << "/srv/x" << "/srv/x.xml";
        QTest::newRow("absolute with dot") << "/srv/a.b" << "/srv/a.b";
        QTest::newRow("dot only in a folder") << "/srv/dir.d/x" << "/srv/dir.d/x.xml";
        QTest::newRow("relative with folder") << "sub/x" << "~/sub/x.xml";
    }
    void savePath()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Expanded here and not in the data function, because init() picks a new folder for each
        // row, after the rows have been made.
        expected.replace(u'~', DocumentsFolder());
        QCOMPARE(FileDatabase::SavePath(key), expected);
        // Loading normalises without the suffix.
        QCOMPARE(FileDatabase::NormalisedPath(key), QDir::isAbsolutePath(key) ? key : Docs(key));
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in documents") << "~/Physics.xml" << "Physics";
        // The suffix is matched by exact case, so ".XML" stays in the name.
        QTest::newRow("suffix case differs") << "~/Physics.XML" << "Physics.XML";
        QTest::newRow("other suffix") << "~/a.b" << "a.b";
        QTest::newRow("elsewhere") << "/srv/x.xml" << "/srv/x";
        // This path begins with the same characters as the documents folder but lies in a sibling
        // whose name has an extra "X". The folder must be matched up to a separator; here only the
        // suffix goes.
        QTest::newRow("folder name is a prefix only") << "~X/y.xml" << "~X/y";
    }
    void displayName()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        key.replace(u'~', DocumentsFolder());
        expected.replace(u'~', DocumentsFolder());
        FileDatabase db(key);
        QCOMPARE(db.GetDisplayName(), expected);
    }

    void fileSaveAndReload()
    {
        FileDatabase db(QStringLiteral("Physics"));
        Fill(db, "Physics");
        QCOMPARE(db.Save(), S_OK);
        // Saving turns the bare key into the full path, while the display name stays short.
        QCOMPARE(db.key, Docs("Physics.xml"));
        QCOMPARE(db.GetDisplayName(), QStringLiteral("Physics"));
        const QByteArray bytes = ReadAll(db.key);
        QVERIFY(bytes.startsWith("\xff\xfe")); // UTF-16LE with its byte-order mark

        // The suffix is spelled out because loading, unlike saving, doesn't add one.
        FileDatabase back(QStringLiteral("Physics.xml"));
        QCOMPARE(back.Load(), S_OK);
        QCOMPARE(back.key, Docs("Physics.xml"));
        QCOMPARE(back.courses.size(), size_t(1));
        QCOMPARE(back.lectures.size(), size_t(2));
        QCOMPARE(back.courses[0]->notes, db.courses[0]->notes);
    }

    // Files loaded one after the other into one buffer: each load sees its
    // own file only, after a larger one, a failed one and while the buffer
    // is shared with a copy that must stay as it was.
    void filesLoadedIntoOneBuffer()
    {
        FileDatabase large(QStringLiteral("Large"));
        Fill(large, "Large", 200);
        FileDatabase small(QStringLiteral("Small"));
        Fill(small, "Small", 1);
        QCOMPARE(large.Save(), S_OK);
        QCOMPARE(small.Save(), S_OK);
        // Written after the saves because the first of them creates the folder. The course element
        // is never closed, so parsing fails.
        WriteAll(Docs("bad.xml"), "<schedule><course name='x'></schedule>");
        QByteArray buffer;
        QString why;
        FileDatabase first(QStringLiteral("Large.xml"));
        QCOMPARE(first.LoadStore(&why, &buffer), S_OK);
        QCOMPARE(first.lectures.size(), size_t(200));
        // This copy shares its data with buffer, while the next line makes a separate one from the
        // raw bytes. Were the next load to write into the shared data, copy would change and
        // copied would not.
        const QByteArray copy = buffer;
        const QByteArray copied = QByteArray(copy.constData(), copy.size());
        FileDatabase second(QStringLiteral("Small.xml"));
        QCOMPARE(second.LoadStore(&why, &buffer), S_OK);
        QCOMPARE(second.lectures.size(), size_t(1));
        QCOMPARE(second.courses[0]->name, QStringLiteral("Small"));
        QCOMPARE(copy, copied);
        FileDatabase bad(QStringLiteral("bad.xml"));
        QCOMPARE(bad.LoadStore(&why, &buffer), E_FAIL);
        FileDatabase third(QStringLiteral("Small.xml"));
        QCOMPARE(third.LoadStore(&why, &buffer), S_OK);
        QCOMPARE(third.lectures.size(), size_t(1));
        QCOMPARE(third.tasks.size(), size_t(1));
    }

    void fileLoadFailures_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not well-formed") << QByteArray("<schedule><course name='x'></schedule>");
    }
    void fileLoadFailures()
    {
        QFETCH(QByteArray, content);
        // Nothing has been saved yet, so the folder has to be made by hand.
        QDir().mkpath(Docs());
        if (!content.isEmpty())
            WriteAll(Docs("bad.xml"), content);
        FileDatabase db(QStringLiteral("bad.xml"));
        QCOMPARE(db.Load(), E_FAIL);
        // A failed load is reported by its result alone, with no message, and leaves the file as
        // it was.
        QVERIFY(messages_->Take().isEmpty());
        QCOMPARE(ReadAll(Docs("bad.xml")), content);
    }

    void renameLeavesOneFile()
    {
        FileDatabase db(QStringLiteral("Physics"));
        Fill(db, "Physics");
        QCOMPARE(db.Save(), S_OK);
        QCOMPARE(db.Rename(QStringLiteral("Chemistry")), S_OK);
        QCOMPARE(db.key, Docs("Chemistry.xml"));
        // The old name must be gone as well; a rename that only wrote a second file would list
        // two.
        QCOMPARE(QDir(Docs()).entryList(QDir::Files), QStringList{QStringLiteral("Chemistry.xml")});
        FileDatabase back(QStringLiteral("Chemistry.xml"));
        QCOMPARE(back.Load(), S_OK);
        QCOMPARE(back.courses.size(), size_t(1));
        QCOMPARE(back.tasks.size(), size_t(1));
        QCOMPARE(back.lectures.size(), size_t(2));
    }

    void neverWritesOverAForeignFile()
    {
        // A file that failed to load (or that no database holds) must survive
        // a database saved or renamed onto its path.
        QDir().mkpath(Docs());
        const QByteArray foreign("<not well-formed");
        WriteAll(Docs("term.xml"), foreign);
        FileDatabase fresh(QStringLiteral("term"));
        Fill(fresh, "x");
        // The bare key "term" resolves to term.xml, which this database neither loaded nor wrote,
        // so the save is refused.
        QVERIFY(Failed(fresh.Save()));

        FileDatabase other(QStringLiteral("other"));
        Fill(other, "y");
        QCOMPARE(other.Save(), S_OK);
        QVERIFY(Failed(other.Rename(QStringLiteral("term"))));
        // A refused rename leaves the database on its old key, with its old file in place.
        QCOMPARE(other.key, Docs("other.xml"));
        QCOMPARE(ReadAll(Docs("term.xml")), foreign);
        QVERIFY(QFileInfo::exists(Docs("other.xml")));

        // Its own file it rewrites freely.
        QCOMPARE(other.Save(), S_OK);
        QCOMPARE(other.Rename(QStringLiteral("other")), S_OK);
    }

    void failedSaveKeepsOldFile_data()
    {
        QTest::addColumn<bool>("readOnlyFolder"); // else: the disk fills up
        QTest::newRow("read-only folder") << true;
        QTest::newRow("disk full") << false;
    }
    void failedSaveKeepsOldFile()
    {
        QFETCH(bool, readOnlyFolder);
        // A tmpfs of the test's own on the documents folder, made read-only
        // below: the folder refuses root too. Without the right to mount, the
        // folder's permissions do the same for anyone but root.
        std::optional<TmpfsMount> mount;
        // Mounted before the first save, so that Physics.xml lies on the mount. Mounting later
        // would hide it.
        if (readOnlyFolder) {
            mount.emplace(Docs(), 1 << 20);
            // Permission bits don't hold root back, so without the mount the test can't go on as
            // root.
            if (!mount->IsMounted())
                QVERIFY2(geteuid() != 0, "root needs a tmpfs for a folder it cannot write");
        }
        FileDatabase db(QStringLiteral("Physics"));
        Fill(db, "Physics");
        QCOMPARE(db.Save(), S_OK);
        const QByteArray before = ReadAll(db.key);
        // Adds 200 lectures, so the new document far exceeds the old size plus the 100 bytes
        // allowed below.
        Fill(db, "More", 200); // a much larger document than before

        QFile::Permissions perms = QFile::permissions(Docs());
        rlimit oldLimit{};
        if (readOnlyFolder) {
            if (mount->IsMounted())
                QVERIFY(mount->MakeReadOnly());
            else
                QFile::setPermissions(Docs(), QFile::ReadOwner | QFile::ExeOwner);
        } else {
            // Writes past this size fail as on a full disk.
            std::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, a write past the limit returns an error; the signal's default
            // action would end the process. Only the soft limit is lowered, which lets it be
            // raised again without privileges.
            getrlimit(RLIMIT_FSIZE, &oldLimit);
            rlimit small = oldLimit;
            small.rlim_cur = rlim_t(before.size() + 100);
            setrlimit(RLIMIT_FSIZE, &small);
        }
        // The result is kept and checked only after the limit or permissions are restored. A
        // failing check returns at once and would leave them in force for later tests.
        const HRESULT hr = db.Save();
        if (!readOnlyFolder)
            setrlimit(RLIMIT_FSIZE, &oldLimit);
        else if (!mount->IsMounted())
            QFile::setPermissions(Docs(), perms);
        QVERIFY(Failed(hr));
        QCOMPARE(ReadAll(db.key), before);
        // Hidden files are listed too, so that a leftover partial file shows up even if its name
        // starts with a dot.
        QCOMPARE(QDir(Docs()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Physics.xml")});
    }

    void deleteStoreRemovesFile()
    {
        FileDatabase db(QStringLiteral("gone"));
        // An empty database can be saved too. Deleting its file works once; the second attempt
        // finds nothing and fails.
        QCOMPARE(db.Save(), S_OK);
        QCOMPARE(db.DeleteStore(), S_OK);
        QVERIFY(!QFileInfo::exists(Docs("gone.xml")));
        QCOMPARE(db.DeleteStore(), E_FAIL);
        // Braces are needed: with parentheses this line would declare a function. A database
        // without a key has no path to save to and is refused.
        FileDatabase nameless{QString()};
        QCOMPARE(nameless.Save(), E_INVALIDARG);
    }

    void deviceSkipsRecordsOfAnotherShape()
    {
        // The first record lacks a property and the second has its properties in another order.
        // Both come before the matching one, so a load has to pass over them.
        store_->Write(0, {{65539, 0}, {131103, QStringLiteral("two only")}});
        store_->Write(0, {{131103, QStringLiteral("wrong order")}, {65539, 0}, {196639, QString()}});
        DeviceDatabase source(store_);
        source.key = QStringLiteral("term");
        Fill(source, "term");
        QCOMPARE(source.Save(), S_OK);
        const quint32 id = source.recordId;

        // A DeviceDatabase made without an id loads from the store's current place, so the store
        // is rewound first.
        store_->SeekFirst();
        store_->ReadAhead(); // keeps the place, at the start and between records
        DeviceDatabase first(store_);
        QCOMPARE(first.Load(), S_OK);
        QCOMPARE(first.recordId, id);
        QCOMPARE(first.key, QStringLiteral("term"));
        QCOMPARE(first.lectures.size(), size_t(2));
        store_->ReadAhead();
        DeviceDatabase none(store_);
        QCOMPARE(none.Load(), E_FAIL); // no further record

        // With an id given, the load doesn't move on to a later record that would fit; it fails.
        DeviceDatabase fixed(store_, 1); // a known record of another shape
        QCOMPARE(fixed.Load(), E_FAIL);
    }

    void deviceSavedTwiceIsOneRecord()
    {
        DeviceDatabase db(store_);
        db.key = QStringLiteral("Default");
        QCOMPARE(db.Save(), S_OK);
        const quint32 id = db.recordId;
        QVERIFY(id != 0);
        Fill(db, "Default");
        // The first save gave the object its recordId, so this one rewrites that record and the
        // count stays at 1.
        QCOMPARE(db.Save(), S_OK);
        QCOMPARE(db.recordId, id);
        QCOMPARE(store_->RecordCount(), 1);

        DeviceDatabase back(store_, id);
        QCOMPARE(back.Load(), S_OK);
        QCOMPARE(back.key, QStringLiteral("Default"));
        QCOMPARE(back.courses.size(), size_t(1));
        QCOMPARE(back.DeleteStore(), S_OK);
        QCOMPARE(store_->RecordCount(), 0);
        // The record was deleted through the other object, but db still holds its id. Saving fails
        // and does not create a new record.
        QCOMPARE(db.Save(), E_FAIL); // its record is gone
    }

    void deviceRecordTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<HRESULT>("result");
        QTest::newRow("empty text: empty database") << QString() << S_OK;
        QTest::newRow("not well-formed") << "<schedule" << E_FAIL;
        // Well-formed XML isn't enough: the root must fit as well, and the course inside isn't
        // taken over.
        QTest::newRow("other root: not a schedule") << "<other><course name='x'/></other>" << E_FAIL;
    }
    void deviceRecordTexts()
    {
        QFETCH(QString, text);
        store_->Write(0, {{65539, 0}, {131103, QStringLiteral("n")}, {196639, text}});
        store_->SeekFirst();
        DeviceDatabase db(store_);
        QTEST(db.Load(), "result");
        // Holds for each row, so a failed load leaves no courses behind either.
        QVERIFY(db.courses.empty());
    }

    // Saving puts the XML into xmlText, and a database constructed from that text loads it back.
    // No text at all loads as an empty database, while malformed text fails. Deleting the store
    // clears the text.
    void memoryRoundTrip()
    {
        MemoryDatabase source;
        Fill(source, "clip");
        QCOMPARE(source.Save(), S_OK);
        QVERIFY(source.xmlText.contains(QStringLiteral("<schedule")));
        MemoryDatabase back(source.xmlText);
        QCOMPARE(back.Load(), S_OK);
        QCOMPARE(back.courses.size(), size_t(1));
        QCOMPARE(back.GetStoreKindName(), QStringLiteral("Volatile memory"));

        MemoryDatabase bad(QStringLiteral("<schedule><oops></schedule>"));
        QCOMPARE(bad.Load(), E_FAIL);
        MemoryDatabase empty;
        QCOMPARE(empty.Load(), S_OK);
        QCOMPARE(back.DeleteStore(), S_OK);
        QVERIFY(back.xmlText.isEmpty());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code, needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestStores)
#include "tst_stores.moc"
