// The string table: exact texts, completeness against StringIds.h, and the
// shape of the table file itself.
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QtTest>

// exactTexts and everyIdHasText go through LoadString, while tableAndEnumAgree parses the raw
// resource, so the lookup and the table are checked separately.
class TestStrings : public QObject {
    Q_OBJECT

private slots:
    void exactTexts_data();
    void exactTexts();
    void everyIdHasText();
    void tableAndEnumAgree();
};

// Ids are cast to int because a row's types must match its addColumn and QFETCH types, or Qt Test
// aborts at run time.
void TestStrings::exactTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");

    QTest::newRow("title") << int(IDS_APP_TITLE) << "Quillow";
    QTest::newRow("edit button") << int(IDS_MENU_EDIT_BUTTON) << "Edit";
    QTest::newRow("40001") << int(IDS_ERR_LOAD_QUIT)
                           << "Unable to load lecture information. The program will now quit.";
    QTest::newRow("tooltip") << int(IDS_TIP_VIEW_EDIT) << "View/edit selection";
    // The table holds one entry per line, so this text must be stored with escaped breaks that the
    // lookup turns into real ones. The %d marks come back unfilled.
    QTest::newRow("summary has line breaks") << int(IDS_DATABASE_SUMMARY)
                                             << "Courses: %d\nLectures: %d\nTasks: %d\n";
    QTest::newRow("quotes kept") << int(IDS_DATABASE_CREATED)
                                 << "A new database has been created. It will be referred to as \"%s\".";
    QTest::newRow("task types") << int(IDS_TASK_TYPES) << "Exam,Project,Lab,Assignment";
    QTest::newRow("menu") << int(IDS_MENU_DOWNLOAD) << "Download database...";
    QTest::newRow("delete everything") << int(IDS_ASK_DELETE_OBJECT_STORE)
                                       << "Delete database? (Program will then quit)";
    QTest::newRow("store kind") << int(IDS_STORE_MEMORY) << "Volatile memory";
    QTest::newRow("xml failure") << int(IDS_UNABLE_TO_GENERATE_XML) << "Unable to generate XML data.";
    QTest::newRow("lower-case error") << int(IDS_UNKNOWN_ERROR) << "unknown error";
    // Fragments that are joined to other text: their spaces must survive.
    QTest::newRow("trailing space") << int(IDS_STATUS_NEXT_LECTURE) << "Next lecture ";
    QTest::newRow("both spaces") << int(IDS_STATUS_DAY_AT) << " at ";
    QTest::newRow("separator") << int(IDS_STATUS_SEPARATOR) << ": ";
    QTest::newRow("due") << int(IDS_STATUS_DUE) << "Due ";
    QTest::newRow("field label") << int(IDS_FIELD_CODE) << "Code/#";
    QTest::newRow("orientation") << int(IDS_ORIENT_LANDSCAPE_RIGHT) << "Landscape (right)";
    QTest::newRow("desktop browser") << int(IDS_OPT_EXTERNAL_BROWSER)
                                     << "Open webpages in the external web browser";
    // Built from its code point, the expected character does not depend on this source file's
    // encoding.
    QTest::newRow("default mark") << int(IDS_STORAGE_DEFAULT_MARK) << QString(QChar(0x2022));
    QTest::newRow("download status") << int(IDS_DL_CONTACTING) << "Contacting host...";
    QTest::newRow("about two lines") << int(IDS_ABOUT_PRODUCT)
                                     << "Quillow\nLecture schedule for the desktop";
    QTest::newRow("version") << int(IDS_VERSION) << "1.2.2";
    // QCOMPARE treats a null and an empty QString as equal, so this row accepts either for an id
    // without text.
    QTest::newRow("missing id") << 1 << QString();
}

void TestStrings::exactTexts()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QCOMPARE(LoadString(id), text);
}

void TestStrings::everyIdHasText()
{
    for (StringId id : kAllStringIds) {
        // HasString is asked first because a missing id and an empty text look alike through
        // LoadString. The first bad id ends the test, and its number is the message.
        QVERIFY2(HasString(id), qPrintable(QString::number(id)));
        QVERIFY2(!LoadString(id).isEmpty(), qPrintable(QString::number(id)));
    }
}

// Every table line is a comment or "<number><TAB><text>", no number twice,
// and the numbers are exactly those of the enum (no stale or unnamed text).
void TestStrings::tableAndEnumAgree()
{
    QFile file(QStringLiteral(":/strings.txt"));
    // Opened without QIODevice::Text, which would turn CRLF into LF and hide the carriage returns
    // checked for below.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');

    QHash<int, int> lineOf;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The line goes in last, since a later arg() would treat a %1 inside a table text as a
        // place to fill.
        const QString where = QStringLiteral("line %1: %2").arg(i + 1).arg(line);
        QVERIFY2(!line.endsWith(u'\r'), qPrintable(where));
        const qsizetype tab = line.indexOf(u'\t');
        // No tab gives -1 and a line starting with a tab gives 0, so a missing separator and a
        // missing number both fail here.
        QVERIFY2(tab > 0, qPrintable(where));
        bool ok = false;
        const int id = line.left(tab).toInt(&ok);
        QVERIFY2(ok, qPrintable(where));
        QVERIFY2(!lineOf.contains(id),
                 qPrintable(QStringLiteral("%1 already on line %2").arg(where).arg(lineOf.value(id))));
        lineOf.insert(id, i + 1);
    }

    QSet<int> named;
    for (StringId id : kAllStringIds) {
        QVERIFY2(!named.contains(id), qPrintable(QStringLiteral("%1 listed twice").arg(id)));
        named.insert(id);
    }
    for (auto it = lineOf.cbegin(); it != lineOf.cend(); ++it)
        QVERIFY2(named.contains(it.key()),
                 qPrintable(QStringLiteral("%1 has no StringId").arg(it.key())));
    // The loop proved that the table has no number outside the list, so equal counts make the two
    // sets the same. With ids 1, 2, 3 and lines for 1 and 2, the loop passes and 3 against 2 fails
    // here.
    QCOMPARE(named.size(), lineOf.size());
}

QTEST_GUILESS_MAIN(TestStrings)
#include "tst_strings.moc"
