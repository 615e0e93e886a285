/*
 * Checks that a lecture can be copied to the system clipboard as XML text and pasted into the
 * catalogue's default database. Copy and paste share nothing but that text, so whatever the pasted
 * lecture holds must have survived being written and parsed again. Each test starts with the
 * databases "home", the default, and "other", and with a cleared clipboard. Pastes that cannot
 * succeed must report it by return code alone, with no message and no change to either database.
 */
#include "common/Seams.h"
#include "CatalogueFixture.h"

#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "view/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

class TestClipboard : public QObject {
    Q_OBJECT
    std::optional<Seams::Messages> messages_;
private:
    CatalogueFixture f_;

    // Sets every field that the paste test compares, so that one dropped on the way shows up. The
    // location has markup characters and the notes a line break, which must be escaped in the XML
    // to come back unchanged. The lecture is added in memory only; nothing is saved here.
    Lecture *AddLecture(ScheduleDatabase *db)
    {
        auto *l = new Lecture(db);
        l->course = QStringLiteral("Physics");
        l->location = QStringLiteral("Room <1> & 2");
        l->annotation = QStringLiteral("bring notes");
        l->weekday = 2;
        l->colorIndex = 5;
        l->start = 36000;
        l->end = 41400;
        l->notes = QStringLiteral("first line\nsecond line");
        db->lectures.push_back(l);
        return l;
    }

private slots:
    void init()
    {
        messages_.emplace();
        QVERIFY(f_.Build({"home", "other"}, "home,other", "home"));
        // The clipboard outlives a single test, so text left by an earlier one is removed.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { messages_.reset(); }

    void copyThenPasteDuplicatesIntoTheDefault()
    {
        ScheduleDatabase *home = f_.catalogue->FindDatabase("home");
        ScheduleDatabase *other = f_.catalogue->FindDatabase("other");
        Lecture *original = AddLecture(other);
        QVERIFY(CopyItemToClipboard(original));
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("<lecture")));
        QCOMPARE(other->lectures.size(), size_t(1)); // the copy leaves its source alone
        QCOMPARE(original->database, other);

        QCOMPARE(PasteFromClipboard(*f_.catalogue), S_OK);
        QCOMPARE(home->lectures.size(), size_t(1));
        const Lecture *pasted = home->lectures[0];
        // The paste must be a separate object that points back to its own database, not the
        // original moved or shared.
        QVERIFY(pasted != original);
        QCOMPARE(pasted->database, home);
        QCOMPARE(pasted->course, original->course);
        QCOMPARE(pasted->location, original->location);
        QCOMPARE(pasted->annotation, original->annotation);
        QCOMPARE(pasted->weekday, original->weekday);
        QCOMPARE(pasted->colorIndex, original->colorIndex);
        QCOMPARE(pasted->start, original->start);
        QCOMPARE(pasted->end, original->end);
        QCOMPARE(pasted->notes, original->notes);

        // The paste was saved: the default database's record holds it.
        f_.catalogue->BuildCatalogue();
        // Looked up again instead of going through `home`, since the rebuild loads the databases
        // anew.
        QCOMPARE(f_.catalogue->FindDatabase("home")->lectures.size(), size_t(1));
    }

    // An empty clipboard gives S_FALSE, which is a success code, so a caller testing for failure
    // does not treat it as an error. The other two rows are real failures.
    void pasteThatChangesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<HRESULT>("result");
        // Well-formed on purpose: the row without a default database then fails for lack of a
        // target, not because of its text.
        const QString lecture = QStringLiteral("<schedule><lecture course=\"x\"/></schedule>");
        QTest::newRow("not well-formed") << "<schedule><lecture>" << true << E_FAIL;
        QTest::newRow("empty clipboard") << "" << true << S_FALSE;
        QTest::newRow("no default database") << lecture << false << E_FAIL;
    }
    void pasteThatChangesNothing()
    {
        QFETCH(QString, text);
        QFETCH(bool, withDefault);
        ScheduleDatabase *home = f_.catalogue->FindDatabase("home");
        // With one lecture already there, a paste that cleared or replaced the list would be
        // noticed as well as one that added to it.
        AddLecture(home);
        DatabaseCatalogue empty; // nothing built: no default database
        QGuiApplication::clipboard()->setText(text);
        QTEST(PasteFromClipboard(withDefault ? *f_.catalogue : empty), "result");
        QCOMPARE(home->lectures.size(), size_t(1));
        QVERIFY(f_.catalogue->FindDatabase("other")->lectures.empty());
        QVERIFY(messages_->Take().isEmpty());
    }
};

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
