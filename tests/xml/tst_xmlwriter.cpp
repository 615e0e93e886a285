// The writer's form (exact bytes, order, escaping, colours) and round trips
// through the text and the file forms.
#include "XmlTestSupport.h"
#include "platform/MessageBox.h"
#include "storage/xml/ScheduleWriter.h"

#include <QTemporaryDir>
#include <QtTest>

// Each test builds its own databases, so the tests can run alone or in any order; what they have
// in common is the process-wide setup in initTestCase. A slot ending in _data supplies the rows
// for the slot of the same name, which reads the columns by name and type. FillLarge stands among
// the private slots too, but Qt Test runs only slots without parameters, so it stays a helper.
class TestXmlWriter : public QObject {
    Q_OBJECT

    // One course, two lectures and one task, added course first.
    static void Fill(TestDatabase &db)
    {
        // exactForm spells out every value set here, so a change to this data needs the same
        // change in its expected text. The second lecture leaves location, start and end alone,
        // which covers the written defaults "" and 0.
        Course *c = db.Add<Course>();
        c->name = "Algebra";
        c->code = "MA1";
        c->url = "http://u/";
        c->abbreviation = "Alg";
        c->startDate = MakeLocalDateTime(2003, 9, 1, 8, 15, 0);
        c->endDate = MakeLocalDateTime(2004, 2, 1, 0, 0, 0);
        c->notes = "n";
        Lecture *l1 = db.Add<Lecture>();
        l1->course = "Algebra";
        l1->location = "R1";
        l1->weekday = 1;
        l1->start = 36000;
        l1->end = 41400;
        l1->colorIndex = 2;
        Lecture *l2 = db.Add<Lecture>();
        l2->course = "Other";
        l2->annotation = "odd";
        l2->weekday = 6;
        l2->colorIndex = 7;
        Task *t = db.Add<Task>();
        t->course = "Algebra";
        t->type = "Exam";
        t->subject = "Final";
        t->completed = true;
        t->dueDate = MakeLocalDateTime(2004, 1, 20, 9, 0, 0);
    }

private slots:
    void initTestCase()
    {
        // Dates are built and written as local time, so the zone is fixed before the first one is
        // made. The September start falls in Berlin's summer time and the other dates in winter
        // time. tzset makes the C library take up the new TZ value.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        MessageSeam::Enable();
    }

    void exactForm()
    {
        TestDatabase db;
        Fill(db);
        // Lectures come before courses and tasks although Fill adds the course first: the written
        // order goes by kind, not by insertion. Unset strings still get an empty attribute, and
        // notes become the element's text.
        const QString expected = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?><schedule generator=\"Quillow\">"
            "<lecture course=\"Algebra\" location=\"R1\" annotation=\"\" weekday=\"1\" start=\"36000\" end=\"41400\""
            " color-index=\"2\" color=\"#A0A0FF\"></lecture>"
            "<lecture course=\"Other\" location=\"\" annotation=\"odd\" weekday=\"6\" start=\"0\" end=\"0\""
            " color-index=\"7\" color=\"#FFFFA0\"></lecture>"
            "<course name=\"Algebra\" code=\"MA1\" url=\"http://u/\" abbreviation=\"Alg\""
            " startDate=\"2003,9,1,8,15,0\" endDate=\"2004,2,1,0,0,0\">n</course>"
            "<task course=\"Algebra\" type=\"Exam\" subject=\"Final\" completed=\"true\""
            " dueDate=\"2004,1,20,9,0,0\"></task>"
            "</schedule>");
        QCOMPARE(WriteText(db), expected);

