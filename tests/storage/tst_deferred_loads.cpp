// A build loads the files of the databases in use (and of the default) at
// once and the other files later, on workers or when first asked for.
// Whoever asks the catalogue finds every database loaded, and the list, the
// default and the skipped entries as a build that loaded them all at once.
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

class TestDeferredLoads : public QObject {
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

    // The folder's files as the file system lists them, the catalogue's order.
    static QStringList FolderOrder()
    {
        QStringList paths;
        for (const QString &name : QDir(DocumentsFolder()).entryList({"*.xml"}, QDir::Files, QDir::Unsorted))
            paths << DocumentsFolder() + u'/' + name;
        return paths;
    }

    static QStringList Keys(const DatabaseCatalogue &catalogue)
    {
        QStringList out;
        for (const ScheduleDatabase *db : catalogue.Databases())
            out << db->key;
        for (const auto &s : catalogue.Skipped())
            out << QStringLiteral("skipped ") + s.what + u' ' + s.why;
        return out;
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

    // In use and default at once, whoever asks; the rest at the first call
    // that could hand them out, or on the workers once started.
    void everyDatabaseLoaded_data()
    {
        QTest::addColumn<bool>("onWorkers");
        QTest::newRow("when first asked for") << false;
        QTest::newRow("on workers") << true;
    }
    void everyDatabaseLoaded()
    {
        QFETCH(bool, onWorkers);
        auto catalogue = Build(6, PathOf("t1") + u',' + PathOf("t4"), PathOf("t2"));
        QCOMPARE(Counts(catalogue->ActiveDatabases()), QStringLiteral("t1=4/4 t4=7/7"));
        QCOMPARE(Counts({catalogue->DefaultDatabase()}), QStringLiteral("t2=5/5"));
        if (onWorkers) {
            std::atomic<int> done{0};
            catalogue->StartLoadingOthers([&done] { ++done; });
            QVERIFY(catalogue->OthersLoading());
            QTRY_COMPARE(done.load(), 1);
        }
        QCOMPARE(Counts(catalogue->Databases()), QStringLiteral("t0=3/3 t1=4/4 t2=5/5 t3=6/6 t4=7/7 t5=8/8"));
        QVERIFY(!catalogue->OthersLoading());
        QCOMPARE(Counts(catalogue->ActiveDatabases()), QStringLiteral("t1=4/4 t4=7/7"));
    }

    // Once started, every later build loads the others on workers too.
    void laterBuildsLoadOnWorkers()
    {
        auto catalogue = Build(3, PathOf("t0"));
        std::atomic<int> done{0};
        catalogue->StartLoadingOthers([&done] { ++done; });
        QTRY_COMPARE(done.load(), 1);
        catalogue->FinishLoadingOthers();
        SaveFile(QStringLiteral("t3"), 9);
        catalogue->BuildCatalogue();
        QTRY_COMPARE(done.load(), 2);
        QCOMPARE(Counts(catalogue->Databases()), QStringLiteral("t0=3/3 t1=4/4 t2=5/5 t3=9/9"));
    }

    // Rebuilt or destroyed while the workers load: they stop at the files
    // begun, and nothing they fill outlives its database.
    void rebuiltOrDestroyedWhileLoading()
    {
        auto catalogue = Build(40, PathOf("t0"));
        catalogue->StartLoadingOthers({});
        catalogue->BuildCatalogue();
        QCOMPARE(catalogue->Databases().size(), size_t(40));
        QVERIFY(Counts(catalogue->Databases()).contains(QStringLiteral(" t39=42/42 ")));
        catalogue->BuildCatalogue();
        catalogue->StartLoadingOthers({});
        catalogue.reset();
    }

    // Files that do not load, among those loaded later: the same list and
    // skipped entries, in the folder's order, as a build that loads every
    // file at once because every one is in use.
    void sameAsLoadedAtOnce_data()
    {
        QTest::addColumn<QString>("defaultDb");
        QTest::newRow("a default recorded") << QStringLiteral("t0");
        QTest::newRow("none recorded") << QString();
    }
    void sameAsLoadedAtOnce()
    {
        QFETCH(QString, defaultDb);
        for (int i = 0; i < 8; ++i)
            SaveFile(QStringLiteral("t%1").arg(i), 2);
        // Every other one in use: these are skipped at the build, the others
        // later, and the folder lists them mixed.
        const char *const broken[] = {"<schedule><course name='lost'></schedule>", "<notes/>", "", "<schedule"};
        QStringList brokenInUse;
        for (int i = 0; i < 8; ++i) {
            WriteRaw(PathOf(QStringLiteral("x%1").arg(i)), broken[i % 4]);
            if (i % 2 == 0)
                brokenInUse << PathOf(QStringLiteral("x%1").arg(i));
        }
        QStringList all;
        for (const QString &path : FolderOrder())
            all << path;
        const QString recorded = defaultDb.isEmpty() ? QString() : PathOf(defaultDb);
        QStringList out[2];
        for (int atOnce = 0; atOnce < 2; ++atOnce) {
            RegWriteString(QStringLiteral("UsedDatabases"),
                           atOnce ? all.join(u',') : QStringList(brokenInUse + QStringList{recorded}).join(u','));
            RegWriteString(QStringLiteral("DefaultDB"), recorded);
            DatabaseCatalogue catalogue(store_);
            catalogue.BuildCatalogue();
            out[atOnce] = Keys(catalogue);
            out[atOnce] << RegReadString(QStringLiteral("DefaultDB"));
            catalogue.ReportSkipped();
            out[atOnce] << messages_->TakeTexts();
        }
        QCOMPARE(out[0], out[1]);
        QCOMPARE(out[0].filter(QStringLiteral("skipped ")).size(), 8);
    }

    // With no default recorded, the first database of the list becomes it:
    // the first file, in the folder's order, that loads.
    void firstThatLoadsIsTheDefault_data()
    {
        QTest::addColumn<int>("good");
        QTest::newRow("one of five loads") << 1;
        QTest::newRow("three of five") << 3;
        QTest::newRow("none") << 0;
    }
    void firstThatLoadsIsTheDefault()
    {
        QFETCH(int, good);
        for (int i = 0; i < 5; ++i) {
            if (i < good)
                SaveFile(QStringLiteral("f%1").arg(i), 1);
            else
                WriteRaw(PathOf(QStringLiteral("f%1").arg(i)), "<schedule><course></schedule>");
        }
        QString first;
        for (const QString &path : FolderOrder())
            if (first.isEmpty() && QFileInfo(path).fileName() < QStringLiteral("f%1").arg(good))
                first = path;
        RegWriteString(QStringLiteral("UsedDatabases"), QString());
        RegWriteString(QStringLiteral("DefaultDB"), QString());
        DatabaseCatalogue catalogue(store_);
        catalogue.BuildCatalogue();
        const ScheduleDatabase *chosen = catalogue.DefaultDatabase();
        QVERIFY(chosen);
        QVERIFY(chosen->active);
        QCOMPARE(chosen->key, good ? first : QStringLiteral("Default"));
        QCOMPARE(RegReadString(QStringLiteral("DefaultDB")), chosen->key);
        QCOMPARE(catalogue.Databases().size(), size_t(good ? good : 1));
        QCOMPARE(catalogue.Skipped().size(), size_t(5 - good));
    }

    // Another program's write between the build and the file's load: the
    // file is taken as it is then, or left out as it is.
    void fileChangedBeforeLoaded_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("seen");
        QTest::newRow("rewritten as a schedule")
            << QByteArray("<schedule><course name='new'/><course name='newer'/></schedule>")
            << QStringLiteral("t0=3/3 t1=2/0");
        QTest::newRow("rewritten broken") << QByteArray("<schedule><course name='lost'></schedule>")
                                          << QStringLiteral("t0=3/3");
    }
    void fileChangedBeforeLoaded()
    {
        QFETCH(QByteArray, written);
        QFETCH(QString, seen);
        auto catalogue = Build(2, PathOf("t0"));
        WriteRaw(PathOf("t1"), written);
        QCOMPARE(Counts(catalogue->Databases()), seen);
        auto *db = dynamic_cast<FileDatabase *>(catalogue->FindDatabase(QStringLiteral("t1")));
        if (db)
            QVERIFY(db->UnchangedOnDisk());
        QCOMPARE(catalogue->Skipped().size(), size_t(db ? 0 : 1));
    }
};

QTEST_GUILESS_MAIN(TestDeferredLoads)
#include "tst_deferred_loads.moc"
