/*
 * Exercises the SQLite-backed record store through its public calls, mostly on a real file in a
 * temporary directory. That file is removed before each test, so a test that needs a store creates
 * it first and then opens it. Records are ordered lists of id and value pairs: Write returns a
 * record's id, and SeekFirst or SeekTo sets the place from which ReadNext goes on. Beyond round
 * trips, the tests pin down what must not change: a rejected file, or a record whose rewrite
 * fails.
 */
#include "platform/ObjectStore.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

using Props = ObjectStore::Properties;

// The order matters: tests read the name back as element 1 of the list.
Props Record(int zero, const QString &name, const QString &text)
{
    return {{65539, zero}, {131103, name}, {196639, text}};
}

// A file that cannot be opened gives an empty array, never equal to a 32-byte digest, so a file
// that vanished between two hashes fails the comparison.
QByteArray FileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A failed QVERIFY in here returns from this helper only; the calling test runs on, though it is
// marked failed. The bytes are on disk on return because QFile's destructor closes the file.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A valid SQLite file that is not a store of ours.
void MakeForeignDatabase(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the caller takes its reference hash, so SQLite has finished with the file by
    // then.
    sqlite3_close(db);
}

} // namespace

class TestObjectStore : public QObject {
    Q_OBJECT
private:
    // One directory serves the whole run, so tests are kept apart by init, not by separate paths.
    QTemporaryDir dir_;
    QString StorePath() const { return dir_.filePath(QStringLiteral("store.sqlite")); }

private slots:
    void init()
    {
        // The result is ignored because before the first test there is nothing to remove.
        ObjectStore::Destroy(StorePath());
    }

    void missingFileIsNotFound()
    {
        int error = 0;
        QVERIFY(!ObjectStore::Open(StorePath(), &error));
        QCOMPARE(error, int(ObjectStore::NotFound));
        // A plain sqlite3_open would create the missing file; Open must not.
        QVERIFY(!QFileInfo::exists(StorePath()));
    }

    void createThenOpen()
    {
        QVERIFY(ObjectStore::Create(StorePath()));
        QVERIFY(!ObjectStore::Create(StorePath())); // exists already
        // Starts at a value other than 0, so the check below proves that Open itself reports
        // success.
        int error = -1;
        auto store = ObjectStore::Open(StorePath(), &error);
        QVERIFY(store);
        QCOMPARE(error, 0);
        QCOMPARE(store->RecordCount(), 0);
        ObjectStore::RecordId id = 0;
        store->SeekFirst();
        QVERIFY(!store->ReadNext(&id, nullptr));
    }

