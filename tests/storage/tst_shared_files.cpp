// Schedule files and store records that another program changes while
// Quillow runs: the catalogue follows them, and a save never writes over
// a change it has not seen.
#include "platform/MessageBox.h"
#include "platform/ObjectStore.h"
#include "platform/Registry.h"
#include "storage/CatalogueDialogs.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/DeviceDatabase.h"
#include "storage/DocumentsFolder.h"
#include "storage/FileDatabase.h"
#include "storage/FolderWatcher.h"
#include "storage/MemoryDatabase.h"
#include "storage/xml/XmlDocumentIO.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <pugixml.hpp>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Props = ObjectStore::Properties;

// What another program would write: a schedule with these courses.
std::unique_ptr<pugi::xml_document> ScheduleDocument(const QStringList &courses)
{
    MemoryDatabase db;
    for (const QString &name : courses) {
        auto *c = new Course(&db);
        c->name = name;
        db.courses.push_back(c);
    }
    return db.BuildDocument();
}

QByteArray ScheduleBytes(const QStringList &courses)
{
    return SerializeDocumentBytes(*ScheduleDocument(courses));
}

QString ScheduleText(const QStringList &courses)
{
    return SerializeDocumentText(*ScheduleDocument(courses));
}

Props Record(const QString &name, const QStringList &courses)
{
    return {{DeviceDatabase::kZeroProperty, 0}, {DeviceDatabase::kNameProperty, name},
            {DeviceDatabase::kTextProperty, ScheduleText(courses)}};
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The way editors and sync tools save: a new file renamed over the old one.
bool WriteByRename(const QString &path, const QByteArray &bytes)
{
    const QString temp = path + QStringLiteral(".part");
    return WriteInPlace(temp, bytes)
           && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0;
}

bool SetModificationTime(const QString &path, const struct timespec &mtime)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, mtime};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

struct timespec ModificationTime(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

QStringList CourseNames(const ScheduleDatabase &db)
{
    QStringList names;
    for (const Course *c : db.courses)
        names << c->name;
    return names;
}

void AddCourse(ScheduleDatabase &db, const QString &name)
{
    auto *c = new Course(&db);
    c->name = name;
    db.courses.push_back(c);
}

QStringList ConflictFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("* (conflict *).xml")}, QDir::Files, QDir::Name);
}

// Records the messages shown while it lives.
struct Messages {
    Messages()
    {
        MessageSeam::Enable(true);
        MessageSeam::Take();
    }
    ~Messages() { MessageSeam::Enable(false); }
    QStringList TakeTexts()
    {
        QStringList texts;
        for (const MessageSeam::Shown &shown : MessageSeam::Take())
            texts << shown.text;
        return texts;
    }
};

// The new-database dialog, answered with one file database.
struct NewFileDialog final : CatalogueDialogs {
    explicit NewFileDialog(const QString &name) : name_(name) {}
    std::optional<NewChoice> AskNewDatabase(QObject *, const DatabaseCatalogue &) override
    {
        return NewChoice{name_, true};
    }
    std::optional<CopyChoice> AskCopyDatabase(QObject *, const DatabaseCatalogue &) override { return {}; }
    std::optional<QString> AskDatabaseProperties(QObject *, const DatabaseCatalogue &, const ScheduleDatabase &) override
    {
        return {};
    }

private:
    QString name_;
};

// Files that were there before the start: their time says nothing of now.
void BackDate(const QString &path)
{
    struct timespec past {};
    ::clock_gettime(CLOCK_REALTIME, &past);
    past.tv_sec -= 3600;
    const struct timespec times[2] = {past, past};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

const QRegularExpression kConflictName(QStringLiteral(R"(^a \(conflict \d{4}-\d\d-\d\d \d\d-\d\d\)\.xml$)"));

} // namespace

