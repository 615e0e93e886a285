// A file read part by part (its root's children parsed a few at a time, on
// threads for a large one, whose content is also checked in pieces there)
// gives what parsing the whole document gives: the same items in the same
// order, and the same refusals.
#include "XmlTestSupport.h"
#include "storage/StoredDatabase.h"

#include <QtTest>

namespace {

// What the whole-document path makes of the bytes.
TextLoad WholeLoad(const QByteArray &bytes, ScheduleDatabase &db)
{
    // Checks in a fixed order: a document that is both malformed and wrongly rooted counts as
    // NotWellFormed. The database is touched only once both checks pass, so a refusal leaves it as
    // it was made.
    pugi::xml_document document;
    if (!ParseDocumentBytes(bytes, document))
        return TextLoad::NotWellFormed;
    if (!IsScheduleDocument(document))
        return TextLoad::NotSchedule;
    db.LoadDocument(document);
    return TextLoad::Loaded;
}

QByteArray Utf16(const QString &text)
{
    // The last argument asks for a byte-order mark; the rows without one call Encode directly with
    // false.
    return Encode(text, QStringConverter::Utf16LE, true);
}

// Many items of every kind, with other writers' forms among them.
QString ManyItems(int count)
{
    // Cycles through five forms by i % 5, so 12 items hold three courses, three lectures, two of
    // each other form. The text has no root element; the caller puts one around it.
    QString items;
    for (int i = 0; i < count; ++i) {
        switch (i % 5) {
        case 0: items += QStringLiteral("<course code='C%1' name=\"n&amp;%1\"><!--c-->notes %1</course>\n").arg(i); break;
        // The number goes into every %1, so item 11 has weekday 11 and a course that decodes to
        // n&11. Its text is split by a CDATA section.
        case 1: items += QStringLiteral("<lecture weekday='%1' course='n&#38;%1'>a<![CDATA[b]]>c</lecture>").arg(i); break;
        case 2: items += QStringLiteral("<task subject='s%1' dueDate='2004-01-02T03:04:05'/>text").arg(i); break;
        // The task here is a grandchild of the root inside an unknown element, followed by an
        // instruction between items.
        case 3: items += QStringLiteral("<other><task subject='nested %1'/></other><?pi x?>").arg(i); break;
        case 4: items += QStringLiteral("<task completed='true' type='Exam'>\r\n line %1\r\n</task>").arg(i); break;
        }
    }
    return items;
}

} // namespace

