// The catalogue reads its files on worker threads; whatever the threads do,
// the build must come out exactly as a build on one thread: the same
// databases in the same order with the same items, flags and default, the
// same skipped entries in the same order, the same settings and messages;
// also when the files began loading before the store was opened.
#include "common/Seams.h"
#include "model/Course.h"
#include "model/Task.h"
#include "platform/MessageBox.h"
#include "platform/ObjectStore.h"
#include "platform/Registry.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/DocumentsFolder.h"
#include "storage/FileDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// What a folder holds. Files: "name=courses" saves a database of that many
// courses; "name=!text" writes the text as it stands; "name=/" makes a
// folder and "name=|" a FIFO of that name; "name=?" a file of one course
// whose name, as bytes, is Latin-1 rather than UTF-8. Records: "name" or
// "name=!text". In the settings "@" stands for the documents folder.
struct Folder {
    QStringList records;
    QStringList files; // none: no documents folder
    QString defaultDb, used;
    bool folderIsFile = false; // the documents folder cannot be listed
};

// One build, all that the user or the settings can see of it.
QStringList Snapshot(const DatabaseCatalogue &c)
{
    QStringList out;
    for (const ScheduleDatabase *db : c.Databases()) {
        QString line = db->key + u'|' + db->GetStoreKindName() + u'|' + (db->active ? "active" : "-")
            + (db == c.DefaultDatabase() ? "|default" : "") + u'|' + QString::number(db->courses.size()) + u'|'
            + QString::number(db->tasks.size());
        for (const Course *course : db->courses) {
            line += u'|' + course->name + u'|' + QString::number(course->startDate) + u'|'
                + QString::number(course->endDate);
            if (course->database != db)
                line += QStringLiteral("|owned by another database");
        }
        for (const Task *task : db->tasks) {
            line += u'|' + QString::number(task->dueDate);
            if (task->database != db)
                line += QStringLiteral("|task owned by another database");
        }
        out << line;
    }
    for (const auto &s : c.Skipped())
        out << QStringLiteral("skipped|") + s.what + u'|' + s.why + u'|' + s.key;
    out << QStringLiteral("DefaultDB=") + RegReadString(QStringLiteral("DefaultDB"))
        << QStringLiteral("UsedDatabases=") + RegReadString(QStringLiteral("UsedDatabases"));
    for (const auto &shown : MessageSeam::Take())
        out << QStringLiteral("message|") + shown.text;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Folder)

class TestParallelCatalogue : public QObject {
    Q_OBJECT
    std::optional<Seams::Messages> messages_;
private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<ObjectStore> store_;
    QList<QByteArray> rawNames_; // QDir cannot remove what is not UTF-8

    QString StorePath() const { return dir_->filePath(QStringLiteral("store.sqlite")); }

    void SaveFile(const QString &name, int courses)
    {
        FileDatabase db(name);
        for (int i = 0; i < courses; ++i) {
            auto *course = new Course(&db);
            course->name = QStringLiteral("%1 course %2 & <lab>").arg(name).arg(i);
            // Dates that files share and dates of their own: the loads
            // alongside convert some and find others converted.
            course->startDate = MakeLocalDateTime(2024, 1 + i % 12, 1, 0, 0, 0);
            course->endDate = MakeLocalDateTime(2024, 7 + i % 6, 28, 0, 0, 0);
            db.courses.push_back(course);
            auto *task = new Task(&db);
            task->subject = QStringLiteral("Sheet %1").arg(i);
            task->course = course->name;
            task->dueDate = MakeLocalDateTime(2024, 3, 1 + int(qHash(name) % 28) + i, 8 + i % 10, 30, 0);
            db.tasks.push_back(task);
        }
        QCOMPARE(db.Save(), S_OK);
    }

