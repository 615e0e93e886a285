// Files opened from outside: copied into the documents folder and added to
// the catalogue, with a question before a file is replaced, a refusal for
// anything that is no schedule, and names that keep the copy in the folder.
#include "common/Seams.h"
#include "app/OpenFiles.h"
#include "model/Course.h"
#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "storage/CatalogueFixture.h"
#include "storage/DocumentsFolder.h"

#include <QStringEncoder>
#include <QtTest>

#include <sys/stat.h>

namespace {

// UTF-16 with a byte order mark. A new encoder each time writes the mark anew, so two calls with
// the same name give equal bytes, and the result serves both as the file to open and as the
// expected copy. The name goes in unescaped and must hold no XML markup.
QByteArray Utf16Schedule(const QString &course)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><schedule generator=\"Quillow\">"
                                  "<course name=\"%1\" code=\"C1\"/></schedule>")
                       .arg(course));
}

// The same schedule in the shape another program might write: UTF-8, no byte order mark, line
// breaks and fewer attributes.
QByteArray Utf8Schedule(const QString &course)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<schedule>\n  <course name=\"%1\"/>\n</schedule>\n")
        .arg(course)
        .toUtf8();
}

// Replaces what is there and reports false unless all bytes were taken. An empty array still
// creates the file.
bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that can't be opened reads as empty, so a comparison with schedule bytes fails without a
// separate check.
QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A null database gives an empty list, so a lookup that found nothing fails the comparison with
// the expected names instead of crashing.
QStringList CourseNames(const ScheduleDatabase *db)
{
    QStringList names;
    if (db)
        for (const Course *c : db->courses)
            names << c->name;
    return names;
}

} // namespace

class TestOpenFiles : public QObject {
    Q_OBJECT
    Seams::Messages messages_; // for the whole run

    // Rebuilt by init and released by cleanup, so each test and each data row has its own
    // catalogue.
    CatalogueFixture fixture_;
    QTemporaryDir outside_; // where the files to open come from

    QString Docs() const { return DocumentsFolder(); }
    QString Outside(const QString &name) const { return outside_.filePath(name); }
    // Lists hidden and special entries as well, so a temporary file left behind shows up; sorted
    // by name, so whole lists can be compared.
    QStringList DocsEntries() const
    {
        return QDir(Docs()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    FileOpener::Result Open(const QString &path)
    {
        FileOpener opener(*fixture_.catalogue);
        return opener.Open(path);
    }

private slots:

    void init()
    {
        QVERIFY(fixture_.Build({QStringLiteral("Local")}, QStringLiteral("Local"), QStringLiteral("Local")));
        // Some tests put files here before opening anything, so the folder has to exist already.
        QVERIFY(QDir().mkpath(Docs()));
        messages_.Take();
    }

    void cleanup()
    {
        // The catalogue goes first, so that it isn't left holding files that the next lines
        // delete.
        fixture_.catalogue.reset();
        QDir(Docs()).removeRecursively();
        // Empties the temporary folder by deleting and recreating it under the same path, which
        // outside_ goes on using.
        QDir(outside_.path()).removeRecursively();
        QDir().mkpath(outside_.path());
    }

    void copiesIntoDocumentsFolder_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("as Quillow writes it") << Utf16Schedule(QStringLiteral("Algebra"));
        QTest::newRow("UTF-8 from elsewhere") << Utf8Schedule(QStringLiteral("Algebra"));
    }
    void copiesIntoDocumentsFolder()
    {
        QFETCH(QByteArray, bytes);
        const QString source = Outside(QStringLiteral("Term plan.xml"));
        QVERIFY(Write(source, bytes));

        QCOMPARE(Open(source), FileOpener::Result::Opened);
        QVERIFY(messages_.Take().isEmpty());
        QCOMPARE(DocsEntries(), QStringList{QStringLiteral("Term plan.xml")});
        QCOMPARE(Read(Docs() + QStringLiteral("/Term plan.xml")), bytes); // copied byte for byte
        QCOMPARE(Read(source), bytes);
        const ScheduleDatabase *db = fixture_.catalogue->FindDatabase(QStringLiteral("Term plan"));
        QVERIFY(db);
        QVERIFY(db->active);
        QCOMPARE(CourseNames(db), QStringList{QStringLiteral("Algebra")});
        QVERIFY(fixture_.catalogue->FindDatabase(QStringLiteral("Local"))); // the others stay
    }

    void asksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace") << true;
        QTest::newRow("keep") << false;
    }
    void asksBeforeReplacing()
    {
        QFETCH(bool, replace);
        const QString target = Docs() + QStringLiteral("/plan.xml");
        QVERIFY(Write(target, Utf16Schedule(QStringLiteral("Old"))));
        // The catalogue has to know the old file first, so that the replacing row shows its
        // courses being read again.
        fixture_.catalogue->BuildCatalogue();
        const QString source = Outside(QStringLiteral("plan.xml"));
        QVERIFY(Write(source, Utf16Schedule(QStringLiteral("New"))));

        // Set before Open, because the question comes up inside that call.
        messages_.Answer(replace ? MsgAnswer::Yes : MsgAnswer::No);
        QCOMPARE(Open(source), replace ? FileOpener::Result::Opened : FileOpener::Result::Declined);
        const QList<MessageSeam::Shown> shown = messages_.Take();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains(QStringLiteral("\"plan.xml\"")));
        QCOMPARE(shown[0].buttons, MsgButtons::YesNoDefaultNo);

