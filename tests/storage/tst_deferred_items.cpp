// A build reads the items of the databases in use (and of the default) at
// once and those of the other files later, on workers or when first asked
// for. Whoever gets a database from the catalogue finds its items; a file
// another program rewrites in between is read as it is then, and one that
// no longer loads is never written over.
#include "common/Seams.h"
#include "model/Course.h"
#include "model/Task.h"
#include "platform/ObjectStore.h"
#include "platform/Registry.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/DocumentsFolder.h"
#include "storage/FileDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

class TestDeferredItems : public QObject {
    Q_OBJECT
    std::optional<Seams::Messages> messages_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<ObjectStore> store_;

    static QString PathOf(const QString &name) { return DocumentsFolder() + u'/' + name + QStringLiteral(".xml"); }

    // name's file with that many courses, each with a task.
    static void SaveFile(const QString &name, int courses)
    {
        FileDatabase db(name);
        for (int i = 0; i < courses; ++i) {
            auto *course = new Course(&db);
            course->name = QStringLiteral("%1 course %2 & <lab>").arg(name).arg(i);
            course->startDate = MakeLocalDateTime(2024, 1 + i % 12, 1, 0, 0, 0);
            db.courses.push_back(course);
            auto *task = new Task(&db);
            task->subject = QStringLiteral("Sheet %1").arg(i);
            task->course = course->name;
            task->dueDate = MakeLocalDateTime(2024, 3, 1 + i % 28, 8, 30, 0);
            db.tasks.push_back(task);
        }
        QCOMPARE(db.Save(), S_OK);
    }

