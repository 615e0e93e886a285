// The reader's rules: numbers, flags, dates and notes of the item elements,
// the structure it accepts, the encodings it takes and what it refuses.
#include "XmlTestSupport.h"

#include <QtTest>
#include <climits>

// The tests share no database: each makes its own TestDatabase and loads one small document into
// it. The time zone is the one thing they have in common, and a test that changes it has to put it
// back.
class TestXmlReader : public QObject {
    Q_OBJECT

    static QString One(const QString &element) { return Schedule(element); }

private slots:
    void initTestCase()
    {
        // Dates are compared as local times, so the zone is fixed before any test runs. The C
        // library may keep the zone it has read, and tzset makes it take up the new value.
        qputenv("TZ", "UTC");
        tzset();
    }

    void lectureNumbers_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<int>("colorIndex");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // An end before the start is replaced by the start plus a quarter of an hour: 36000 + 900
        // = 36900.
        QTest::newRow("end before start") << "start='36000' end='32400'" << 0 << 0 << 36000 << 36900;
        // The same rule would give 86000 + 900 = 86900, past the last second of the day, so the
        // result stops at 86399.
        QTest::newRow("quarter past the day capped") << "start='86000' end='100'" << 0 << 0 << 86000 << 86399;
        // Times wrap at 86400, weekdays at 7 and colours at 8: 90000 gives 3600, 95400 gives 9000,
        // 9 gives 2 and 11 gives 3.
        QTest::newRow("beyond a day wraps")
            << "start='90000' end='95400' weekday='9' color-index='11'" << 2 << 3 << 3600 << 9000;
        // An equal end is not an end before the start, so the quarter of an hour is not added.
        QTest::newRow("zero length kept") << "start='3600' end='3600'" << 0 << 0 << 3600 << 3600;
        QTest::newRow("all missing") << "" << 0 << 0 << 0 << 0;
        // Negative values wrap to the top of the range, where the plain C++ remainder would stay
        // at -1. Both times become 86399 and, being equal, are left as they are.
        QTest::newRow("negative wraps into range")
            << "weekday='-1' color-index='-1' start='-1' end='-1'" << 6 << 7 << 86399 << 86399;
        // Leading space and a sign are skipped and reading stops at the first character that is no
        // digit, so the values are 3, 0, 0 and 12. Text without digits counts as zero, not as an
        // error.
        QTest::newRow("number rule") << "weekday=' +3x' color-index='abc' start='-' end='12e3'" << 3 << 0 << 0 << 12;
        // Values beyond int are held at its limits before they wrap. The start becomes 2147483647
        // % 86400 = 11647 and the end 86400 - 11648 = 74752, which lies after the start and so is
        // kept.
        QTest::newRow("overflow saturates")
            << "weekday='99999999999' start='99999999999' end='-99999999999'" << INT_MAX % 7 << 0
            << INT_MAX % 86400 << 86400 + INT_MIN % 86400;
        QTest::newRow("names are case-sensitive") << "Weekday='3' START='100'" << 0 << 0 << 0 << 0;
    }
    void lectureNumbers()
    {
        QFETCH(QString, attributes);
        TestDatabase db;
        QVERIFY(LoadText(One(QStringLiteral("<lecture %1/>").arg(attributes)), db));
        // Stops the test before the index below could reach into an empty list.
        QCOMPARE(db.lectures.size(), 1u);
        const Lecture *l = db.lectures[0];
        // QTEST compares with the column of that name in the current row, so these columns need no
        // QFETCH.
        QTEST(l->weekday, "weekday");
        QTEST(l->colorIndex, "colorIndex");
        QTEST(l->start, "start");
        QTEST(l->end, "end");
        QCOMPARE(l->database, &db);
    }

    void taskCompleted_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<bool>("completed");
        // Only the exact lower-case word sets the flag. The other rows are near misses, and none
        // of them may be an error: the task is still loaded, as not completed.
        QTest::newRow("true") << "completed='true'" << true;
        QTest::newRow("capitals") << "completed='TRUE'" << false;
        QTest::newRow("title case") << "completed='True'" << false;
        QTest::newRow("one") << "completed='1'" << false;
        QTest::newRow("padded") << "completed=' true'" << false;
        QTest::newRow("empty") << "completed=''" << false;
        QTest::newRow("missing") << "" << false;
    }
    void taskCompleted()
    {
        QFETCH(QString, attribute);
        TestDatabase db;
        QVERIFY(LoadText(One(QStringLiteral("<task %1/>").arg(attribute)), db));
        QCOMPARE(db.tasks.size(), 1u);
        QTEST(db.tasks[0]->completed, "completed");
    }

    void textFieldsAndDates()
    {
        TestDatabase db;
        // The attributes stand in mixed order, and the course has one the reader does not know, so
        // fields must be found by name and the unknown one passed over.
        QVERIFY(LoadText(One(QStringLiteral(
                             "<course endDate='2004,2,10,0,0,0' abbreviation='LA' url='http://x/?a=1&amp;b=2'"
                             " code='MA 101' name='Linear &lt;Algebra&gt;' startDate='2003,13,1' color='x'/>"
                             "<task subject='Sheet 1' type='Lab' course='LA' dueDate='2003,9,,8'/>"
                             "<lecture course='LA' location='Room 5' annotation='odd weeks'/>")),
                         db));
        QCOMPARE(db.courses.size(), 1u);
        const Course *c = db.courses[0];
        QCOMPARE(c->name, QStringLiteral("Linear <Algebra>"));
        QCOMPARE(c->code, QStringLiteral("MA 101"));
        QCOMPARE(c->url, QStringLiteral("http://x/?a=1&b=2"));
        QCOMPARE(c->abbreviation, QStringLiteral("LA"));
        // Month 13 of 2003 carries over into January 2004, and the missing time fields are zero.
        QCOMPARE(c->startDate, MakeLocalDateTime(2004, 1, 1, 0, 0, 0));
        QCOMPARE(c->endDate, MakeLocalDateTime(2004, 2, 10, 0, 0, 0));
        const Task *t = db.tasks[0];
        QCOMPARE(t->subject, QStringLiteral("Sheet 1"));
        QCOMPARE(t->type, QStringLiteral("Lab"));
        QCOMPARE(t->course, QStringLiteral("LA"));
        // The empty day field between the two commas counts as the first of the month. It still
        // holds its place, so the 8 is read as the hour.
        QCOMPARE(t->dueDate, MakeLocalDateTime(2003, 9, 1, 8, 0, 0));
        const Lecture *l = db.lectures[0];
        QCOMPARE(l->course, QStringLiteral("LA"));
        QCOMPARE(l->location, QStringLiteral("Room 5"));
        QCOMPARE(l->annotation, QStringLiteral("odd weeks"));
    }

    void missingAttributesGiveDefaults()
    {
        TestDatabase db;
        QVERIFY(LoadText(One(QStringLiteral("<course/><task/>")), db));
        // A missing date is not left unset: it becomes midnight on 1 January 1988, local time.
        // Code that reads items can therefore count on a date being there.
        const DateTime start1988 = MakeLocalDateTime(1988, 1, 1, 0, 0, 0);
        QVERIFY(db.courses[0]->name.isEmpty() && db.courses[0]->url.isEmpty());
        QCOMPARE(db.courses[0]->startDate, start1988);
        QCOMPARE(db.courses[0]->endDate, start1988);
        QCOMPARE(db.tasks[0]->dueDate, start1988);
        QVERIFY(db.tasks[0]->subject.isEmpty() && db.tasks[0]->type.isEmpty());
    }

    // The document's date reader must agree with ParseDateTime on every text,
    // in zones with and without daylight saving (also changes at midnight).
    void dateTextsAgree_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        // The two texts for 2106 lie on either side of the largest unsigned 32-bit count of
        // seconds since 1970, and the one for 1969 is a second before that count begins. The one
        // with month 13 has every later field but the day past its range.
        for (const char *text : {"", "2004", "2003,9,1,8,15,0", "2003,9,1,8,15,0,99", "2003,9,,8", ",,,,,",
                                 " +2003, 9x,1,-1", "abc,5", "2003,13,1,24,60,60", "99999999999,1",
                                 "2106,2,7,6,28,15", "2106,2,7,6,28,16", "1969,12,31,23,59,59", "-,+,"})
            QTest::newRow(text) << QByteArray("UTC") << QString::fromLatin1(text);
        // In Berlin 2:30 does not exist on the first day and comes twice on the second. Sao Paulo
        // skips the hour after midnight and later repeats the last hour of a day, and Lord Howe
        // moves by half an hour.
        const char *changes[][2] = {{"Europe/Berlin", "2003,3,30"}, {"Europe/Berlin", "2003,10,26"},
                                    {"America/Sao_Paulo", "2018,11,4"}, {"America/Sao_Paulo", "2019,2,16"},
                                    {"Australia/Lord_Howe", "2003,10,26"}};
        for (const auto &[zone, day] : changes)
            for (const char *time : {"0,0,0", "0,30,0", "1,59,59", "2,0,0", "2,30,0", "3,0,0", "23,59,59"})
                QTest::addRow("%s %s,%s", zone, day, time) << QByteArray(zone) << QStringLiteral("%1,%2").arg(day, time);
    }
    void dateTextsAgree()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        // The zone must be in place before the document is loaded, and stay until ParseDateTime
        // has run below, because both turn local times into points in time.
        qputenv("TZ", zone);
        tzset();
        TestDatabase db;
        // Twice in one document: the second is read through what the first left behind.
        const QString task = QStringLiteral("<task dueDate='%1'/>").arg(text.toHtmlEscaped());
        QVERIFY(LoadText(One(task + task), db));
        const DateTime expected = ParseDateTime(text);
        QCOMPARE(db.tasks[0]->dueDate, expected);
        QCOMPARE(db.tasks[1]->dueDate, expected);
        // The other tests count on the zone set in initTestCase.
        qputenv("TZ", "UTC");
        tzset();
    }

    void notes_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("notes");
        QTest::newRow("plain") << "Bring the calculator" << "Bring the calculator";
        QTest::newRow("escaped") << "a &amp; b &lt; c &gt; d" << "a & b < c > d";
        // U+FEFF is a byte-order mark only at the very start of a document. Inside an element it
        // is an ordinary character and must survive.
        QTest::newRow("leading U+FEFF kept") << "\ufeffx" << "\ufeffx";
        // Text that holds more than white space keeps its outer spaces and line breaks, while
        // white space by itself, further down, gives empty notes.
        QTest::newRow("line breaks kept") << "  one\ntwo  " << "  one\ntwo  ";
        QTest::newRow("last text node wins") << "first<x>inner</x>second" << "second";
        QTest::newRow("cdata ignored") << "text<![CDATA[cdata]]>" << "text";
        QTest::newRow("only cdata") << "<![CDATA[cdata]]>" << "";
        // The comment makes two text nodes out of one run of text, and the later one replaces the
        // earlier.
        QTest::newRow("comment splits") << "before<!--c-->after" << "after";
        QTest::newRow("white space only") << " \n\t " << "";
        QTest::newRow("none") << "" << "";
    }
    void notes()
    {
        QFETCH(QString, content);
        TestDatabase db;
        QVERIFY(LoadText(One(QStringLiteral("<lecture>%1</lecture>").arg(content)), db));
        QTEST(db.lectures[0]->notes, "notes");
    }

    void structure_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("expected"); // kinds and names in list order
        // A foreign root is no error at this level: LoadText must still succeed, and the list of
        // items stays empty.
        QTest::newRow("wrong root case") << "<Schedule><course name='a'/></Schedule>" << "";
        QTest::newRow("other root") << "<lectures><course name='a'/></lectures>" << "";
        // The task stands between the two courses in the document but comes last in the expected
        // list, as the test gathers the courses first and the tasks after them.
        QTest::newRow("unknown and capitalised skipped")
            << Schedule("<Course name='x'/><course name='a'/><item/><task subject='t'/><course name='b'/>")
            << "c:a c:b t:t";
        QTest::newRow("nested items ignored")
            << Schedule("<group><course name='x'/></group><course name='a'><course name='y'/></course>") << "c:a";
        QTest::newRow("comments, instructions and text between")
            << "<?xml version='1.0'?><!--c--><?pi x?>" + Schedule("text<!--c--><?pi?><course name='a'/>\n")
            << "c:a";
        QTest::newRow("no generator, extra attributes")
            << "<schedule other='1'><course extra='e' name='a' code='c'/></schedule>" << "c:a";
        // The text is already decoded when it is parsed, so the encoding named in the declaration
        // must not be applied to it again.
        QTest::newRow("declaration naming another encoding")
            << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Schedule("<course name='\u00e9'/>")
            << "c:\u00e9";
        QTest::newRow("document type without internal subset")
            << "<?xml version='1.0'?><!DOCTYPE schedule SYSTEM 'schedule.dtd'>" + Schedule("<course name='a'/>")
            << "c:a";
    }
    void structure()
    {
        QFETCH(QString, document);
        TestDatabase db;
        QVERIFY(LoadText(document, db));
        QStringList seen;
        for (const Course *c : db.courses) seen << "c:" + c->name;
        for (const Task *t : db.tasks) seen << "t:" + t->subject;
        QTEST(seen.join(' '), "expected");
        // No row has a lecture in it, so one turning up here would mean that an unknown or nested
        // element was taken for an item.
        QVERIFY(db.lectures.empty());
    }

    // Texts shared between items of one document still belong to each item.
    void repeatedTextsStayApart()
    {
        QString items;
        // With 5003 course names over 10000 rounds most names come back once, far from their first
        // use: rounds 0 and 5003 both say c0. Rooms and types repeat every few items, and a
        // lecture and the task after it share a course.
        for (int i = 0; i < 10000; ++i)
            items += QStringLiteral("<lecture course='c%1' location='room %2'/><task type='t%3' course='c%1'/>")
                         .arg(i % 5003).arg(i % 7).arg(i % 3);
        TestDatabase db;
        QVERIFY(LoadText(Schedule(items), db));
        QCOMPARE(db.lectures.size(), 10000u);
        for (int i = 0; i < 10000; ++i) {
            QCOMPARE(db.lectures[i]->course, QStringLiteral("c%1").arg(i % 5003));
            QCOMPARE(db.lectures[i]->location, QStringLiteral("room %1").arg(i % 7));
            QCOMPARE(db.tasks[i]->course, db.lectures[i]->course);
            QCOMPARE(db.tasks[i]->type, QStringLiteral("t%1").arg(i % 3));
        }
        // Items may share one text buffer, so changing the lecture's text must leave the task's as
        // it was.
        db.lectures[0]->course += "x";
        QCOMPARE(db.tasks[0]->course, QStringLiteral("c0"));
    }

    void loadingMerges()
    {
        TestDatabase db;
        Course *existing = db.Add<Course>();
        const QString text = Schedule("<course name='a'/><lecture course='a'/>");
        QVERIFY(LoadText(text, db));
        QVERIFY(LoadText(text, db));
        // One course was there before and each of the two loads adds one. Loading the same text
        // twice does not replace or join equal items.
        QCOMPARE(db.courses.size(), 3u);
        // Comparing the pointer, not the content, shows that the existing object itself stays in
        // place, so pointers held elsewhere remain good.
        QCOMPARE(db.courses[0], existing);
        QCOMPARE(db.lectures.size(), 2u);

        // A document large enough to be read in several runs lands after
        // what is there, in its own order, owned by the database.
        QString many;
        for (int i = 0; i < 9000; ++i)
            many += QStringLiteral("<course name='n%1'/>").arg(i);
        QVERIFY(LoadText(Schedule(many), db));
        QCOMPARE(db.courses.size(), 9003u);
        QCOMPARE(db.courses[0], existing);
        for (int i = 0; i < 9000; ++i) {
            // The first three places are taken by the earlier courses, so n0 is expected at index
            // 3 and n8999 at 9002.
            QCOMPARE(db.courses[3 + i]->name, QStringLiteral("n%1").arg(i));
            QCOMPARE(db.courses[3 + i]->database, &db);
        }
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The name mixes letters of one and two UTF-8 bytes with a character outside the basic
        // plane, which takes four bytes in UTF-8 and a surrogate pair in UTF-16.
        const QString body = Schedule("<course name='M\u00fcller \u03a9 \U0001D11E'/>");
        const QString decl16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
        const QString decl8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        using E = QStringConverter;
        QTest::newRow("UTF-8 declared") << Encode(decl8 + body, E::Utf8, false);
        QTest::newRow("UTF-8 bare") << Encode(body, E::Utf8, false);
        QTest::newRow("UTF-8 with BOM") << Encode(body, E::Utf8, true);
        QTest::newRow("UTF-16LE with BOM") << Encode(decl16 + body, E::Utf16LE, true);
        // Without a mark or a declaration the byte order has to be told from the zero bytes: an
        // opening bracket is 3C 00 here and 00 3C in big-endian.
        QTest::newRow("UTF-16LE bare") << Encode(body, E::Utf16LE, false);
        // White space comes first here, so a test of the leading bytes for an opening bracket
        // alone would miss this form.
        QTest::newRow("UTF-16LE led by white space") << Encode("\r\n  " + body, E::Utf16LE, false);
        QTest::newRow("UTF-16BE with BOM") << Encode(decl16 + body, E::Utf16BE, true);
        QTest::newRow("UTF-16BE declared") << Encode(decl16 + body, E::Utf16BE, false);
        QTest::newRow("UTF-16BE led by white space") << Encode("\n" + body, E::Utf16BE, false);
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        TestDatabase db;
        QVERIFY(LoadBytes(bytes, db));
        QCOMPARE(db.courses.size(), 1u);
        QCOMPARE(db.courses[0]->name, QStringLiteral("M\u00fcller \u03a9 \U0001D11E"));
    }

    void textFormWithAnyDeclaration_data()
    {
        QTest::addColumn<QString>("declaration");
        QTest::newRow("UTF-16") << "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
        QTest::newRow("UTF-8") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        QTest::newRow("none named") << "<?xml version=\"1.0\"?>";
        QTest::newRow("no declaration") << "";
        // In text form the mark is a leading character U+FEFF, which has to be dropped before the
        // root is read.
        QTest::newRow("byte-order mark") << "\ufeff";
    }
    void textFormWithAnyDeclaration()
    {
        QFETCH(QString, declaration);
        TestDatabase db;
        QVERIFY(LoadText(declaration + Schedule("<task subject='\u00e4\u20ac'/>"), db));
        QCOMPARE(db.tasks.size(), 1u);
        QCOMPARE(db.tasks[0]->subject, QStringLiteral("\u00e4\u20ac"));
    }

    void notWellFormed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("bytesOnly"); // a fault of the byte encoding, which the text form has not
        const QByteArray good = Schedule("<course name='a'/><task/>").toUtf8();
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\"?>") << false;
        QTest::newRow("truncated") << good.left(good.size() - 5) << false;
        QTest::newRow("unclosed item") << Schedule("<course name='a'><task/>").toUtf8() << false;
        QTest::newRow("mismatched") << QByteArray("<schedule><course></task></schedule>") << false;
        QTest::newRow("unquoted attribute") << QByteArray("<schedule><course name=a/></schedule>") << false;
        // 41 bytes are the two of the mark, 19 whole characters and half of the next.
        QTest::newRow("truncated UTF-16") << Encode(QString::fromUtf8(good), QStringConverter::Utf16LE, true).left(41)
                                          << true;
        // The length is passed because the bytes start with a zero, where a plain C string would
        // end.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe\x00<", 7) << false;
        // What a lenient parser takes and a conforming one refuses.
        QTest::newRow("two roots") << good + good << false;
        QTest::newRow("text after the root") << good + "tail" << false;
        QTest::newRow("bare ampersand") << Schedule("<course name='a & b'/>").toUtf8() << false;
        QTest::newRow("bare ampersand in text") << Schedule("<course>a & b</course>").toUtf8() << false;
        QTest::newRow("undefined entity") << Schedule("<course name='&foo;'/>").toUtf8() << false;
        QTest::newRow("duplicate attribute") << Schedule("<course name='a' name='b'/>").toUtf8() << false;
        QTest::newRow("< in attribute") << Schedule("<course name='a<b'/>").toUtf8() << false;
        QTest::newRow("]]> in text") << Schedule("<course>a]]>b</course>").toUtf8() << false;
        QTest::newRow("&#0;") << Schedule("<course>&#0;</course>").toUtf8() << false;
        QTest::newRow("&#1;") << Schedule("<course name='&#1;'/>").toUtf8() << false;
        QTest::newRow("&#xFFFE;") << Schedule("<course>&#xFFFE;</course>").toUtf8() << false;
        QTest::newRow("raw control") << Schedule("<course>a\x01b</course>").toUtf8() << false;
        QTest::newRow("declaration not first") << " <?xml version=\"1.0\"?>" + good << false;
        QTest::newRow("declaration after a comment") << "<!--c--><?xml version=\"1.0\"?>" + good << false;
        // The declaration contradicts the bytes, which is a fault here. In text form the named
        // encoding does not matter, so the same document would be accepted there.
        QTest::newRow("UTF-8 declared UTF-16") << "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + good << true;
        QTest::newRow("unknown encoding") << "<?xml version=\"1.0\" encoding=\"x-nothing\"?>" + good << true;
        // The document is refused as a whole, so neither entity gets a value. A document type
        // without such a subset is accepted in structure_data.
        QTest::newRow("entities of an internal subset")
            << "<!DOCTYPE schedule [<!ENTITY x SYSTEM 'file:///etc/passwd'><!ENTITY y 'yy'>]>"
                   + Schedule("<course name='&x;&y;'/>").toUtf8() << false;
        QTest::newRow("double hyphen in comment") << "<!-- a -- b -->" + good << false;
        // C3 opens a two-byte sequence, but the bracket after it cannot continue one.
        QTest::newRow("invalid UTF-8") << QByteArray("<schedule><course name='\xC3('/></schedule>") << true;
        QTest::newRow("name starting with a digit") << Schedule("<1course/>").toUtf8() << false;
        QTest::newRow("attribute without space") << Schedule("<course a='1'b='2'/>").toUtf8() << false;
        QTest::newRow("text before the root") << "x" + good << false;
        QTest::newRow("reserved instruction target") << Schedule("<?xml x?>").toUtf8() << false;
    }
    void notWellFormed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, bytesOnly);
        TestDatabase db;
        pugi::xml_document document;
        QVERIFY(!ParseDocumentBytes(bytes, document));
        // Nothing of the part read before the fault is left to load.
        QVERIFY(Succeeded(db.LoadDocument(document)));
        QVERIFY(db.courses.empty() && db.tasks.empty() && db.lectures.empty());
        // Rows marked bytesOnly are left out because fromUtf8 replaces what it cannot decode, and
        // because the text form does not go by the declared encoding.
        if (!bytesOnly)
            QVERIFY(!ParseDocumentText(QString::fromUtf8(bytes), document));
    }

    // The check skips plain runs many bytes at a time: a fault must be found
    // wherever it falls in such a run, and nothing legal refused there.
    void faultsFoundAtEveryOffset_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<bool>("inText"); // else in an attribute value
        QTest::addColumn<bool>("legal");
        // The bytes EF BF BE are U+FFFE, C3 is a lead byte with nothing to continue it, and ED A0
        // 80 is a surrogate written as UTF-8. The row names use hex because some of these cannot
        // be printed.
        for (const char *bad : {"&", "&foo;", "<", "\x01", "\xEF\xBF\xBE", "\xC3", "\xED\xA0\x80", "&#0;"})
            for (bool inText : {true, false})
                QTest::addRow("bad %s %s", QByteArray(bad).toHex().constData(), inText ? "text" : "attribute")
                    << QByteArray(bad) << inText << false;
        // This one has no attribute row, since the sequence is forbidden in text but legal in an
        // attribute value.
        QTest::addRow("bad ]]> text") << QByteArray("]]>") << true << false;
        // These lie close to the faults: U+FFFD is the neighbour of U+FFFE, two brackets lack just
        // the closing mark, and U+10FFFF is the highest character there is.
        for (const char *good : {">", "]]", "&amp;", "&#x10FFFF;", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80", "\t", "\r\n"})
            for (bool inText : {true, false})
                QTest::addRow("good %s %s", QByteArray(good).toHex().constData(), inText ? "text" : "attribute")
                    << QByteArray(good) << inText << true;
    }
    void faultsFoundAtEveryOffset()
    {
        QFETCH(QByteArray, piece);
        QFETCH(bool, inText);
        QFETCH(bool, legal);
        // Forty paddings put the piece at every position within a step of up to 32 bytes. The same
        // padding follows it, so the fault is also met with plain bytes still to come.
        for (int pad = 0; pad < 40; ++pad) {
            const QByteArray run = QByteArray(pad, 'x') + piece + QByteArray(pad, 'x');
            const QByteArray doc = inText ? "<schedule><course>" + run + "</course></schedule>"
                                          : "<schedule><course name='" + run + "'/></schedule>";
            pugi::xml_document document;
            if (ParseDocumentBytes(doc, document) != legal)
                QFAIL(qPrintable(QStringLiteral("wrong answer with %1 bytes before").arg(pad)));
        }
    }

    void missingFile()
    {
        pugi::xml_document document;
        // A file that cannot be opened must give the same plain failure as one that does not
        // parse.
        QVERIFY(!LoadDocumentFile(QDir::temp().filePath("quillow-no-such-file.xml"), document));
    }
};

QTEST_GUILESS_MAIN(TestXmlReader)
#include "tst_xmlreader.moc"