        const QString kept = replace ? QStringLiteral("New") : QStringLiteral("Old");
        // Whole bytes and parsed courses are both compared: the file and the catalogue have to
        // agree after either answer.
        QCOMPARE(Read(target), Utf16Schedule(kept));
        QCOMPARE(CourseNames(fixture_.catalogue->FindDatabase(QStringLiteral("plan"))), QStringList{kept});
        QCOMPARE(DocsEntries(), QStringList{QStringLiteral("plan.xml")}); // no temporary file left
    }

    // A local database of that name keeps it; the copy takes the next free one.
    void nameOfALocalDatabase()
    {
        // Local comes from init and isn't a file in the folder, so nothing is replaced and no
        // question is asked; the copy is numbered "Local (2)".
        const QString source = Outside(QStringLiteral("Local.xml"));
        QVERIFY(Write(source, Utf16Schedule(QStringLiteral("Copied"))));
        QCOMPARE(Open(source), FileOpener::Result::Opened);
        QVERIFY(messages_.Take().isEmpty());
        QCOMPARE(DocsEntries(), QStringList{QStringLiteral("Local (2).xml")});
        QCOMPARE(CourseNames(fixture_.catalogue->FindDatabase(QStringLiteral("Local (2)"))),
                 QStringList{QStringLiteral("Copied")});
        QVERIFY(CourseNames(fixture_.catalogue->FindDatabase(QStringLiteral("Local"))).isEmpty());
    }

    // The file the catalogue already reads from is not copied over itself.
    void fileAlreadyInDocumentsFolder()
    {
        // The catalogue isn't rebuilt after the write, so Open has to bring the file in itself.
        // The name exists in the folder, yet there is no question, as source and target are the
        // same file.
        const QString target = Docs() + QStringLiteral("/mine.xml");
        QVERIFY(Write(target, Utf16Schedule(QStringLiteral("Mine"))));
        QCOMPARE(Open(target), FileOpener::Result::Opened);
        QVERIFY(messages_.Take().isEmpty());
        QCOMPARE(Read(target), Utf16Schedule(QStringLiteral("Mine")));
        QVERIFY(fixture_.catalogue->FindDatabase(QStringLiteral("mine")));
    }

    void refusesWhatIsNoSchedule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // null: made by the test
        // An empty array that isn't null: the file is created with no bytes, unlike the null rows
        // further down.
        QTest::newRow("empty") << QStringLiteral("empty.xml") << QByteArray("");
        QTest::newRow("not well-formed") << QStringLiteral("broken.xml") << QByteArray("<schedule><course name='a'>");
        QTest::newRow("other XML") << QStringLiteral("feed.xml") << QByteArray("<?xml version=\"1.0\"?><rss/>");
        QTest::newRow("text") << QStringLiteral("notes.txt") << QByteArray("Monday: algebra\n");
        QTest::newRow("missing") << QStringLiteral("missing.xml") << QByteArray();
        QTest::newRow("folder") << QStringLiteral("folder.xml") << QByteArray();
        QTest::newRow("FIFO") << QStringLiteral("pipe.xml") << QByteArray();
    }
    void refusesWhatIsNoSchedule()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString source = Outside(name);
        // Null bytes mean there is no plain file to write: the missing row then stays without
        // anything at the path. Opening a FIFO for reading waits for a writer, and none comes
        // here, so a plain open would block the test.
        if (!bytes.isNull())
            QVERIFY(Write(source, bytes));
        else if (name == u"folder.xml")
            QVERIFY(QDir().mkpath(source));
        else if (name == u"pipe.xml")
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0); // must not hang

        QCOMPARE(Open(source), FileOpener::Result::Refused);
        const QList<MessageSeam::Shown> shown = messages_.Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, MsgIcon::Stop);
        QVERIFY2(shown[0].text.contains(source), qPrintable(shown[0].text));
        QVERIFY(DocsEntries().isEmpty());
        QCOMPARE(fixture_.catalogue->Databases().size(), size_t(1));
    }

    void safeDocumentFileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/home/a/plan.xml" << "plan.xml";
        QTest::newRow("suffix in capitals") << "/home/a/Plan.XML" << "Plan.xml";
        QTest::newRow("no suffix") << "notes" << "notes.xml";
        QTest::newRow("other suffix") << "/tmp/term.schedule" << "term.schedule.xml";
        QTest::newRow("list separators") << "/tmp/a,b;c:d.xml" << "a_b_c_d.xml";
        // A backslash separates folders like a slash, so what counts is the part after the last
        // one.
        QTest::newRow("backslash") << "/tmp/..\\..\\evil.xml" << "evil.xml";
        QTest::newRow("control characters") << QStringLiteral("/tmp/a\nb\tc\x7f.xml") << "a_b_c_.xml";
        QTest::newRow("hidden") << "/tmp/.plan.xml" << "plan.xml";
        // Taking off .xml leaves "..", and dropping leading dots leaves nothing, so the fallback
        // name is used.
        QTest::newRow("dots only") << "/tmp/...xml" << "untitled.xml";
        QTest::newRow("dot dot") << "/tmp/.." << "untitled.xml";
        QTest::newRow("blank") << "/tmp/  .xml" << "untitled.xml";
        QTest::newRow("trailing separator") << "/tmp/" << "untitled.xml";
    }
    void safeDocumentFileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(FileOpener::DocumentFileName(path), name);
    }

    void longNamesFitTheFileSystem_data()
    {
        QTest::addColumn<QString>("stem");
        // All three stems are over 255 bytes once encoded as UTF-8: 300, then 200 * 2 = 400, then
        // 100 * 4 = 400, before .xml is added.
        QTest::newRow("ASCII") << QString(300, u'a');
        QTest::newRow("two-byte") << QString(200, QChar(0xE4));
        QTest::newRow("surrogate pairs") << QString::fromUcs4(std::u32string(100, U'\U0001F4DA').c_str());
    }
    void longNamesFitTheFileSystem()
    {
        QFETCH(QString, stem);
        const QString name = FileOpener::DocumentFileName(QStringLiteral("/tmp/") + stem + QStringLiteral(".xml"));
        QVERIFY(name.endsWith(QStringLiteral(".xml")));
        QVERIFY(QFile::encodeName(name).size() <= 255);
        // The lower bound catches cutting too much. With 4-byte characters 251 bytes are left for
        // the stem, so 62 of them fit: 248 + 4 = 252 bytes.
        QVERIFY(QFile::encodeName(name).size() > 240);
        // A cut inside a multi-byte character or between two surrogates would not survive the way
        // to bytes and back.
        QCOMPARE(QString::fromUtf8(QFile::encodeName(name)), name); // no half character
    }

    // A hostile name still lands in the documents folder, and a link there is
    // replaced itself: the file it pointed to, outside, is never written.
    void neverWritesOutsideTheFolder()
    {
        const QString victim = Outside(QStringLiteral("victim.xml"));
        QVERIFY(Write(victim, Utf16Schedule(QStringLiteral("Victim"))));
        QVERIFY(QFile::link(victim, Docs() + QStringLiteral("/link.xml")));
        QVERIFY(QDir().mkpath(Outside(QStringLiteral("in"))));
        // Same name as the link in the documents folder, so opening it asks to replace.
        const QString source = Outside(QStringLiteral("in/link.xml"));
        QVERIFY(Write(source, Utf16Schedule(QStringLiteral("New"))));
        const QString odd = Outside(QStringLiteral("in/..,term.xml"));
        QVERIFY(Write(odd, Utf16Schedule(QStringLiteral("Odd"))));

        // Meant for link.xml; the other file gets the free name _term.xml, as the leading dots go
        // and the comma turns into an underscore.
        messages_.Answer(MsgAnswer::Yes);
        QCOMPARE(Open(source), FileOpener::Result::Opened);
        QCOMPARE(Open(odd), FileOpener::Result::Opened);
        QCOMPARE(Read(victim), Utf16Schedule(QStringLiteral("Victim")));
        const QFileInfo link(Docs() + QStringLiteral("/link.xml"));
        // Had the copy been written through the link, the link would remain and victim.xml would
        // hold the new course.
        QVERIFY(!link.isSymLink());
        QCOMPARE(Read(link.filePath()), Utf16Schedule(QStringLiteral("New")));
        QCOMPARE(DocsEntries(), (QStringList{QStringLiteral("_term.xml"), QStringLiteral("link.xml")}));
        // The source folder keeps its two files and gains no temporary ones. Hidden entries are
        // listed because one name starts with a dot.
        QCOMPARE(QDir(Outside(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{QStringLiteral("..,term.xml"), QStringLiteral("link.xml")}));
    }

    void calendarsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // null: no file
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not iCalendar") << QByteArray("Monday: algebra\n");
    }
    void calendarsRefused()
    {
        QFETCH(QByteArray, bytes);
        // The suffix decides, in capitals or not; ics as the name of an XML file doesn't count.
        QVERIFY(FileOpener::IsCalendarFile(QStringLiteral("/tmp/Term.ICS")));
        QVERIFY(!FileOpener::IsCalendarFile(QStringLiteral("/tmp/ics.xml")));
        const QString path = Outside(QStringLiteral("term.ics"));
        if (!bytes.isNull())
            QVERIFY(Write(path, bytes));
        QCOMPARE(Open(path), FileOpener::Result::Refused);
        const QList<MessageSeam::Shown> shown = messages_.Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, MsgIcon::Stop);
        QVERIFY(shown[0].text.contains(path));
        QVERIFY(DocsEntries().isEmpty());
        // Reads the store again, so a half-finished import that was saved would show as well.
        fixture_.catalogue->BuildCatalogue();
        QCOMPARE(fixture_.catalogue->Databases().size(), size_t(1));
        QVERIFY(fixture_.catalogue->Databases().front()->courses.empty());
    }

    // A calendar goes into the default database, which is saved at once.
    void calendarIsImported()
    {
        const QString path = Outside(QStringLiteral("term.ics"));
        // 7 September 2026 is a Monday, in line with BYDAY=MO. The weekly event becomes a single
        // lecture, not one per date.
        QVERIFY(Write(path, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                            "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Seminar\r\n"
                            "DTSTART:20260907T090000\r\nDTEND:20260907T100000\r\n"
                            "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
        // The result is kept and checked after the message count, so that a failure prints what
        // the box said.
        const FileOpener::Result result = Open(path);
        const QList<MessageSeam::Shown> shown = messages_.Take();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(result == FileOpener::Result::Opened, qPrintable(shown[0].text));
        QCOMPARE(shown[0].icon, MsgIcon::Information);
        fixture_.catalogue->BuildCatalogue(); // what was stored
        const ScheduleDatabase *db = fixture_.catalogue->FindDatabase(QStringLiteral("Local"));
        QVERIFY(db);
        QCOMPARE(db->lectures.size(), size_t(1));
        // Unlike a schedule, a calendar isn't copied into the folder.
        QVERIFY(DocsEntries().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOpenFiles)
#include "tst_openfiles.moc"