    void MakeFile(const QString &entry)
    {
        const QString name = entry.section(u'=', 0, 0);
        const QString what = entry.section(u'=', 1);
        QByteArray path = QFile::encodeName(DocumentsFolder() + u'/' + name);
        if (what == u'?') {
            SaveFile(QStringLiteral("latin"), 1);
            path = QFile::encodeName(DocumentsFolder() + u'/') + name.toLatin1();
            QCOMPARE(::rename(QFile::encodeName(DocumentsFolder() + QStringLiteral("/latin.xml")).constData(), path.constData()), 0);
            rawNames_ << path;
        } else if (what == u'/') {
            QVERIFY(QDir().mkpath(QFile::decodeName(path)));
        } else if (what == u'|') {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (what.startsWith(u'!')) {
            QFile f(QFile::decodeName(path));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(what.mid(1).toUtf8());
        } else {
            SaveFile(name.chopped(4), what.toInt());
        }
    }

    void MakeFolder(const Folder &folder)
    {
        QFile::remove(RegistryFilePath());
        const QString docs = dir_->filePath(QStringLiteral("docs"));
        RegWriteString(QStringLiteral("DocumentsFolder"), docs);
        if (folder.folderIsFile) {
            QFile f(docs);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (!folder.files.isEmpty()) {
            QVERIFY(QDir().mkpath(docs));
            for (const QString &entry : folder.files)
                MakeFile(entry);
        }
    }

    // The store and the settings as the folder has them: a build may add the
    // default database and rewrite the settings.
    void ResetStore(const Folder &folder)
    {
        store_.reset();
        ObjectStore::Destroy(StorePath());
        QVERIFY(ObjectStore::Create(StorePath()));
        store_ = ObjectStore::Open(StorePath());
        for (const QString &entry : folder.records) {
            const QString text = entry.section(u'=', 1).mid(1);
            QVERIFY(store_->Write(0, {{65539, 0}, {131103, entry.section(u'=', 0, 0)}, {196639, text}}));
        }
        const QString docs = DocumentsFolder();
        RegWriteString(QStringLiteral("DefaultDB"), QString(folder.defaultDb).replace(u'@', docs));
        RegWriteString(QStringLiteral("UsedDatabases"), QString(folder.used).replace(u'@', docs));
    }

    // ahead: the files start loading before the store is opened, as at start-up.
    QStringList Build(const Folder &folder, unsigned threads, bool ahead = false)
    {
        std::shared_ptr<DatabaseCatalogue::FilesAhead> files;
        if (ahead)
            files = DatabaseCatalogue::StartLoadingFiles();
        ResetStore(folder);
        if (QTest::currentTestFailed())
            return {};
        DatabaseCatalogue catalogue(store_);
        catalogue.SetLoadThreads(threads);
        catalogue.BuildCatalogue(std::move(files));
        catalogue.ReportSkipped();
        return Snapshot(catalogue);
    }

private slots:
    void init()
    {
        messages_.emplace();
        dir_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        store_.reset();
        for (const QByteArray &path : std::exchange(rawNames_, {}))
            ::unlink(path.constData());
        dir_.reset();
        messages_.reset();
    }

    void sameAsOneThread_data()
    {
        QTest::addColumn<Folder>("folder");
        QStringList many;
        for (int i = 0; i < 40; ++i)
            many << QStringLiteral("term%1.xml=%2").arg(i).arg((i * 7) % 23);
        QTest::newRow("many files, none recorded") << Folder{{}, many, {}, {}};
        QStringList mixed = many.mid(0, 12);
        mixed << "broken.xml=!<schedule><course name='lost'></schedule>"
              << "notes.xml=!<?xml version=\"1.0\"?><notes/>"
              << "empty.xml=!"
              << "folder.xml=/"
              << "pipe.xml=|"
              << QString::fromLatin1("caf\xe9.xml=?")
              << "ignored.txt=!<schedule/>";
        QTest::newRow("records and files, broken ones")
            << Folder{{"a", "bad=!<schedule", "notes=!<notes/>", "c"}, mixed, "c", "a,c,@/term3.xml"};
        QTest::newRow("default is a broken file")
            << Folder{{"a"}, QStringList{"mine.xml=!<schedule", "b.xml=2", "c.xml=1"}, "@/mine.xml", "@/b.xml,@/mine.xml"};
        QTest::newRow("records only, no folder yet") << Folder{{"x", "y=!<schedule", "z"}, {}, "z", "x,z"};
        QTest::newRow("folder cannot be listed") << Folder{{"x", "broken=!<schedule"}, {}, {}, {}, true};
        QTest::newRow("nothing at all: the default is made") << Folder{};
    }

    void sameAsOneThread()
    {
        QFETCH(Folder, folder);
        MakeFolder(folder);
        if (QTest::currentTestFailed())
            return;
        const QStringList serial = Build(folder, 1);
        QVERIFY(!serial.isEmpty());
        for (unsigned threads : {0u, 2u, 5u})
            QCOMPARE(Build(folder, threads), serial);
        for (unsigned threads : {0u, 1u})
            QCOMPARE(Build(folder, threads, true), serial);
        // Files loading ahead for a start that goes no further.
        DatabaseCatalogue::StartLoadingFiles().reset();
    }
};

QTEST_GUILESS_MAIN(TestParallelCatalogue)
#include "tst_parallel_catalogue.moc"