class TestSharedFiles : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<ObjectStore> store_;
    std::unique_ptr<DatabaseCatalogue> catalogue_;
    QStringList shown_; // what the view showed at its last refresh
    int refreshes_ = 0;
    int rebuilds_ = 0;

    QString Docs(const QString &name = QString()) const
    {
        return name.isEmpty() ? DocumentsFolder() : DocumentsFolder() + u'/' + name;
    }
    QString StorePath() const { return dir_->filePath(QStringLiteral("store.sqlite")); }

    // Every course of the databases in use, sorted, as a view would list them.
    QStringList ActiveCourses() const
    {
        QStringList names;
        for (const ScheduleDatabase *db : catalogue_->Databases())
            if (db->active)
                names << CourseNames(*db);
        names.sort();
        return names;
    }

    ScheduleDatabase *Database(const QString &displayName) const { return catalogue_->FindDatabase(displayName); }

    std::unique_ptr<FolderWatcher> Watch()
    {
        return std::make_unique<FolderWatcher>(*catalogue_, [this] {
            ++rebuilds_;
            catalogue_->BuildCatalogue();
        });
    }

    // A catalogue of the files given (every one in use) and one store record
    // "Home" with course "Home course".
    // With settle, the catalogue reads the files only once their change
    // time is old enough to tell a later write by metadata alone.
    void Build(const QMap<QString, QStringList> &files, bool settle = false)
    {
        if (!files.isEmpty())
            QDir().mkpath(Docs());
        QStringList used;
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString path = Docs(it.key() + QStringLiteral(".xml"));
            QVERIFY(WriteInPlace(path, ScheduleBytes(it.value())));
            BackDate(path);
            used << path;
        }
        QVERIFY(store_->Write(0, Record(QStringLiteral("Home"), {QStringLiteral("Home course")})));
        RegWriteString(QStringLiteral("UsedDatabases"), (used << QStringLiteral("Home")).join(u','));
        RegWriteString(QStringLiteral("DefaultDB"), QStringLiteral("Home"));
        if (settle)
            QTest::qSleep(int(kTimestampTickNs / 1'000'000) + 100);
        catalogue_->BuildCatalogue();
        QCOMPARE(catalogue_->Databases().size(), size_t(files.size() + 1));
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QFile::remove(RegistryFilePath());
        RegWriteString(QStringLiteral("DocumentsFolder"), dir_->filePath(QStringLiteral("docs")));
        QVERIFY(ObjectStore::Create(StorePath()));
        store_ = ObjectStore::Open(StorePath());
        QVERIFY(store_);
        catalogue_ = std::make_unique<DatabaseCatalogue>(store_);
        refreshes_ = rebuilds_ = 0;
        shown_.clear();
        catalogue_->SetRefreshView([this] {
            ++refreshes_;
            shown_ = ActiveCourses();
        });
    }

    void cleanup()
    {
        catalogue_.reset();
        store_.reset();
        dir_.reset();
    }

    void followsFilesChangedElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("filesLater"); // the change comes before the files are watched
        const QStringList untouched = {QStringLiteral("Alpha"), QStringLiteral("Home course")};
        for (const bool later : {false, true}) {
            const char *when = later ? ", files watched later" : "";
            QTest::addRow("changed in place%s", when) << "in place" << QStringList{"Beta", "Gamma", "Home course"}
                                                      << later;
            QTest::addRow("replaced by a rename%s", when)
                << "rename" << QStringList{"Beta", "Gamma", "Home course"} << later;
            QTest::addRow("added%s", when) << "add" << (untouched + QStringList{"Zeta"}) << later;
            QTest::addRow("removed%s", when) << "remove" << QStringList{"Home course"} << later;
        }
    }

    // Another program changes the folder behind a running catalogue: a moment
    // later the catalogue, and the view through its refresh, show it.
    void followsFilesChangedElsewhere()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        QFETCH(bool, filesLater);
        Build({{QStringLiteral("a"), {QStringLiteral("Alpha")}}});
        const auto watcher = filesLater ? std::make_unique<FolderWatcher>(*catalogue_, [this] {
            ++rebuilds_;
            catalogue_->BuildCatalogue();
        }, nullptr, true) : Watch();
        const QByteArray other = ScheduleBytes({QStringLiteral("Beta"), QStringLiteral("Gamma")});
        if (change == QLatin1String("in place"))
            QVERIFY(WriteInPlace(Docs(QStringLiteral("a.xml")), other));
        else if (change == QLatin1String("rename"))
            QVERIFY(WriteByRename(Docs(QStringLiteral("a.xml")), other));
        else if (change == QLatin1String("add"))
            QVERIFY(WriteByRename(Docs(QStringLiteral("z.xml")), ScheduleBytes({QStringLiteral("Zeta")})));
        else
            QVERIFY(QFile::remove(Docs(QStringLiteral("a.xml"))));
        if (filesLater)
            watcher->WatchFiles();
        if (change == QLatin1String("add")) // a new file is not in use until the user says so
            QTRY_VERIFY_WITH_TIMEOUT(Database(QStringLiteral("z")), 5000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(ActiveCourses(), expected, 5000);
        if (change == QLatin1String("add")) {
            catalogue_->SetDatabaseActive(Database(QStringLiteral("z")), true);
            QCOMPARE(ActiveCourses(), expected);
        }
        QCOMPARE(shown_, expected);
        QVERIFY(rebuilds_ >= 1);
    }

    // A folder made after the start, with a file dropped in, is seen too.
    void followsFolderMadeLater()
    {
        Build({});
        const auto watcher = Watch();
        QVERIFY(!QFileInfo::exists(Docs()));
        QVERIFY(QDir().mkpath(Docs()));
        QVERIFY(WriteByRename(Docs(QStringLiteral("late.xml")), ScheduleBytes({QStringLiteral("Late")})));
        QTRY_VERIFY_WITH_TIMEOUT(Database(QStringLiteral("late")), 5000);
    }

    // A file that does not load is reported once, not reloaded at every
    // change of the folder; once repaired, it loads.
    void brokenFileRebuildsOnlyWhenChanged()
    {
        Build({{QStringLiteral("a"), {QStringLiteral("Alpha")}}});
        const auto watcher = Watch();
        QVERIFY(WriteInPlace(Docs(QStringLiteral("b.xml")), "<schedule><unfinished"));
        QTRY_COMPARE_WITH_TIMEOUT(catalogue_->Skipped().size(), size_t(1), 5000);
        QTest::qWait(2 * FolderWatcher::kSettleMs);
        const int rebuilds = rebuilds_;
        FileDatabase *a = dynamic_cast<FileDatabase *>(Database(QStringLiteral("a")));
        AddCourse(*a, QStringLiteral("Mine"));
        QVERIFY(Succeeded(a->Save()));
        QVERIFY(!watcher->CheckNow());
        QCOMPARE(rebuilds_, rebuilds);
        QVERIFY(WriteInPlace(Docs(QStringLiteral("b.xml")), ScheduleBytes({QStringLiteral("Beta")})));
        QTRY_VERIFY_WITH_TIMEOUT(Database(QStringLiteral("b")), 5000);
    }

    // A file that already did not load when the watching started counts as
    // seen as well: nothing rebuilds until it changes, and then it loads.
    void brokenAtStartRebuildsOnlyWhenChanged()
    {
        const QString broken = Docs(QStringLiteral("b.xml"));
        QVERIFY(QDir().mkpath(Docs()));
        QVERIFY(WriteInPlace(broken, "<schedule><unfinished"));
        BackDate(broken);
        Build({{QStringLiteral("a"), {QStringLiteral("Alpha")}}});
        QCOMPARE(catalogue_->Skipped().size(), size_t(1));
        const auto watcher = Watch();
        QVERIFY(!watcher->CheckNow());
        QCOMPARE(rebuilds_, 0);
        QVERIFY(WriteInPlace(broken, ScheduleBytes({QStringLiteral("Beta")})));
        QTRY_VERIFY_WITH_TIMEOUT(Database(QStringLiteral("b")), 5000);
        QCOMPARE(rebuilds_, 1);
    }

    // Quillow's own saves, renames and new files change the folder and the
    // store too, but they are what the stores wrote: nothing is reloaded.
    void ownSavesDoNotReload()
    {
        Messages messages;
        Build({{QStringLiteral("a"), {QStringLiteral("Alpha")}}});
        const auto watcher = Watch();
        for (int i = 0; i < 3; ++i) {
            for (ScheduleDatabase *db : catalogue_->Databases()) {
                AddCourse(*db, QStringLiteral("Mine %1").arg(i));
                QVERIFY(Succeeded(db->Save()));
            }
            QTest::qWait(50);
        }
        QVERIFY(Succeeded(Database(QStringLiteral("a"))->Rename(QStringLiteral("renamed"))));
        NewFileDialog dialog(QStringLiteral("new"));
        catalogue_->SetDialogs(&dialog);
        catalogue_->NewDatabase();
        catalogue_->SetDialogs(nullptr);
        QVERIFY(Database(QStringLiteral("new")));
        QTest::qWait(3 * FolderWatcher::kSettleMs);
        QCOMPARE(rebuilds_, 0);
        QVERIFY(!watcher->CheckNow());
        // While a file written by anyone else is seen.
        auto outsider = std::make_unique<FileDatabase>(QStringLiteral("outsider"));
        QVERIFY(Succeeded(outsider->Save()));
        QTRY_COMPARE_WITH_TIMEOUT(rebuilds_, 1, 5000);
    }

    void keepsBothWhenChangedBetweenReadAndSave_data()
    {
        QTest::addColumn<QByteArray>("other");
        QTest::addColumn<bool>("sameTime");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<bool>("conflict");
        const QByteArray mine = ScheduleBytes({QStringLiteral("Alpha")});
        const QByteArray omega = ScheduleBytes({QStringLiteral("Omega")});
        QVERIFY(mine.size() == omega.size());
        QTest::newRow("other content") << ScheduleBytes({QStringLiteral("Omega"), QStringLiteral("Psi")}) << false
                                       << false << true;
        // Neither the size nor the modification time tells: the change time
        // does, or, just after a read, only the content.
        QTest::newRow("same size and time, settled") << omega << true << true << true;
        QTest::newRow("same size and time, just read") << omega << true << false << true;
        QTest::newRow("same bytes written again") << mine << false << false << false;
    }

    // Another program writes the file after Quillow read it: the save keeps
    // that file byte for byte, puts Quillow's version beside it and says so.
    void keepsBothWhenChangedBetweenReadAndSave()
    {
        QFETCH(QByteArray, other);
        QFETCH(bool, sameTime);
        QFETCH(bool, settled);
        QFETCH(bool, conflict);
        Messages messages;
        Build({{QStringLiteral("a"), {QStringLiteral("Alpha")}}}, settled);
        const QString path = Docs(QStringLiteral("a.xml"));
        const struct timespec mtime = ModificationTime(path);
        QVERIFY(WriteInPlace(path, other));
        if (sameTime)
            QVERIFY(SetModificationTime(path, mtime));
        auto *a = dynamic_cast<FileDatabase *>(Database(QStringLiteral("a")));
        AddCourse(*a, QStringLiteral("Mine"));
        QVERIFY(Succeeded(a->Save()));
        const QByteArray mineBytes = SerializeDocumentBytes(*a->BuildDocument());
        const QStringList copies = ConflictFiles(Docs());
        if (!conflict) {
            QCOMPARE(messages.TakeTexts(), QStringList());
            QCOMPARE(copies, QStringList());
            QCOMPARE(ReadAll(path), mineBytes);
            return;
        }
        QCOMPARE(ReadAll(path), other);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(kConflictName.match(copies.front()).hasMatch(), qPrintable(copies.front()));
        const QString copy = Docs(copies.front());
        QCOMPARE(ReadAll(copy), mineBytes);
        const QStringList texts = messages.TakeTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts.front().contains(path) && texts.front().contains(copy));

        // Further saves go to the same copy, without a new message.
        AddCourse(*a, QStringLiteral("Mine too"));
        QVERIFY(Succeeded(a->Save()));
        QCOMPARE(ConflictFiles(Docs()), copies);
        QCOMPARE(ReadAll(copy), SerializeDocumentBytes(*a->BuildDocument()));
        QCOMPARE(ReadAll(path), other);
        QCOMPARE(messages.TakeTexts(), QStringList());

        // The catalogue then shows both, both in use.
        const auto watcher = Watch();
        QVERIFY(watcher->CheckNow());
        QStringList expected = CourseNames(*ScheduleDocumentDatabase(other))
                               + QStringList{"Alpha", "Home course", "Mine", "Mine too"};
        expected.sort();
        QCOMPARE(ActiveCourses(), expected);
        QCOMPARE(shown_, expected);
    }

    // A rename or a delete never drops a file another program has changed.
    void renameAndDeleteKeepChangesMadeElsewhere()
    {
        Messages messages;
        Build({{QStringLiteral("a"), {QStringLiteral("Alpha")}}, {QStringLiteral("c"), {QStringLiteral("Gamma")}}});
        const QByteArray other = ScheduleBytes({QStringLiteral("Omega")});
        QVERIFY(WriteByRename(Docs(QStringLiteral("a.xml")), other));
        QVERIFY(WriteByRename(Docs(QStringLiteral("c.xml")), other));
        QVERIFY(Succeeded(Database(QStringLiteral("a"))->Rename(QStringLiteral("b"))));
        QCOMPARE(ReadAll(Docs(QStringLiteral("a.xml"))), other);
        QCOMPARE(CourseNames(*Database(QStringLiteral("b"))), QStringList{"Alpha"});
        QVERIFY(QFileInfo::exists(Docs(QStringLiteral("b.xml"))));
        auto *c = dynamic_cast<StoredDatabase *>(Database(QStringLiteral("c")));
        QString why;
        QVERIFY(Failed(c->DeleteCopy(&why)));
        QVERIFY(!why.isEmpty());
        QCOMPARE(ReadAll(Docs(QStringLiteral("c.xml"))), other);
    }

    // A second process writes the record of a database in use: a save keeps
    // its version and writes Quillow's as a new database; the catalogue then
    // shows both, and follows later writes of that process.
    void objectStoreChangedByAnotherProcess()
    {
        Messages messages;
        Build({});
        auto *home = dynamic_cast<DeviceDatabase *>(Database(QStringLiteral("Home")));
        const ObjectStore::RecordId id = home->recordId;
        std::shared_ptr<ObjectStore> second = ObjectStore::Open(StorePath());
        QVERIFY(second);
        const Props theirs = Record(QStringLiteral("Home"), {QStringLiteral("Theirs")});
        QCOMPARE(second->Write(id, theirs), id);

        AddCourse(*home, QStringLiteral("Mine"));
        QVERIFY(Succeeded(home->Save()));
        QCOMPARE(messages.TakeTexts().size(), 1);
        AddCourse(*home, QStringLiteral("Mine too"));
        QVERIFY(Succeeded(home->Save()));
        QCOMPARE(messages.TakeTexts(), QStringList());

        // Read back through the second process: its record is as it wrote it.
        QVERIFY(second->SeekTo(id));
        ObjectStore::RecordId readId = 0;
        Props read;
        QVERIFY(second->ReadNext(&readId, &read));
        QCOMPARE(read[2].value.toString(), theirs[2].value.toString());
        QCOMPARE(second->RecordCount(), 2);

        const auto watcher = Watch();
        QVERIFY(watcher->CheckNow());
        QCOMPARE(ActiveCourses(), (QStringList{"Home course", "Mine", "Mine too", "Theirs"}));
        QCOMPARE(catalogue_->Databases().size(), size_t(2));
        QVERIFY(Database(QStringLiteral("Home")));

        // Later writes of the other process are followed; Quillow's are not reloaded.
        const int before = rebuilds_;
        QCOMPARE(second->Write(id, Record(QStringLiteral("Home"), {QStringLiteral("Theirs again")})), id);
        QTRY_VERIFY_WITH_TIMEOUT(ActiveCourses().contains(QStringLiteral("Theirs again")), 5000);
        QCOMPARE(rebuilds_, before + 1);
        QVERIFY(!watcher->CheckNow());
        QCOMPARE(messages.TakeTexts(), QStringList());
    }

    // Another process writes to the store before the start's watch begins.
    void objectStoreChangedBeforeTheFilesAreWatched()
    {
        Build({{QStringLiteral("a"), {QStringLiteral("Alpha")}}});
        const auto watcher = std::make_unique<FolderWatcher>(*catalogue_, [this] {
            ++rebuilds_;
            catalogue_->BuildCatalogue();
        }, nullptr, true);
        const ObjectStore::RecordId id = dynamic_cast<DeviceDatabase *>(Database(QStringLiteral("Home")))->recordId;
        std::shared_ptr<ObjectStore> second = ObjectStore::Open(StorePath());
        QVERIFY(second);
        QCOMPARE(second->Write(id, Record(QStringLiteral("Home"), {QStringLiteral("Theirs")})), id);
        watcher->WatchFiles();
        QTRY_COMPARE_WITH_TIMEOUT(ActiveCourses(), (QStringList{"Alpha", "Theirs"}), 5000);
        QCOMPARE(rebuilds_, 1);
    }

private:
    static std::unique_ptr<MemoryDatabase> ScheduleDocumentDatabase(const QByteArray &bytes)
    {
        auto db = std::make_unique<MemoryDatabase>();
        pugi::xml_document document;
        if (ParseDocumentBytes(bytes, document))
            db->LoadDocument(document);
        return db;
    }
};

QTEST_GUILESS_MAIN(TestSharedFiles)
#include "tst_shared_files.moc"