        const auto document = db.BuildDocument();
        QVERIFY(document);
        const QByteArray bytes = SerializeDocumentBytes(*document);
        // The file form is the same text in little-endian UTF-16 behind a byte order mark, which
        // agrees with the encoding named in the declaration.
        QCOMPARE(bytes, Encode(expected, QStringConverter::Utf16LE, true));
        // The length is passed because the literal holds zero bytes, at the first of which a plain
        // C string would end. The six bytes are the mark FF FE, then '<' and '?', low byte first.
        QVERIFY(bytes.startsWith(QByteArray("\xff\xfe<\0?\0", 6)));
        QVERIFY(MessageSeam::Take().isEmpty());
    }

    void emptyDatabase()
    {
        TestDatabase db;
        // Starting from a failure code proves that S_OK was set by the call.
        HRESULT hr = E_FAIL;
        QVERIFY(db.BuildDocument(&hr));
        QCOMPARE(hr, S_OK);
        QCOMPARE(WriteText(db), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
                                               "<schedule generator=\"Quillow\"/>"));
    }

    void colours_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("color");
        // The position in this array is the colour index, so the order is part of the check.
        const char *colours[] = {"#FFFFFF", "#A0A0A0", "#A0A0FF", "#A0FFA0",
                                 "#FFA0A0", "#A0FFFF", "#FFA0FF", "#FFFFA0"};
        for (int i = 0; i < 8; ++i)
            QTest::addRow("%d", i) << i << QString::fromLatin1(colours[i]);
        // An index past the table wraps round its eight entries: 10 - 8 = 2, the colour of row 2.
        QTest::newRow("10 is entry 2") << 10 << "#A0A0FF";
    }
    void colours()
    {
        QFETCH(int, index);
        TestDatabase db;
        db.Add<Lecture>()->colorIndex = index;
        const QString text = WriteText(db);
        QFETCH(QString, color);
        // Matching up to the end tag also pins color as the last attribute and the element as
        // empty.
        QVERIFY2(text.contains(QStringLiteral(" color=\"%1\"></lecture>").arg(color)), qPrintable(text));
    }

    void escapingRoundTrips()
    {
        // Besides markup characters this holds a surrogate pair, the CDATA end mark and a literal
        // "&amp;", which has to come back as five characters and not as '&'. The tab and line end
        // matter most in the name: attribute normalisation would turn raw ones into spaces.
        const QString hostile = QStringLiteral("a & b < c > d \"q\" 'a' \t tab\nline \u00e9 \U0001F600 ]]> &amp;");
        TestDatabase db;
        Course *c = db.Add<Course>();
        c->name = hostile;
        c->notes = hostile;
        const QString text = WriteText(db);
        QVERIFY(text.contains(QStringLiteral("a &amp; b &lt; c")));
        QVERIFY(!text.contains(QStringLiteral("a & b")));
        TestDatabase back;
        QVERIFY(LoadText(text, back));
        QCOMPARE(back.courses.size(), 1u);
        QCOMPARE(back.courses[0]->name, hostile);
        QCOMPARE(back.courses[0]->notes, hostile);
    }

    // Text with an unpaired surrogate cannot be written as it is: it comes back
    // with U+FFFD in its place, through the file form as well.
    void unpairedSurrogatesBecomeReplacements()
    {
        TestDatabase db;
        Course *c = db.Add<Course>();
        c->name = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        c->notes = QString(QChar(0xDC00));
        TestDatabase back;
        QVERIFY(LoadText(WriteText(db), back));
        QCOMPARE(back.courses[0]->name, QStringLiteral("a\uFFFDb"));
        QCOMPARE(back.courses[0]->notes, QStringLiteral("\uFFFD"));
        // UTF-16 bytes could carry a lone half unchanged, so the file form is checked on its own.
        const auto document = db.BuildDocument();
        TestDatabase fromFile;
        QVERIFY(LoadBytes(SerializeDocumentBytes(*document), fromFile));
        QCOMPARE(fromFile.courses[0]->name, QStringLiteral("a\uFFFDb"));
    }

    // A carriage return survives as a character reference in text and in
    // attributes; the reader's line-end rule would turn a raw one into LF.
    void carriageReturnsSurvive()
    {
        TestDatabase db;
        Course *c = db.Add<Course>();
        c->name = QStringLiteral("a\r\nb\rc");
        c->notes = QStringLiteral("line1\rline2\r\nline3");
        const QString text = WriteText(db);
        // In element text only the CR becomes a reference and the LF stays raw, so "\r\n" shows up
        // as "&#13;" and a real line break. The attribute's form is checked only by the round trip
        // below.
        QVERIFY2(text.contains(QStringLiteral(">line1&#13;line2&#13;\nline3</course>")), qPrintable(text));
        TestDatabase back;
        QVERIFY(LoadText(text, back));
        QCOMPARE(back.courses[0]->name, c->name);
        QCOMPARE(back.courses[0]->notes, c->notes);
    }

    // Characters XML 1.0 cannot hold are written as U+FFFD, so that every
    // reader takes the file; the text around them stays whole.
    void nonXmlCharactersBecomeReplacements_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("readBack");
        // This row is pieced together with QChar(0) because a plain C string would end at the zero
        // and leave just "a".
        QTest::newRow("U+0000") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "a\uFFFDb";
        QTest::newRow("U+0001") << "a\u0001b" << "a\uFFFDb";
        QTest::newRow("U+001F") << "\u001F" << "\uFFFD";
        QTest::newRow("U+FFFE") << "a\uFFFEb" << "a\uFFFDb";
        QTest::newRow("U+FFFF") << "\uFFFF" << "\uFFFD";
        // These must pass unchanged. U+10FFFF is the valid pair DBFF DFFF, even though its low 16
        // bits are FFFF like the non-character above.
        QTest::newRow("kept: tab, U+FFFD, U+10FFFF") << "\t\uFFFD\U0010FFFF" << "\t\uFFFD\U0010FFFF";
    }
    void nonXmlCharactersBecomeReplacements()
    {
        QFETCH(QString, written);
        TestDatabase db;
        Course *c = db.Add<Course>();
        c->name = written;
        c->notes = QStringLiteral("n") + written;
        TestDatabase back;
        QVERIFY(LoadText(WriteText(db), back));
        QTEST(back.courses[0]->name, "readBack");
        // The name went through an attribute and the notes through element text; comparing them
        // shows that both places replace the same characters.
        QCOMPARE(back.courses[0]->notes, QStringLiteral("n") + back.courses[0]->name);
    }

    // The writer that works straight from the items gives the tree writer's
    // bytes exactly, whatever the values hold.
    void directWriterMatchesTree_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << "Linear Algebra II";
        QTest::newRow("escapes") << "a & b < c > d \"q\" 'a' ]]> &amp;";
        QTest::newRow("line ends and tabs") << "a\r\nb\rc\td\ne";
        QTest::newRow("controls") << QStringLiteral("a") + QChar(0) + QStringLiteral("\u0001b\u001F");
        QTest::newRow("non-characters") << "x\uFFFEy\uFFFF";
        // U+FEFF is an ordinary character inside a value, so neither writer may drop it as a byte
        // order mark.
        QTest::newRow("pair and BOM") << "\uFEFF\u00e9 \U0001F600 \U0010FFFF";
        QTest::newRow("escape, then lone high") << QStringLiteral("& ") + QChar(0xD800) + QStringLiteral("b \"q\"");
        // The last unit is a high half with nothing after it, which catches a writer that looks
        // for the second half past the end of the string.
        QTest::newRow("lone low, lone high last") << QString(QChar(0xDC00)) + QStringLiteral("<") + QChar(0xDBFF);
    }
    void directWriterMatchesTree()
    {
        QFETCH(QString, value);
        TestDatabase db;
        Fill(db);
        Course *c = db.courses[0];
        // The same value goes into attributes and, through notes, into element text, so both kinds
        // of escaping are compared.
        c->name = c->notes = value;
        Lecture *l = db.lectures[0];
        l->course = l->location = l->annotation = l->notes = value;
        l->weekday = -3; // written as held
        Task *t = db.tasks[0];
        t->subject = t->notes = value;
        const auto document = db.BuildDocument();
        QVERIFY(document);
        QCOMPARE(ScheduleWriter::Text(db), SerializeDocumentText(*document));
        QCOMPARE(ScheduleWriter::FileBytes(db), SerializeDocumentBytes(*document));
    }

    void directWriterOfEmptyDatabase()
    {
        TestDatabase db;
        // With no items the root takes its self-closing form, which the direct writer has to match
        // as well.
        QCOMPARE(ScheduleWriter::FileBytes(db), SerializeDocumentBytes(*db.BuildDocument()));
    }

    // A document of many pieces: escapes that outgrow the writer's estimate,
    // and more distinct dates than it keeps formatted.
    static void FillLarge(TestDatabase &db)
    {
        for (int i = 0; i < 4000; ++i) {
            Task *t = db.Add<Task>();
            t->subject = QStringLiteral("Sheet %1").arg(i);
            // Each '&' grows to the five characters of "&amp;", so these notes take 1000
            // characters, or 2000 bytes in UTF-16: about 8 MB over the 4000 tasks.
            t->notes = QString(200, u'&');
            // A step of 3607 seconds changes the hour and the second each time, so no two tasks
            // share a date.
            t->dueDate = MakeLocalDateTime(2003, 1, 1, 0, 0, 0) + DateTime(i) * 3607;
            Course *c = db.Add<Course>();
            c->name = QStringLiteral("\"%1\" <b>").arg(i);
            // The conversion comes first so that the product is worked out in DateTime: 3999 *
            // 604800 = 2,418,595,200 would overflow a 32-bit int.
            c->startDate = DateTime(i) * 86400 * 7;
        }
    }

    void piecesMakeTheFileForm()
    {
        TestDatabase db;
        FillLarge(db);
        QByteArray handed, bytes;
        int pieces = 0;
        // The sink gets the pieces in order and returns true to ask for more, while the last
        // argument collects the whole output.
        QVERIFY(ScheduleWriter::FileBytes(
            db, [&](const char *data, qsizetype size) { ++pieces; handed.append(data, size); return true; }, &bytes));
        QVERIFY2(pieces > 4, qPrintable(QString::number(pieces)));
        QCOMPARE(bytes, SerializeDocumentBytes(*db.BuildDocument()));
        // Equality here means that no piece was lost, repeated or handed over out of order.
        QCOMPARE(handed, bytes);
        QCOMPARE(ScheduleWriter::FileBytes(db), bytes);
    }

    // A sink that fails is not asked again; the bytes are whole all the same.
    void failedSinkStopsThePieces()
    {
        TestDatabase db;
        FillLarge(db);
        QByteArray bytes;
        int pieces = 0;
        // The first call returns true (1 < 2) and the second false (2 < 2), so a count of exactly
        // 2 shows that no third call followed.
        QVERIFY(!ScheduleWriter::FileBytes(
            db, [&](const char *, qsizetype) { return ++pieces < 2; }, &bytes));
        QCOMPARE(pieces, 2);
        QCOMPARE(bytes, ScheduleWriter::FileBytes(db));
    }

    // Through both forms, every field comes back as it was written.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("viaFile");
        QTest::newRow("text") << false;
        QTest::newRow("file") << true;
    }
    void roundTrip()
    {
        QFETCH(bool, viaFile);
        TestDatabase db;
        Fill(db);
        db.tasks[0]->notes = "line 1\nline 2";
        // Spaces around other text are kept, unlike the all-blank notes in
        // whiteSpaceNotesReadBackEmpty.
        db.lectures[1]->notes = "  padded  ";
        TestDatabase back;
        if (viaFile) {
            QTemporaryDir dir;
            const QString path = dir.filePath("round.xml");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(SerializeDocumentBytes(*db.BuildDocument()));
            // Closing flushes the buffered bytes before the file is opened again by its path.
            file.close();
            pugi::xml_document document;
            QVERIFY(LoadDocumentFile(path, document));
            QCOMPARE(back.LoadDocument(document), S_OK);
        } else {
            QVERIFY(LoadText(WriteText(db), back));
        }
        // A failed QCOMPARE returns from the test, so the indexing below is reached only when the
        // items are there.
        QCOMPARE(back.courses.size(), 1u);
        QCOMPARE(back.lectures.size(), 2u);
        QCOMPARE(back.tasks.size(), 1u);
        const Course *a = db.courses[0], *b = back.courses[0];
        QCOMPARE(b->name, a->name);
        QCOMPARE(b->code, a->code);
        QCOMPARE(b->url, a->url);
        QCOMPARE(b->abbreviation, a->abbreviation);
        QCOMPARE(b->startDate, a->startDate);
        QCOMPARE(b->endDate, a->endDate);
        QCOMPARE(b->notes, a->notes);
        // Comparing by position also checks that the lectures keep their order.
        for (int i = 0; i < 2; ++i) {
            const Lecture *x = db.lectures[i], *y = back.lectures[i];
            QCOMPARE(y->course, x->course);
            QCOMPARE(y->location, x->location);
            QCOMPARE(y->annotation, x->annotation);
            QCOMPARE(y->weekday, x->weekday);
            QCOMPARE(y->start, x->start);
            QCOMPARE(y->end, x->end);
            QCOMPARE(y->colorIndex, x->colorIndex);
            QCOMPARE(y->notes, x->notes);
        }
        const Task *s = db.tasks[0], *t = back.tasks[0];
        QCOMPARE(t->course, s->course);
        QCOMPARE(t->type, s->type);
        QCOMPARE(t->subject, s->subject);
        QCOMPARE(t->completed, s->completed);
        QCOMPARE(t->dueDate, s->dueDate);
        QCOMPARE(t->notes, s->notes);
    }

    void whiteSpaceNotesReadBackEmpty()
    {
        TestDatabase db;
        db.Add<Task>()->notes = " \n ";
        TestDatabase back;
        QVERIFY(LoadText(WriteText(db), back));
        QVERIFY(back.tasks[0]->notes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestXmlWriter)
#include "tst_xmlwriter.moc"