    static void WriteRaw(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    static QByteArray ReadRaw(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Files "t0" ... "t<count - 1>" of 3 + i courses; in use as used says.
    std::unique_ptr<DatabaseCatalogue> Build(int count, const QString &used, const QString &defaultDb = {})
    {
        for (int i = 0; i < count; ++i)
            SaveFile(QStringLiteral("t%1").arg(i), 3 + i);
        RegWriteString(QStringLiteral("UsedDatabases"), used);
        RegWriteString(QStringLiteral("DefaultDB"), defaultDb);
        auto catalogue = std::make_unique<DatabaseCatalogue>(store_);
        catalogue->BuildCatalogue();
        return catalogue;
    }

    static QString Counts(const std::vector<ScheduleDatabase *> &databases)
    {
        QStringList out;
        for (const ScheduleDatabase *db : databases) {
            bool owned = true;
            for (const Course *c : db->courses)
                owned = owned && c->database == db;
            out << db->GetDisplayName() + u'=' + QString::number(db->courses.size()) + u'/'
                    + QString::number(db->tasks.size()) + (owned ? "" : " (items of another database)");
        }
        out.sort(); // the file system's order
        return out.join(u' ');
    }

private slots:
    void init()
    {
        messages_.emplace();
        dir_ = std::make_unique<QTemporaryDir>();
        QFile::remove(RegistryFilePath());
        RegWriteString(QStringLiteral("DocumentsFolder"), dir_->filePath(QStringLiteral("docs")));
        QVERIFY(QDir().mkpath(DocumentsFolder()));
        const QString path = dir_->filePath(QStringLiteral("store.sqlite"));
        QVERIFY(ObjectStore::Create(path));
        store_ = ObjectStore::Open(path);
    }
    void cleanup()
    {
        store_.reset();
        dir_.reset();
        messages_.reset();
    }

    // In use and default at once, whoever asks; the rest by the first call
    // that hands them out, or by the workers once started.
    void everyDatabaseHasItsItems_data()
    {
        QTest::addColumn<bool>("inBackground");
        QTest::newRow("when first asked for") << false;
        QTest::newRow("on workers") << true;
    }
    void everyDatabaseHasItsItems()
    {
        QFETCH(bool, inBackground);
        const QString docs = DocumentsFolder();
        auto catalogue = Build(6, PathOf("t1") + u',' + PathOf("t4"), PathOf("t2"));
        QCOMPARE(Counts(catalogue->ActiveDatabases()), QStringLiteral("t1=4/4 t4=7/7"));
        QCOMPARE(Counts({catalogue->DefaultDatabase()}), QStringLiteral("t2=5/5"));
        if (inBackground) {
            std::atomic<int> done{0};
            catalogue->StartLoadingItems([&done] { ++done; });
            QVERIFY(catalogue->ItemsLoading());
            QTRY_COMPARE(done.load(), 1);
        }
        catalogue->FinishLoadingItems();
        QVERIFY(!catalogue->ItemsLoading());
        QCOMPARE(Counts(catalogue->Databases()), QStringLiteral("t0=3/3 t1=4/4 t2=5/5 t3=6/6 t4=7/7 t5=8/8"));
        QCOMPARE(Counts(catalogue->ActiveDatabases()), QStringLiteral("t1=4/4 t4=7/7"));
    }

    // Once started, every later build reads its files' items on workers too.
    void laterBuildsLoadOnWorkers()
    {
        auto catalogue = Build(3, PathOf("t0"));
        std::atomic<int> done{0};
        catalogue->StartLoadingItems([&done] { ++done; });
        QTRY_COMPARE(done.load(), 1);
        catalogue->FinishLoadingItems();
        SaveFile(QStringLiteral("t3"), 9);
        catalogue->BuildCatalogue();
        QTRY_COMPARE(done.load(), 2);
        QCOMPARE(Counts(catalogue->Databases()), QStringLiteral("t0=3/3 t1=4/4 t2=5/5 t3=9/9"));
    }

    // Rebuilt or destroyed while the workers read: they stop at the files
    // begun, and nothing they fill outlives its database.
    void rebuiltOrDestroyedWhileLoading()
    {
        auto catalogue = Build(40, PathOf("t0"));
        catalogue->StartLoadingItems({});
        catalogue->BuildCatalogue();
        QCOMPARE(catalogue->Databases().size(), size_t(40));
        QVERIFY(Counts(catalogue->Databases()).contains(QStringLiteral(" t39=42/42 ")));
        catalogue->BuildCatalogue();
        catalogue->StartLoadingItems({});
        catalogue.reset();
    }

    // Another program's write between the build and the items' read.
    void fileChangedBeforeItsItems_data()
    {
        QTest::addColumn<QByteArray>("written"); // "" leaves the file as it was
        QTest::addColumn<int>("courses");
        QTest::addColumn<bool>("unchangedOnDisk");
        QTest::newRow("left alone") << QByteArray() << 4 << true;
        QTest::newRow("rewritten as a schedule")
            << QByteArray("<schedule><course name='new'/><course name='newer'/></schedule>") << 2 << true;
        QTest::newRow("rewritten broken") << QByteArray("<schedule><course name='lost'></schedule>") << 0 << false;
        QTest::newRow("rewritten as other XML") << QByteArray("<notes><course name='x'/></notes>") << 0 << false;
    }
    void fileChangedBeforeItsItems()
    {
        QFETCH(QByteArray, written);
        QFETCH(int, courses);
        QFETCH(bool, unchangedOnDisk);
        auto catalogue = Build(2, PathOf("t0"));
        const QString path = PathOf("t1");
        if (!written.isEmpty())
            WriteRaw(path, written);
        const QByteArray before = ReadRaw(path);
        auto *db = dynamic_cast<FileDatabase *>(catalogue->FindDatabase(QStringLiteral("t1")));
        QVERIFY(db);
        QCOMPARE(db->courses.size(), size_t(courses));
        QCOMPARE(db->UnchangedOnDisk(), unchangedOnDisk);
        // What did not load is never replaced: the save goes beside it.
        QCOMPARE(db->Save(), S_OK);
        if (!unchangedOnDisk) {
            QCOMPARE(ReadRaw(path), before);
            QVERIFY(!db->DivertedTo().isEmpty());
        }
    }

    // A database saved before its items were read saves them, not nothing.
    void savedBeforeItsItems()
    {
        SaveFile(QStringLiteral("kept"), 5);
        FileDatabase db(PathOf(QStringLiteral("kept")));
        QByteArray buffer;
        QString error;
        QCOMPARE(db.LoadStore(&error, &buffer, /*itemsLater=*/true), S_OK);
        QVERIFY(db.ItemsLater());
        QVERIFY(db.courses.empty());
        QCOMPARE(db.Save(), S_OK);
        QCOMPARE(db.courses.size(), size_t(5));
        FileDatabase again(PathOf(QStringLiteral("kept")));
        QCOMPARE(again.Load(), S_OK);
        QCOMPARE(again.courses.size(), size_t(5));
        QCOMPARE(again.tasks.size(), size_t(5));
    }

    // Only what the check alone can tell waits: other files load at once,
    // refused or not as before.
    void checkedOnlyWhenTheCheckTells_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("later");
        QTest::addColumn<int>("courses");
        QTest::newRow("UTF-8") << QByteArray("<schedule><course name='a'/></schedule>") << true << true << 1;
        QTest::newRow("Latin-1 declared")
            << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><schedule><course name='\xe9'/></schedule>")
            << true << false << 1;
        QTest::newRow("document type") << QByteArray("<!DOCTYPE schedule><schedule><course name='a'/></schedule>")
                                       << true << false << 1;
        QTest::newRow("no children") << QByteArray("<schedule/>") << true << false << 0;
        QTest::newRow("not well-formed") << QByteArray("<schedule><course></schedule>") << false << false << 0;
        QTest::newRow("not a schedule") << QByteArray("<notes><course name='a'/></notes>") << false << false << 0;
        QTest::newRow("undefined entity") << QByteArray("<schedule><course name='&x;'/></schedule>") << false
                                          << false << 0;
    }
    void checkedOnlyWhenTheCheckTells()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        QFETCH(bool, later);
        QFETCH(int, courses);
        const QString path = PathOf("raw");
        WriteRaw(path, bytes);
        FileDatabase db(path);
        QByteArray buffer;
        QString error;
        QCOMPARE(Succeeded(db.LoadStore(&error, &buffer, /*itemsLater=*/true)), loads);
        QCOMPARE(db.ItemsLater(), later);
        db.LoadItemsNow();
        QCOMPARE(db.courses.size(), size_t(courses));
    }
};

QTEST_GUILESS_MAIN(TestDeferredItems)
#include "tst_deferred_items.moc"
