/*
 * Tests how the catalogue gathers databases from the object store and the documents folder, keeps
 * the default and in-use settings, and creates, copies, renames and deletes databases. Before each
 * test, init makes a fresh temporary folder, store and settings; the test adds records or files
 * where it needs them and then lets BuildCatalogue read them. Dialog choices are queued in
 * dialogs_ before the call that uses them, and message boxes are caught by messages_, so nothing
 * waits for a user. Results are checked in the list, the settings, the store and the files.
 */
#include "common/Seams.h"
#include "platform/Registry.h"
#include "platform/MessageBox.h"
#include "platform/ObjectStore.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/CatalogueDialogs.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/DeviceDatabase.h"
#include "storage/DocumentsFolder.h"
#include "storage/FileDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Keeps the order in which the boxes were shown, so one comparison checks their number, order and
// wording.
QStringList Texts(const QList<MessageSeam::Shown> &shown)
{
    QStringList out;
    for (const auto &s : shown) out << s.text;
    return out;
}

// Writes the list in catalogue order with "+" for in use and "*" for the default: "a+*" is both,
// "c*" is the default but not in use.
QStringList Names(const DatabaseCatalogue &c)
{
    QStringList out;
    for (const ScheduleDatabase *db : c.Databases())
        out << db->GetDisplayName() + (db->active ? "+" : "") + (db == c.DefaultDatabase() ? "*" : "");
    return out;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every record's properties as text, in record order.
QStringList RecordTexts(ObjectStore &store)
{
    QStringList out;
    // The store keeps a read position between calls, so it must be rewound or the listing would
    // start where the last reader stopped.
    store.SeekFirst();
    ObjectStore::RecordId id = 0;
    ObjectStore::Properties properties;
    while (store.ReadNext(&id, &properties)) {
        // A record with id 5 and properties 65539 = 0 and 131103 = a becomes "5|65539=0|131103=a",
        // so a change to an id, a property or a value shows up in a comparison.
        QString record = QString::number(id);
        for (const auto &p : properties)
            record += u'|' + QString::number(p.id) + u'=' + p.value.toString();
        out << record;
    }
    return out;
}

// Both settings hold database keys, the second as a comma-separated list. The key is the plain
// name for a device database and the full path for a file.
const QString kDefaultDb = QStringLiteral("DefaultDB");
const QString kUsed = QStringLiteral("UsedDatabases");

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT
    std::optional<Seams::Messages> messages_;
private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<ObjectStore> store_;
    std::unique_ptr<DatabaseCatalogue> catalogue_;
    Seams::ScriptedCatalogueDialogs dialogs_;
    // Built with pointers to the catalogue and to dialogs_, so both must outlive it. It is
    // optional because each test needs a new one for its new catalogue.
    std::optional<Seams::CatalogueDialogsGuard<DatabaseCatalogue>> dialogsGuard_;
    int refreshes_ = 0;
    // Set by the callback that takes the place of really deleting the store and quitting, which
    // would end the test run.
    bool quitCalled_ = false;

    QString Docs(const QString &name) const { return DocumentsFolder() + u'/' + name; }

    // A record with an empty document: an empty database that needs no parsing.
    void AddRecord(const QString &name, const QString &text = QString())
    {
        // Record id 0 asks for a new record. Property 131103 carries the name and 196639 the
        // document text. A failed check leaves only this helper, so the test goes on but still
        // counts as failed.
        QVERIFY(store_->Write(0, {{65539, 0}, {131103, name}, {196639, text}}));
    }
    void AddFile(const QString &fileName, const QByteArray &content)
    {
        // The temporary folder starts without a documents folder, and mkpath also succeeds when an
        // earlier call has made it.
        QDir().mkpath(DocumentsFolder());
        QFile f(Docs(fileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A file database with one course, written through the store itself.
    void AddSavedFile(const QString &name, const QString &course)
    {
        // A bare name becomes an .xml file in the documents folder: "term" is saved as
        // Docs("term.xml"), which is also the key the catalogue later gives it.
        FileDatabase db(name);
        auto *c = new Course(&db);
        c->name = course;
        db.courses.push_back(c);
        QCOMPARE(db.Save(), S_OK);
    }

private slots:
    // Qt Test runs this before each test function and each data row. Messages are caught first, so
    // that a box shown during the rest of the setup is caught too.
    void init()
    {
        messages_.emplace();
        dir_ = std::make_unique<QTemporaryDir>();
        // The settings live in a file that outlasts a test, so a default or in-use list from the
        // previous one would otherwise steer this one.
        QFile::remove(RegistryFilePath());
        RegWriteString(QStringLiteral("DocumentsFolder"), dir_->filePath(QStringLiteral("docs")));
        const QString path = dir_->filePath(QStringLiteral("store.sqlite"));
        QVERIFY(ObjectStore::Create(path));
        store_ = ObjectStore::Open(path);
        catalogue_ = std::make_unique<DatabaseCatalogue>(store_);
        dialogs_ = Seams::ScriptedCatalogueDialogs(); // no choice left from a failed test
        dialogsGuard_.emplace(catalogue_.get(), &dialogs_);
        refreshes_ = 0;
        quitCalled_ = false;
        catalogue_->SetRefreshView([this] { ++refreshes_; });
        catalogue_->SetDeleteStoreAndQuit([this] { quitCalled_ = true; });
    }
    // The guard goes first because it points at the catalogue, and the catalogue goes before the
    // test's own hold on the store. dir_ stays until the next init replaces it, after the store
    // has been let go.
    void cleanup()
    {
        dialogsGuard_.reset();
        catalogue_.reset();
        store_.reset();
        messages_.reset();
    }

    // With no record and no file to find, the build makes one device database, marks it default
    // and in use, and writes both settings.
    void firstRunCreatesDefault()
    {
        catalogue_->BuildCatalogue();
        QCOMPARE(Names(*catalogue_), QStringList{"Default+*"});
        QCOMPARE(catalogue_->Databases()[0]->GetStoreKindName(), QStringLiteral("Device local"));
        QCOMPARE(RegReadString(kDefaultDb), QStringLiteral("Default"));
        QCOMPARE(RegReadString(kUsed), QStringLiteral("Default"));
        QCOMPARE(store_->RecordCount(), 1);
        QVERIFY(refreshes_ > 0);
        // Take hands over the boxes shown since the last Take and clears them, which is why other
        // tests call it just to drop earlier ones.
        QVERIFY(messages_->Take().isEmpty());

        // The next start finds it again rather than making another.
        catalogue_->BuildCatalogue();
        QCOMPARE(Names(*catalogue_), QStringList{"Default+*"});
        QCOMPARE(store_->RecordCount(), 1);
    }

    void defaultCannotBeMade()
    {
        // Without a store there is nowhere to keep the first database, so the list stays empty and
        // the default is null. One box gives the failure together with its reason.
        catalogue_->SetObjectStore(nullptr);
        catalogue_->BuildCatalogue();
        QVERIFY(catalogue_->Databases().empty());
        QVERIFY(!catalogue_->DefaultDatabase());
        const auto shown = messages_->Take();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith(LoadString(40003)));
        QVERIFY(shown[0].text.contains(LoadString(IDS_REASON_NO_STORE)));
        QCOMPARE(shown[0].icon, MsgIcon::Stop);
    }

    void defaultAndUsedSettings_data()
    {
        QTest::addColumn<QString>("defaultDb");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("usedAfter");
        // The named default does not exist and nothing is in use, so the first database, a, takes
        // both roles and the settings are rewritten to it.
        QTest::newRow("default missing") << "gone" << "" << QStringList{"a+*", "b", "c"} << "a";
        QTest::newRow("used a,b") << "a" << "a,b" << QStringList{"a+*", "b+", "c"} << "a,b";
        // Being the default does not put a database in use: c gets "*" without "+", and the list
        // stays "a,b".
        QTest::newRow("default c not in use") << "c" << "a,b" << QStringList{"a+", "b+", "c*"} << "a,b";
        // The list is split at commas only and not trimmed: "a b,c " gives "a b" and "c ", which
        // match none of a, b and c. Nothing is in use, and the setting is kept as written.
        QTest::newRow("pieces compared whole") << "b" << "a b,c " << QStringList{"a", "b*", "c"} << "a b,c ";
    }
    void defaultAndUsedSettings()
    {
        QFETCH(QString, defaultDb);
        QFETCH(QString, used);
        for (const char *name : {"a", "b", "c"})
            AddRecord(name);
        RegWriteString(kDefaultDb, defaultDb);
        RegWriteString(kUsed, used);
        catalogue_->BuildCatalogue();
        QTEST(Names(*catalogue_), "expected");
        QTEST(RegReadString(kUsed), "usedAfter");
        QCOMPARE(RegReadString(kDefaultDb), catalogue_->DefaultDatabase()->key);
    }

    // Five records give two databases. The record of another shape is passed over silently, while
    // the two that hold an unusable document are listed by Skipped with a reason.
    void brokenRecordIsSkippedAndNamed()
    {
        AddRecord("a");
        store_->Write(0, {{65539, 0}});                   // another shape: not a database
        AddRecord("broken", QStringLiteral("<schedule")); // not well-formed: skipped
        AddRecord("notes", QStringLiteral("<notes/>"));   // not a schedule: skipped
        AddRecord("c");
        RegWriteString(kDefaultDb, QStringLiteral("c"));
        RegWriteString(kUsed, QStringLiteral("a,c"));
        const QStringList before = RecordTexts(*store_);
        catalogue_->BuildCatalogue();
        // The records after the broken one still count; the user's default stays.
        QCOMPARE(Names(*catalogue_), (QStringList{"a+", "c+*"}));
        QCOMPARE(RegReadString(kDefaultDb), QStringLiteral("c"));
        QCOMPARE(store_->RecordCount(), 5);
        QCOMPARE(RecordTexts(*store_), before); // nothing rewritten
        const auto &skipped = catalogue_->Skipped();
        QCOMPARE(skipped.size(), size_t(2));
        QVERIFY(skipped[0].what.contains("\"broken\""));
        // "<schedule" is an unfinished tag and fails in parsing, whereas "<notes/>" parses but has
        // the wrong root, hence two different reasons.
        QCOMPARE(skipped[0].why, LoadString(IDS_REASON_NOT_WELL_FORMED));
        QCOMPARE(skipped[1].why, LoadString(IDS_REASON_NOT_SCHEDULE));
        QVERIFY(messages_->Take().isEmpty()); // told once, by ReportSkipped
        catalogue_->ReportSkipped();
        const auto shown = messages_->Take();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains(skipped[0].what) && shown[0].text.contains(skipped[1].what));
    }

    // Unlike a default that does not exist, this one is present but unreadable. Rewriting the
    // settings would lose the user's choice for good, even if the record became readable again.
    void brokenDefaultStaysRecorded()
    {
        AddRecord("a");
        AddRecord("mine", QStringLiteral("<schedule"));
        RegWriteString(kDefaultDb, QStringLiteral("mine"));
        RegWriteString(kUsed, QStringLiteral("mine"));
        catalogue_->BuildCatalogue();
        // "a" stands in for this run; the settings still name the real default.
        QCOMPARE(Names(*catalogue_), QStringList{"a+*"});
        QCOMPARE(RegReadString(kDefaultDb), QStringLiteral("mine"));
        QCOMPARE(RegReadString(kUsed), QStringLiteral("mine"));
    }

    void filesJoinTheList()
    {
        AddRecord("term");
        // Record and file share the display name "term" but differ in key. The in-use setting
        // therefore marks only the file and the default setting only the record.
        AddSavedFile("term", "Physics");
        AddFile("other.xml", "<?xml version=\"1.0\"?><notes><course name='x'/></notes>");
        const QByteArray malformed("<schedule><course name='lost'></schedule>");
        AddFile("broken.xml", malformed);
        AddFile("ignored.txt", "<schedule/>");
        RegWriteString(kUsed, Docs("term.xml")); // a file is in use by its full path
        RegWriteString(kDefaultDb, QStringLiteral("term"));
        catalogue_->BuildCatalogue();

        QStringList names = Names(*catalogue_);
        QCOMPARE(names.takeFirst(), QStringLiteral("term*")); // the device database comes first
        // Sorted so that the check does not depend on the order in which the folder lists its
        // files.
        names.sort();
        // other.xml has another root: not a schedule, so not listed (and never written).
        QCOMPARE(names, (QStringList{"term+"}));
        ScheduleDatabase *found = catalogue_->FindDatabase(QStringLiteral("term"));
        QVERIFY(found);
        // When two databases share a name, the lookup returns the first in the list, here the
        // device one.
        QCOMPARE(found, catalogue_->Databases()[0]);
        QCOMPARE(found->GetStoreKindName(), QStringLiteral("Device local"));

        // The malformed file is not listed and stays exactly as it was.
        QFile f(Docs("broken.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), malformed);
        QVERIFY(messages_->Take().isEmpty());
    }

    void activeNames()
    {
        AddRecord("a");
        AddSavedFile("b", "Physics");
        catalogue_->BuildCatalogue();
        ScheduleDatabase *a = catalogue_->FindDatabase("a");
        QVERIFY(a && catalogue_->FindDatabase("b"));
        auto *c1 = new Course(a);
        c1->name = "Physics";
        a->courses.push_back(c1);
        auto *c2 = new Course(a);
        c2->name = "Maths";
        a->courses.push_back(c2);
        // Without settings the build has already put a in use as the default, so this makes two.
        catalogue_->SetDatabaseActive(catalogue_->FindDatabase("b"), true);
        QCOMPARE(catalogue_->ActiveDatabaseNames(), QStringLiteral("a,b"));
        QStringList courses = catalogue_->ActiveCourseNames().split(u',');
        courses.sort();
        // Physics occurs in both databases but is listed once.
        QCOMPARE(courses, (QStringList{"Maths", "Physics"}));
        // The setting is written at once and holds keys, so b appears with its full path here but
        // by its display name in ActiveDatabaseNames.
        QCOMPARE(RegReadString(kUsed), QStringLiteral("a,") + Docs("b.xml"));

        catalogue_->SetDatabaseActive(a, false);
        QCOMPARE(catalogue_->ActiveDatabaseNames(), QStringLiteral("b"));
        // Physics stays although a, which also has it, is out of use, because b still provides it.
        QCOMPARE(catalogue_->ActiveCourseNames(), QStringLiteral("Physics"));
    }

    void newDatabase_data()
    {
        QTest::addColumn<bool>("asFile");
        QTest::addColumn<QString>("kind");
        QTest::newRow("local") << false << "Device local";
        QTest::newRow("file") << true << "File";
    }
    void newDatabase()
    {
        QFETCH(bool, asFile);
        catalogue_->BuildCatalogue();
        messages_->Take();
        dialogs_.newChoices.push_back(CatalogueDialogs::NewChoice{QStringLiteral("Physics"), asFile});
        catalogue_->NewDatabase();
        QCOMPARE(Names(*catalogue_), (QStringList{"Default+*", "Physics+"}));
        QTEST(catalogue_->Databases()[1]->GetStoreKindName(), "kind");
        QCOMPARE(Texts(messages_->Take()),
                 QStringList{"A new database has been created. It will be referred to as \"Physics\"."});
        // The key is read from the database because it differs by row: "Physics" for the local
        // one, a full path for the file.
        QCOMPARE(RegReadString(kUsed), "Default," + catalogue_->Databases()[1]->key);

        // It is stored: a rebuild finds it.
        catalogue_->BuildCatalogue();
        QVERIFY(catalogue_->FindDatabase("Physics"));
        QTEST(catalogue_->FindDatabase("Physics")->GetStoreKindName(), "kind");
    }

    // A cancelled dialog, a choice without a name and a name already taken are refused without a
    // message. The taken name is refused even though Default is local and the request is for a
    // file.
    void newDatabaseRefused()
    {
        catalogue_->BuildCatalogue();
        messages_->Take();
        dialogs_.newChoices.push_back(std::nullopt); // cancelled
        dialogs_.newChoices.push_back(CatalogueDialogs::NewChoice{QString(), false});
        dialogs_.newChoices.push_back(CatalogueDialogs::NewChoice{QStringLiteral("Default"), true});
        // Each call uses up one queued choice, so the number of rounds must match the choices
        // pushed above.
        for (int i = 0; i < 3; ++i)
            catalogue_->NewDatabase();
        QCOMPARE(Names(*catalogue_), QStringList{"Default+*"});
        QVERIFY(messages_->Take().isEmpty());

        catalogue_->SetObjectStore(nullptr); // the local store is unavailable
        dialogs_.newChoices.push_back(CatalogueDialogs::NewChoice{QStringLiteral("x"), false});
        catalogue_->NewDatabase();
        // Taking the store away affects only the new database; the one already loaded stays
        // listed.
        QCOMPARE(Names(*catalogue_), QStringList{"Default+*"});
        const auto shown = messages_->Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, FailureText(40002, QString(), LoadString(IDS_REASON_NO_STORE)));
        QCOMPARE(shown[0].icon, MsgIcon::Stop);
    }

    void copyDatabase()
    {
        AddSavedFile("source", "Physics");
        catalogue_->BuildCatalogue();
        messages_->Take();
        dialogs_.copyChoices.push_back(CatalogueDialogs::CopyChoice{"source", "copy", false});
        catalogue_->CopyDatabase();
        // The saved file is the only database, so it becomes the default and no "Default" is made.
        // The copy is added at the end, although a build puts device databases before files.
        QCOMPARE(Names(*catalogue_), (QStringList{"source+*", "copy+"}));
        ScheduleDatabase *copy = catalogue_->FindDatabase("copy");
        QVERIFY(copy);
        QCOMPARE(copy->GetStoreKindName(), QStringLiteral("Device local"));
        QCOMPARE(copy->courses.size(), size_t(1));
        QCOMPARE(copy->courses[0]->name, QStringLiteral("Physics"));
        // A copied course must point to its new owner; keeping the source's pointer would tie the
        // copy to another database's lifetime.
        QCOMPARE(copy->courses[0]->database, copy);
        QCOMPARE(catalogue_->FindDatabase("source")->courses.size(), size_t(1));
        QCOMPARE(Texts(messages_->Take()),
                 QStringList{"A new database has been created. It will be referred to as \"copy\"."});

        dialogs_.copyChoices.push_back(CatalogueDialogs::CopyChoice{"source", "copy", true}); // name taken
        catalogue_->CopyDatabase();
        QCOMPARE(catalogue_->Databases().size(), size_t(2));
    }

    void deleteDatabase()
    {
        AddRecord("a");
        AddRecord("b");
        catalogue_->BuildCatalogue();
        messages_->Take();
        // With no settings the first record, a, is the default, and the default cannot be deleted:
        // one Stop box appears and no question is asked.
        catalogue_->DeleteDatabase(catalogue_->FindDatabase("a"));
        auto shown = messages_->Take();
        QCOMPARE(Texts(shown), QStringList{LoadString(65033)});
        QCOMPARE(shown[0].icon, MsgIcon::Stop);

        // The answer must be set before the call, since the question is put and answered inside
        // DeleteDatabase.
        messages_->Answer(MsgAnswer::No);
        catalogue_->DeleteDatabase(catalogue_->FindDatabase("b"));
        shown = messages_->Take();
        QCOMPARE(shown[0].text, LoadString(65032));
        QCOMPARE(shown[0].buttons, MsgButtons::YesNoDefaultNo);
        QCOMPARE(shown[0].icon, MsgIcon::Warning);
        // Answering No leaves both records in the store; only the Yes below removes one.
        QCOMPARE(store_->RecordCount(), 2);

        messages_->Answer(MsgAnswer::Yes);
        catalogue_->DeleteDatabase(catalogue_->FindDatabase("b"));
        QCOMPARE(Names(*catalogue_), QStringList{"a+*"});
        QCOMPARE(store_->RecordCount(), 1);
    }

    void renameDefaultKeepsIt()
    {
        AddRecord("a");
        AddRecord("b");
        RegWriteString(kUsed, "a,b");
        catalogue_->BuildCatalogue();
        ScheduleDatabase *a = catalogue_->FindDatabase("a");
        dialogs_.names.push_back(QStringLiteral("b")); // another database's name: refused
        catalogue_->EditDatabaseProperties(nullptr, a);
        QCOMPARE(a->key, QStringLiteral("a"));
        // Shows that the dialog was opened for a, so the unchanged key comes from the refused name
        // and not from a call that did nothing.
        QCOMPARE(dialogs_.propertiesOf, a);

        dialogs_.names.push_back(QStringLiteral("renamed"));
        catalogue_->EditDatabaseProperties(nullptr, a);
        // Both settings refer to the database by key, so a rename must update both or the next
        // build would look for "a" in vain. The entry keeps its place in the list: "a,b" becomes
        // "renamed,b".
        QCOMPARE(RegReadString(kDefaultDb), QStringLiteral("renamed"));
        QCOMPARE(RegReadString(kUsed), QStringLiteral("renamed,b"));
        catalogue_->BuildCatalogue();
        QCOMPARE(Names(*catalogue_), (QStringList{"renamed+*", "b+"}));
    }

    void renameFileToItself()
    {
        AddSavedFile("term", "Physics");
        catalogue_->BuildCatalogue();
        ScheduleDatabase *term = catalogue_->FindDatabase("term");
        QVERIFY(term);
        QCOMPARE(term->key, Docs("term.xml"));
        // With the file gone, its return proves that the rename really saved, and that a
        // database's own path is not taken for a clash.
        QFile::remove(term->key); // a save must bring it back
        dialogs_.names.push_back(term->key);
        catalogue_->EditDatabaseProperties(nullptr, term);
        QVERIFY(QFileInfo::exists(Docs("term.xml")));
        QCOMPARE(term->key, Docs("term.xml"));
        QVERIFY(messages_->Take().isEmpty());
    }

    void renameOntoAFileSaysWhatIsThere()
    {
        AddSavedFile("term", "Physics");
        AddSavedFile("other", "Chemistry");
        AddFile("notes.xml", "<notes/>"); // not a schedule: not listed
        catalogue_->BuildCatalogue();
        messages_->Take();
        ScheduleDatabase *term = catalogue_->FindDatabase("term");
        const QByteArray before = ReadAll(term->key);

        // By full path, so that the dialog's name check does not catch it.
        dialogs_.names.push_back(Docs("other.xml"));
        catalogue_->EditDatabaseProperties(nullptr, term);
        QCOMPARE(Texts(messages_->Take()),
                 QStringList{FormatString(IDS_ERR_FILE_OF_OTHER_DATABASE, {QDir::toNativeSeparators(Docs("other.xml"))})});
        // A bare name this time: it stands for notes.xml, which is not in the catalogue, so only a
        // look at the file itself can stop the rename from overwriting it.
        dialogs_.names.push_back(QStringLiteral("notes"));
        catalogue_->EditDatabaseProperties(nullptr, term);
        QCOMPARE(Texts(messages_->Take()),
                 QStringList{FormatString(IDS_ERR_FILE_NOT_SCHEDULE, {QDir::toNativeSeparators(Docs("notes.xml"))})});
        // After both refusals the database keeps its key, and neither its own file nor notes.xml
        // has changed.
        QCOMPARE(term->key, Docs("term.xml"));
        QCOMPARE(ReadAll(term->key), before);
        QCOMPARE(ReadAll(Docs("notes.xml")), QByteArray("<notes/>"));
    }

    void deleteEverything()
    {
        catalogue_->BuildCatalogue();
        messages_->Answer(MsgAnswer::No);
        catalogue_->DeleteEverything();
        auto shown = messages_->Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Delete database? (Program will then quit)"));
        QCOMPARE(shown[0].icon, MsgIcon::Stop);
        QCOMPARE(shown[0].buttons, MsgButtons::YesNo);
        QVERIFY(!quitCalled_);
        // The one record is the Default database that the build created.
        QCOMPARE(store_->RecordCount(), 1);

        messages_->Answer(MsgAnswer::Yes);
        catalogue_->DeleteEverything();
        // Only the request to delete and quit is checked, as the callback set in init just raises
        // the flag.
        QVERIFY(quitCalled_);
    }
};

// A QCoreApplication is enough and no display is needed, because dialogs are scripted and message
// boxes are caught.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