// Each case loads the bytes twice over: WholeLoad gives the expected verdict and items, then
// LoadScheduleBytes reads the same bytes with various part and piece sizes. Both databases are
// written out as text and compared, which covers values and order at once. The first two cases
// take their expectation wholly from WholeLoad, while largeDocument also states the verdict
// itself.
class TestPartLoad : public QObject {
    Q_OBJECT

private slots:
    void sameAsWholeDocument_data()
    {
        // The only column is the input, because the expected result is worked out when the row
        // runs. A new row needs no verdict.
        QTest::addColumn<QByteArray>("bytes");
        const QString items = ManyItems(12);
        QTest::newRow("ours, UTF-16") << Utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")
                                               + Schedule(items));
        QTest::newRow("UTF-8 with comments around the root")
            << ("<!--a--><?p q?>" + Schedule(items) + "<!--z-->\n").toUtf8();
        // Built from bytes, since \xe4 and \xfc are single Latin-1 characters here and would not
        // be valid as UTF-8.
        QTest::newRow("Latin-1") << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><schedule>"
                                               "<course name='\xe4'/><task subject='\xfc'/></schedule>");
        // The tasks inside the comment and the CDATA section are text, not items.
        QTest::newRow("text and comments before the first child")
            << ("<schedule a='1'>lead<!--<task/>--><![CDATA[<task/>]]>" + items + "tail</schedule>").toUtf8();
        QTest::newRow("attributes in other orders")
            << Schedule("<task dueDate='2004-05-06T07:08:09' subject='x' course='c' type='t' completed='true'/>"
                        "<course endDate='2004-01-01T00:00:00' name='n' url='u'/>"
                        "<lecture end='3600' start='7200' color-index='-3' weekday='9'/>")
                   .toUtf8();
        QTest::newRow("the last text node wins") << Schedule("<course>a<x>b</x>c<!--d--><![CDATA[e]]></course>"
                                                             "<lecture>  <x/>  </lecture>")
                                                        .toUtf8();
        // Values as pugixml decodes them, read here without it.
        QTest::newRow("references") << Schedule("<course name='&lt;&gt;&amp;&apos;&quot;' code='&#65;&#x42;&#x6a;"
                                                "&#xE9;&#x20AC;&#x1F600;'>&#233;&amp;&#x10FFFF;</course>")
                                           .toUtf8();
        // XML treats a line end typed into an attribute value differently from one given as a
        // reference such as &#10;, so both forms appear.
        QTest::newRow("line ends and white space")
            << Schedule("<course name='a\tb\nc\rd\r\ne\r\r\nf' code='&#9;&#10;&#13;'>x\r\ny\rz\n\r\t&#13;</course>"
                        "<task subject=' '>\r\n\t </task><lecture>&#32;</lecture>")
                   .toUtf8();
        // A value is scanned sixteen bytes at a time for its end and for
        // what it needs decoded.
        QTest::newRow("long values")
            << Schedule(QStringLiteral("<course name='abcdefghijklmnopqrstuvwxyz&amp;z' code='")
                        + QString(20, QChar(0xE9))
                        + "&lt;x' url='abcdefghijklmnopq\tr\ns\r\nt' abbreviation=\"abcdefghijklmnopqrstuv'w\"/>"
                          "<task subject='0123456789abcdef' type='0123456789abcdef0'/>")
                   .toUtf8();
        // A > inside quotes does not end a tag, and white space may stand before the closing > of
        // start and end tags.
        QTest::newRow("markup inside values and items")
            << Schedule("<task subject='a>b/c\"d' type=\"e'f\" ><!-- <task/> --><x a='>'><task subject='in'/></x>"
                        "t<?p <task/>?><![CDATA[<task/>]]></task ><task\n/><lecture course = 'c'\t/>")
                   .toUtf8();
        QTest::newRow("unknown elements around items")
            << Schedule("<x><course name='deep'/></x><courses><course/></courses><y/>text<course name='top'/>").toUtf8();
        QTest::newRow("empty root") << QByteArray("<schedule/>");
        QTest::newRow("no child elements") << QByteArray("<schedule>only text</schedule>");
        // The quoted x>y holds a >, so the declaration ends at the second one, not the first.
        QTest::newRow("document type") << ("<!DOCTYPE schedule SYSTEM 'x>y'>" + Schedule(items)).toUtf8();
        // The items are the same but the root is not a schedule, so the outcome turns on the root
        // check rather than on the markup.
        QTest::newRow("another root") << ("<other>" + items + "</other>").toUtf8();
        // Refused only once some parts were read.
        QTest::newRow("fault after parts") << Schedule(items + "<task a='&'/>").toUtf8();
        QTest::newRow("unclosed root") << ("<schedule>" + items).toUtf8();
        QTest::newRow("text after the root") << (Schedule(items) + "tail").toUtf8();
        QTest::newRow("second root") << (Schedule(items) + "<schedule/>").toUtf8();
        QTest::newRow("bad name at the root's level") << Schedule(items + "<!x/>").toUtf8();
        // The UTF-8 form is written over the UTF-16 bytes a block of 4096
        // characters at a time.
        QTest::newRow("UTF-16 big-endian, no byte-order mark")
            << Encode(Schedule(items), QStringConverter::Utf16BE, false);
        QTest::newRow("UTF-16 little-endian, no byte-order mark")
            << Encode(Schedule(items), QStringConverter::Utf16LE, false);
        // Each of these takes two bytes in UTF-16 but three in UTF-8, so the 3000 grow from 6000
        // to 9000 bytes and the output could run over input not yet read.
        const QString wide = QString(3000, QChar(0x4E2D));
        QTest::newRow("characters of three UTF-8 bytes") << Utf16(Schedule("<course name='" + wide + "'/>" + items));
        // The 5000 ASCII characters first free 5000 bytes, then the 6000 wide ones need 6000 more
        // than they occupied.
        QTest::newRow("three-byte characters after a block")
            << Utf16(Schedule(items + "<!--" + QString(5000, u'x') + "--><course name='" + wide + wide + "'/>"));
        const QString lead = QStringLiteral("<schedule><course name='");
        const QString pair = QString::fromUcs4(U"\U0001F600");
        // The lead is 24 characters, so 4071 x follow and the first half of the pair has index
        // 4095, the last of a 4096 block, not counting the byte-order mark. Its second half opens
        // the next block.
        QTest::newRow("surrogate pair across blocks")
            << Utf16(lead + QString(4095 - lead.size(), u'x') + pair + "'/>" + items + "</schedule>");
        // The same position, but the half pair is followed by a quote instead of its partner.
        QTest::newRow("unpaired surrogate at a block's end")
            << Utf16(lead + QString(4095 - lead.size(), u'x') + QChar(0xD83D) + "'/>" + items + "</schedule>");
        // The declaration contradicts the actual encoding; both paths must settle that in the same
        // way.
        QTest::newRow("UTF-16 declared UTF-8")
            << Utf16(QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>") + Schedule(items));
    }
    void sameAsWholeDocument()
    {
        QFETCH(QByteArray, bytes);
        TestDatabase whole;
        const TextLoad expected = WholeLoad(bytes, whole);
        const QString items = WriteText(whole);
        // Three part sizes with four piece sizes give twelve loads for each row, each into a fresh
        // database.
        for (std::size_t perPart : {std::size_t(1), std::size_t(2), std::size_t(0)}) {
            for (std::size_t pieceBytes : {std::size_t(0), std::size_t(1), std::size_t(40), std::size_t(300)}) {
                TestDatabase parts;
                // Each call gets a QByteArray of its own, because bytes is used again for the next
                // sizes.
                QCOMPARE(LoadScheduleBytes(QByteArray(bytes), parts, perPart, pieceBytes), expected);
                // For a refused document whole was never filled, so this also requires that no
                // items already read stay behind in parts.
                QCOMPARE(WriteText(parts), items);
            }
        }
    }

    // The root's content checked in pieces, cut wherever a tag may start: a
    // cut inside markup or a child must not change the verdict or the items.
    void cutAnywhere_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString a = QStringLiteral("<course name='a'/>");
        const QString b = QStringLiteral("<task subject='b'>n</task>");
        const auto row = [](const char *name, const QString &text) { QTest::newRow(name) << text.toUtf8(); };
        row("comment holding children", Schedule(a + "<!--\n<lecture weekday='1'/>\n<task/>-->" + b));
        // The repeated attribute would be an error in a real tag. Inside the section it is plain
        // text, so a piece that starts at that tag must not decide the verdict.
        row("CDATA holding children", Schedule(a + "<![CDATA[\n<lecture/>\n<course a='1' a='1'/>]]>" + b));
        row("instruction holding children", Schedule(a + "<?pi \n<lecture/> <task>?>" + b));
        row("nested elements", Schedule(a + "<x><lecture/><y><task/></y>t</x>" + b + "<x><course/></x>"));
        // XML does not allow ]]> in plain text. The first ]] is harmless because a tag follows it;
        // the second is complete.
        row("CDATA end in text next to a tag", Schedule(a + "]]" + b + "]]>" + a));
        row("CDATA end after a cut", Schedule(a + "x]]" + "<task/>]]>"));
        // The section's text is x]] and the next ]]> closes it, so this is well-formed.
        row("CDATA's own end before a tag", Schedule(a + "<![CDATA[x]]]]><task/>" + b));
        row("references around tags", Schedule("&amp;" + a + "&#60;" + b + "&lt;&#x3C;"));
        // The reference lacks its semicolon. The piece that starts at the task looks fine, so the
        // fault has to be found before the cut.
        row("reference cut by a tag", Schedule(a + "&amp" + b));
        row("duplicate attribute in a later piece", Schedule(a + b + a + "<course a='1' b='2' a='3'/>" + b));
        // A cut before <se/> leaves a valid element on its own, while <cour in front of it is
        // broken.
        row("tag name cut", Schedule(a + "<cour<se/>" + b));
        row("end tag of the root in a child", Schedule(a + "<x></schedule></x>" + b));
        // Schedule adds the last end tag, so the tags balance, yet the result is two root
        // elements.
        row("root ends early", Schedule(a + "</schedule><schedule>" + b));
        row("malformed piece in the middle", Schedule(a + b + "<task a='<'/>" + a + b));
        row("unclosed child in the middle", Schedule(a + b + "<x>" + a + b));
        row("stray end tag in the middle", Schedule(a + b + "</x>" + a + b));
        row("comment not closed", Schedule(a + "<!-- " + b));
        // The last </schedule> in the bytes is inside a comment, so the root's real end is the one
        // before it.
        row("epilog comment holding the root's end tag", Schedule(a + b) + "<!-- </schedule> -->");
        row("epilog comment holding the end tag, unspaced", Schedule(a + b) + "<!--</schedule>-->");
        row("epilog instruction holding the end tag", Schedule(a + b) + "<?p </schedule>?>\n");
        // Here the comment holds the only end tag, so the root is never closed.
        row("root's end tag only in an epilog comment", "<schedule>" + a + b + "<!--</schedule>-->");
        // XML does not allow two hyphens inside a comment.
        row("malformed epilog", Schedule(a + b) + "<!-- -- -->");
        row("text in the epilog", Schedule(a + b) + "x");
        row("second root", Schedule(a + b) + "<schedule>" + b + "</schedule>");
        row("end tag with space", "<schedule>" + a + b + "</schedule \n>\n");
        // The name begins with schedule but goes on, so matching the first letters is not enough.
        row("end tag of another name", "<schedule>" + a + b + "</schedulex>");
        row("prolog holding the end tag", "<!--</schedule>--><schedule>" + a + "</schedule>");
        row("non-ASCII names", Schedule(a + QString::fromUtf8("<\u00e9l\u00e9ment/>") + b));
    }
    void cutAnywhere()
    {
        QFETCH(QByteArray, bytes);
        TestDatabase whole;
        const TextLoad expected = WholeLoad(bytes, whole);
        const QString items = WriteText(whole);
        // Every size cuts at every tag start between one piece and none.
        for (qsizetype pieceBytes = 1; pieceBytes <= bytes.size(); ++pieceBytes) {
            TestDatabase parts;
            QCOMPARE(LoadScheduleBytes(QByteArray(bytes), parts, 1, std::size_t(pieceBytes)), expected);
            QCOMPARE(WriteText(parts), items);
        }
    }

    // Large enough for the worker threads, which check the content in pieces
    // and read it; refused by a fault found after they have built most of
    // the items, or loaded on one thread from a piece that failed only for
    // its cut.
    void largeDocument_data()
    {
        // The middle goes between two runs of items and the tail after them; loads is the verdict
        // both paths must reach.
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("loads");
        // One repeat is 42 characters, so the whole is 336000, many times the 4096 used as a piece
        // size below. Cuts therefore fall inside the comment, section or element that encloses it.
        const QString tags = QStringLiteral("\n<lecture weekday='1'/><task subject='x'/>").repeated(8000);
        QTest::newRow("well-formed") << QString() << QString() << true;
        QTest::newRow("fault at the end") << QString() << QStringLiteral("<course a='1' a='2'/>") << false;
        QTest::newRow("fault in the middle") << QStringLiteral("<task a='&'/>") << QString() << false;
        QTest::newRow("children in a comment") << "<!--" + tags + "-->" << QString() << true;
        QTest::newRow("children in a CDATA section") << "<course><![CDATA[" + tags + "]]></course>" << QString()
                                                     << true;
        // The comment swallows everything after it, the root's end tag included.
        QTest::newRow("children in an unclosed comment") << "<!--" + tags << QString() << false;
        QTest::newRow("a child holding children") << "<other>" + tags + "</other>" << QString() << true;
    }
    void largeDocument()
    {
        QFETCH(QString, middle);
        QFETCH(QString, tail);
        QFETCH(bool, loads);
        const QByteArray bytes = Utf16(Schedule(ManyItems(12000) + middle + ManyItems(12000) + tail));
        // UTF-16 uses two bytes for each of these characters, so half the size is their number. It
        // must exceed 1048576, or the row would not be the large document it is meant to be.
        QVERIFY(bytes.size() / 2 > (qsizetype(1) << 20)); // characters, all ASCII
        TestDatabase whole;
        // The verdict is checked against the column, so both paths going wrong in the same way
        // would still be noticed.
        QCOMPARE(WholeLoad(bytes, whole), loads ? TextLoad::Loaded : TextLoad::NotWellFormed);
        const QString items = WriteText(whole);
        for (std::size_t pieceBytes : {std::size_t(0), std::size_t(4096)}) {
            TestDatabase parts;
            QCOMPARE(LoadScheduleBytes(QByteArray(bytes), parts, 0, pieceBytes),
                     loads ? TextLoad::Loaded : TextLoad::NotWellFormed);
            // The counts come first, as a difference in them is easier to read than one between
            // two very long texts.
            QCOMPARE(parts.courses.size(), whole.courses.size());
            QCOMPARE(parts.tasks.size(), whole.tasks.size());
            QCOMPARE(WriteText(parts), items);
            // The written text does not show which database a task points to, so each is checked
            // to belong to the one that now holds it.
            for (const Task *t : parts.tasks)
                QCOMPARE(t->database, &parts);
        }
    }
};

// No window is needed, so this runs without a display.
QTEST_GUILESS_MAIN(TestPartLoad)
#include "tst_partload.moc"
