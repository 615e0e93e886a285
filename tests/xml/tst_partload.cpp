// A file read part by part (its root's children parsed a few at a time, on
// threads for a large one) gives what parsing the whole document gives: the
// same items in the same order, and the same refusals.
#include "XmlTestSupport.h"
#include "storage/StoredDatabase.h"

#include <QtTest>

namespace {

// What the whole-document path makes of the bytes.
TextLoad WholeLoad(const QByteArray &bytes, ScheduleDatabase &db)
{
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
    return Encode(text, QStringConverter::Utf16LE, true);
}

// Many items of every kind, with other writers' forms among them.
QString ManyItems(int count)
{
    QString items;
    for (int i = 0; i < count; ++i) {
        switch (i % 5) {
        case 0: items += QStringLiteral("<course code='C%1' name=\"n&amp;%1\"><!--c-->notes %1</course>\n").arg(i); break;
        case 1: items += QStringLiteral("<lecture weekday='%1' course='n&#38;%1'>a<![CDATA[b]]>c</lecture>").arg(i); break;
        case 2: items += QStringLiteral("<task subject='s%1' dueDate='2004-01-02T03:04:05'/>text").arg(i); break;
        case 3: items += QStringLiteral("<other><task subject='nested %1'/></other><?pi x?>").arg(i); break;
        case 4: items += QStringLiteral("<task completed='true' type='Exam'>\r\n line %1\r\n</task>").arg(i); break;
        }
    }
    return items;
}

} // namespace

class TestPartLoad : public QObject {
    Q_OBJECT

private slots:
    void sameAsWholeDocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString items = ManyItems(12);
        QTest::newRow("ours, UTF-16") << Utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")
                                               + Schedule(items));
        QTest::newRow("UTF-8 with comments around the root")
            << ("<!--a--><?p q?>" + Schedule(items) + "<!--z-->\n").toUtf8();
        QTest::newRow("Latin-1") << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><schedule>"
                                               "<course name='\xe4'/><task subject='\xfc'/></schedule>");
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
        QTest::newRow("line ends and white space")
            << Schedule("<course name='a\tb\nc\rd\r\ne\r\r\nf' code='&#9;&#10;&#13;'>x\r\ny\rz\n\r\t&#13;</course>"
                        "<task subject=' '>\r\n\t </task><lecture>&#32;</lecture>")
                   .toUtf8();
        QTest::newRow("markup inside values and items")
            << Schedule("<task subject='a>b/c\"d' type=\"e'f\" ><!-- <task/> --><x a='>'><task subject='in'/></x>"
                        "t<?p <task/>?><![CDATA[<task/>]]></task ><task\n/><lecture course = 'c'\t/>")
                   .toUtf8();
        QTest::newRow("unknown elements around items")
            << Schedule("<x><course name='deep'/></x><courses><course/></courses><y/>text<course name='top'/>").toUtf8();
        QTest::newRow("empty root") << QByteArray("<schedule/>");
        QTest::newRow("no child elements") << QByteArray("<schedule>only text</schedule>");
        QTest::newRow("document type") << ("<!DOCTYPE schedule SYSTEM 'x>y'>" + Schedule(items)).toUtf8();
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
        const QString wide = QString(3000, QChar(0x4E2D));
        QTest::newRow("characters of three UTF-8 bytes") << Utf16(Schedule("<course name='" + wide + "'/>" + items));
        QTest::newRow("three-byte characters after a block")
            << Utf16(Schedule(items + "<!--" + QString(5000, u'x') + "--><course name='" + wide + wide + "'/>"));
        const QString lead = QStringLiteral("<schedule><course name='");
        const QString pair = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("surrogate pair across blocks")
            << Utf16(lead + QString(4095 - lead.size(), u'x') + pair + "'/>" + items + "</schedule>");
        QTest::newRow("unpaired surrogate at a block's end")
            << Utf16(lead + QString(4095 - lead.size(), u'x') + QChar(0xD83D) + "'/>" + items + "</schedule>");
        QTest::newRow("UTF-16 declared UTF-8")
            << Utf16(QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>") + Schedule(items));
    }
    void sameAsWholeDocument()
    {
        QFETCH(QByteArray, bytes);
        TestDatabase whole;
        const TextLoad expected = WholeLoad(bytes, whole);
        for (std::size_t perPart : {std::size_t(1), std::size_t(2), std::size_t(0)}) {
            TestDatabase parts;
            QCOMPARE(LoadScheduleBytes(QByteArray(bytes), parts, perPart), expected);
            QCOMPARE(WriteText(parts), WriteText(whole));
        }
    }

    // Large enough for the worker threads; refused by a fault found after
    // they have built most of the items.
    void largeDocument_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("loads");
        QTest::newRow("well-formed") << QString() << true;
        QTest::newRow("fault at the end") << QStringLiteral("<course a='1' a='2'/>") << false;
    }
    void largeDocument()
    {
        QFETCH(QString, tail);
        QFETCH(bool, loads);
        const QByteArray bytes = Utf16(Schedule(ManyItems(24000) + tail));
        QVERIFY(bytes.size() / 2 > (qsizetype(1) << 20)); // characters, all ASCII
        TestDatabase whole;
        QCOMPARE(WholeLoad(bytes, whole), loads ? TextLoad::Loaded : TextLoad::NotWellFormed);
        TestDatabase parts;
        QCOMPARE(LoadScheduleBytes(QByteArray(bytes), parts), loads ? TextLoad::Loaded : TextLoad::NotWellFormed);
        QCOMPARE(parts.courses.size(), whole.courses.size());
        QCOMPARE(parts.tasks.size(), whole.tasks.size());
        QCOMPARE(WriteText(parts), WriteText(whole));
        for (const Task *t : parts.tasks)
            QCOMPARE(t->database, &parts);
    }
};

QTEST_GUILESS_MAIN(TestPartLoad)
#include "tst_partload.moc"
