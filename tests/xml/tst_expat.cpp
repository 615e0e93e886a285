// Python's expat, a strict reader, as the outside judge: every file Quillow
// writes must parse with it, and Quillow refuses what it refuses.
#include "XmlTestSupport.h"
#include "platform/MessageBox.h"
#include "storage/FileDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// "ok" or expat's error, one line per file.
QStringList ExpatVerdicts(const QStringList &paths)
{
    // Each file gets a fresh parser and its own error handling, so a bad file does not stop the
    // rest and the verdicts keep the order of the paths. Line breaks inside an error are replaced,
    // or one verdict would take up two lines.
    static const char *kScript = "import sys, xml.parsers.expat as E\n"
                                 "for path in sys.argv[1:]:\n"
                                 "    p = E.ParserCreate()\n"
                                 "    try:\n"
                                 "        p.ParseFile(open(path, 'rb')); print('ok')\n"
                                 "    except E.ExpatError as e:\n"
                                 "        print(str(e).replace('\\n', ' '))\n";
    QProcess python;
    // The arguments go over as a list without a shell, so paths need no quoting. Those after the
    // script become sys.argv[1:].
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QString::fromLatin1(kScript)} + paths);
    // An empty list means that Python did not finish within a minute or ended with an error.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QString Hostile(int i)
{
    QString s = QStringLiteral("a & b < c > d \"q\" 'a' ]]> &amp; \t\r\n\r x");
    // The first five characters are not allowed in XML 1.0, not even as references. The last two
    // together form a valid surrogate pair, U+10000.
    s += QChar(0) + QString(QChar(1)) + QChar(0x1F) + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xD800) + QChar(0xDC00);
    s += QStringLiteral("\U0001D11E\u00e9 %1").arg(i);
    return s;
}

} // namespace

class TestExpat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        MessageSeam::Enable();
        // Without paths the script prints nothing, so the list is empty even when Python works,
        // and the second call decides.
        QVERIFY2(!ExpatVerdicts({}).isEmpty() || QProcess::execute("python3", {"-c", "import xml.parsers.expat"}) == 0,
                 "python3 with expat is needed");
    }

    // Every text field and the notes of every kind, through the file store and
    // through the text form.
    void everythingWrittenParses()
    {
        QTemporaryDir dir;
        FileDatabase db(dir.filePath("hostile.xml"));
        for (int i = 0; i < 3; ++i) {
            auto *c = new Course(&db);
            c->name = c->code = c->url = c->abbreviation = c->notes = Hostile(i);
            db.courses.push_back(c);
            auto *l = new Lecture(&db);
            l->course = l->location = l->annotation = l->notes = Hostile(i);
            db.lectures.push_back(l);
            auto *t = new Task(&db);
            t->course = t->type = t->subject = t->notes = Hostile(i);
            db.tasks.push_back(t);
        }
        QCOMPARE(db.Save(), S_OK);
        const QString textPath = dir.filePath("text.xml");
        QFile text(textPath);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The byte order mark lets expat recognise the text as UTF-16.
        text.write(Encode(WriteText(db), QStringConverter::Utf16LE, true));
        text.close();
        QCOMPARE(ExpatVerdicts({db.key, textPath}), QStringList({"ok", "ok"}));
        FileDatabase back(db.key);
        QCOMPARE(back.Load(), S_OK);
        QCOMPARE(back.courses.size(), 3u);
        // The first 35 characters run up to and including the first \r\n. Up to there the text
        // must come back unchanged, with the ready-made &amp; still five characters and not a
        // single &. The lone \r and the forbidden characters after it are not compared.
        QCOMPARE(back.courses[0]->notes.left(35), Hostile(0).left(35));
    }

    // Documents on the edge of well-formedness: Quillow and expat agree.
    void sameVerdictAsExpat()
    {
        // No expected verdicts stand here, as expat's answer is the expectation. Many entries
        // differ by one detail: <!-- a--> is well-formed, <!-- a---> is not. The byte escapes near
        // the end are a surrogate, an overlong slash and U+FFFE in UTF-8.
        const QList<QByteArray> documents = {
            "<schedule/>",
            "<?xml version='1.0' encoding='UTF-8' standalone='yes'?><schedule/>",
            "<?xml version='1.0'?>\n<!-- c --><?pi x?><!DOCTYPE schedule SYSTEM \"s.dtd\"><schedule/><!--e-->\n",
            "<schedule a='&lt;&#60;&#x3C;&quot;&apos;&gt;&amp;'>t&#x10FFFF;<![CDATA[<&]]></schedule>",
            "<s:chedule xmlns:s='u' a.b-c='1'/>",
            "<schedule>\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E</schedule>",
            "<schedule></schedule >",
            "<schedule/><schedule/>",
            "<schedule/>x",
            "<schedule>&</schedule>",
            "<schedule>&foo;</schedule>",
            "<schedule a='1' a='2'/>",
            "<schedule a='<'/>",
            "<schedule>]]></schedule>",
            "<schedule>&#0;</schedule>",
            "<schedule>&#x1;</schedule>",
            "<schedule>&#xD800;</schedule>",
            "<schedule>&#x110000;</schedule>",
            " <?xml version='1.0'?><schedule/>",
            "<?xml encoding='UTF-8'?><schedule/>",
            "<?xml version='1.0' standalone='maybe'?><schedule/>",
            "<schedule><!-- a--></schedule>",
            "<schedule><!-- a---></schedule>",
            "<schedule><?xml?></schedule>",
            "<schedule></Schedule>",
            "<schedule>",
            "<schedule a=1/>",
            "<schedule a='1'b='2'/>",
            "<-a/>",
            "<schedule>\xED\xA0\x80</schedule>",
            "<schedule>\xC0\xAF</schedule>",
            "<schedule>\xEF\xBF\xBE</schedule>",
            "<!DOCTYPE a><!DOCTYPE a><a/>",
            "<a/><!DOCTYPE a>",
            "<![CDATA[x]]><a/>",
        };
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < documents.size(); ++i) {
            paths << dir.filePath(QStringLiteral("%1.xml").arg(i));
            // The file is closed at the end of each round, so its bytes are on disk before Python
            // reads them.
            QFile f(paths.last());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(documents[i]);
        }
        const QStringList verdicts = ExpatVerdicts(paths);
        // Must hold before the loop below uses the same index for both lists. A failed Python run
        // stops here.
        QCOMPARE(verdicts.size(), documents.size());
        for (int i = 0; i < documents.size(); ++i) {
            pugi::xml_document document;
            const bool ours = ParseDocumentBytes(documents[i], document);
            // Only agreement counts: a document that both refuse passes as well as one that both
            // accept.
            QVERIFY2(ours == (verdicts[i] == "ok"),
                     qPrintable(QStringLiteral("%1: expat says %2").arg(QString::fromUtf8(documents[i]), verdicts[i])));
        }
    }
};

// No test here opens a window, so the run needs no display.
QTEST_GUILESS_MAIN(TestExpat)
#include "tst_expat.moc"