    void rejectedFileIsLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("sql"); // when set, a real SQLite file made with it
        QTest::newRow("random bytes") << QByteArray(4096, '\x5a') << QByteArray();
        // The 16 counts the terminating NUL of SQLite's magic string; with 4080 more bytes the
        // file is 4096 long, and only its start looks genuine.
        QTest::newRow("sqlite header, garbage pages")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff') << QByteArray();
        QTest::newRow("other schema") << QByteArray() << QByteArray("CREATE TABLE t(x); INSERT INTO t VALUES(1);");
        // Matching table names alone must not be enough for Open to accept a file.
        QTest::newRow("our tables, no version")
            << QByteArray() << QByteArray("CREATE TABLE records(id INTEGER PRIMARY KEY); CREATE TABLE properties(x);");
    }
    void rejectedFileIsLeftUntouched()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, sql);
        if (sql.isEmpty())
            WriteFile(StorePath(), bytes);
        else
            MakeForeignDatabase(StorePath(), sql.constData());
        const QByteArray before = FileHash(StorePath());
        const qint64 size = QFileInfo(StorePath()).size();
        int error = 0;
        QVERIFY(!ObjectStore::Open(StorePath(), &error));
        // Callers can tell a file that is present but unusable from one that is absent.
        QVERIFY(error != 0 && error != ObjectStore::NotFound);
        QCOMPARE(FileHash(StorePath()), before);
        QCOMPARE(QFileInfo(StorePath()).size(), size);
        // Looking at a foreign file must not leave SQLite's side files next to it either.
        QVERIFY(!QFileInfo::exists(StorePath() + "-wal"));
        QVERIFY(!QFileInfo::exists(StorePath() + "-journal"));
    }

    void propertiesRoundTripInOrder()
    {
        QVERIFY(ObjectStore::Create(StorePath()));
        auto store = ObjectStore::Open(StorePath());
        const QString text = QStringLiteral("<x>\u00e4\u20ac\U0001F600 &amp; ' \"</x>") + QString(20000, u'z');
        // The ids are unsorted and 131103 occurs twice, so a store that sorted by id or kept one
        // value per id would fail.
        const Props written = {{196639, text}, {65539, -7}, {131103, QString()}, {131103, QStringLiteral("b")}};
        const ObjectStore::RecordId id = store->Write(0, written);
        QVERIFY(id != 0);
        store.reset();

        store = ObjectStore::Open(StorePath()); // read back from the file, not a cache
        QVERIFY(store->SeekTo(id));
        ObjectStore::RecordId readId = 0;
        Props read;
        QVERIFY(store->ReadNext(&readId, &read));
        QCOMPARE(readId, id);
        QCOMPARE(read.size(), written.size());
        for (int i = 0; i < read.size(); ++i) {
            QCOMPARE(read[i].id, written[i].id);
            QCOMPARE(read[i].value, written[i].value);
        }
        // QVariant lets different numeric types compare equal, so a 64-bit -7 would pass the loop
        // above; the type needs its own check.
        QCOMPARE(read[1].value.typeId(), QMetaType::Int);
        QCOMPARE(read[2].value.typeId(), QMetaType::QString);
    }

    void readsAdvanceThroughRecordsInOrder()
    {
        QVERIFY(ObjectStore::Create(StorePath()));
        auto store = ObjectStore::Open(StorePath());
        QList<ObjectStore::RecordId> ids;
        for (int i = 0; i < 4; ++i)
            ids << store->Write(0, Record(0, QString::number(i), {}));
        // Leaves a gap in the middle, which the enumeration must step over without ending early.
        QVERIFY(store->Delete(ids[1]));
        store->SeekFirst();
        QList<ObjectStore::RecordId> seen;
        ObjectStore::RecordId id = 0;
        Props p;
        while (store->ReadNext(&id, &p))
            seen << id;
        QCOMPARE(seen, (QList<ObjectStore::RecordId>{ids[0], ids[2], ids[3]}));

        // A seek starts the enumeration at that record.
        QVERIFY(store->SeekTo(ids[2]));
        QVERIFY(store->ReadNext(&id, &p));
        QCOMPARE(p[1].value.toString(), QStringLiteral("2"));
        QVERIFY(store->ReadNext(&id, &p));
        QCOMPARE(id, ids[3]);
        QVERIFY(!store->ReadNext(&id, &p));
        QVERIFY(!store->SeekTo(ids[1])); // deleted

        // Between reads no snapshot is held: another connection's record is seen.
        store->SeekFirst();
        QVERIFY(store->ReadNext(&id, &p));
        const auto other = ObjectStore::Open(StorePath());
        const ObjectStore::RecordId added = other->Write(0, Record(0, QStringLiteral("later"), {}));
        QVERIFY(added != 0);
        // Goes on after the first record through ids[2], ids[3] and the new one. The check after
        // the loop relies on the failing last ReadNext leaving id alone.
        while (store->ReadNext(&id, &p)) {
        }
        QCOMPARE(id, added);
    }

    void rewriteReplacesAllProperties()
    {
        QVERIFY(ObjectStore::Create(StorePath()));
        auto store = ObjectStore::Open(StorePath());
        const ObjectStore::RecordId id = store->Write(0, Record(0, "a", "long text"));
        // A nonzero id rewrites that record and 0 adds one. The three old properties must give way
        // to the single new one, not be merged with it.
        QCOMPARE(store->Write(id, {{131103, QStringLiteral("only")}}), id);
        store->SeekFirst();
        Props p;
        QVERIFY(store->ReadNext(nullptr, &p));
        QCOMPARE(p.size(), 1);
        QCOMPARE(p[0].value.toString(), QStringLiteral("only"));
        QCOMPARE(store->RecordCount(), 1);
    }

    void failedWritesChangeNothing_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<quint32>("badId");
        // With existing false the bad id is not used; this row is about a record id that was never
        // written.
        QTest::newRow("unknown record") << false << 0u;
        QTest::newRow("unknown type") << true << quint32(4 * 65536 + 2);
        QTest::newRow("text as int") << true << 65539u;
    }
    void failedWritesChangeNothing()
    {
        QFETCH(bool, existing);
        QFETCH(quint32, badId);
        QVERIFY(ObjectStore::Create(StorePath()));
        auto store = ObjectStore::Open(StorePath());
        const ObjectStore::RecordId id = store->Write(0, Record(0, "keep", "text"));
        if (existing) {
            // The bad property comes last: the ones before it must be rolled back too.
            const Props bad = {{131103, QStringLiteral("lost")}, {badId, QStringLiteral("not a number")}};
            QCOMPARE(store->Write(id, bad), ObjectStore::RecordId(0));
            // The same bad list as a new record: the count of 1 below shows that no half-written
            // record stays behind.
            QCOMPARE(store->Write(0, bad), ObjectStore::RecordId(0));
        } else {
            // Writing to an unknown id must fail, not create a record under it.
            QCOMPARE(store->Write(id + 100, Record(0, "x", "y")), ObjectStore::RecordId(0));
            QVERIFY(!store->Delete(id + 100));
        }
        QCOMPARE(store->RecordCount(), 1);
        store->SeekFirst();
        Props p;
        QVERIFY(store->ReadNext(nullptr, &p));
        QCOMPARE(p.size(), 3);
        QCOMPARE(p[1].value.toString(), QStringLiteral("keep"));
    }

    void destroyRemovesEverything()
    {
        QVERIFY(ObjectStore::Create(StorePath()));
        {
            // The inner block drops the store before Destroy removes its files.
            auto store = ObjectStore::Open(StorePath());
            store->Write(0, Record(0, "a", "b"));
        }
        QVERIFY(ObjectStore::Destroy(StorePath()));
        // The empty suffix checks the database file itself, the others SQLite's side files.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QVERIFY(!QFileInfo::exists(StorePath() + suffix));
        int error = 0;
        QVERIFY(!ObjectStore::Open(StorePath(), &error));
        QCOMPARE(error, int(ObjectStore::NotFound));
    }

    void defaultPathIsInAppData()
    {
        // These names are global to the process and stay set; the other tests pass their own path
        // and do not depend on them.
        QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
        QCoreApplication::setApplicationName(QStringLiteral("Quillow"));
        const QString path = ObjectStorePath();
        QVERIFY(path.endsWith(QStringLiteral("/Morvane/Quillow/QuillowXMLStore.sqlite")));
        // The folder must already exist when the path is returned; the test does not make it.
        QVERIFY(QFileInfo(QFileInfo(path).path()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestObjectStore)
#include "tst_objectstore.moc"
