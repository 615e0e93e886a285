#include "common/Seams.h"
#include "platform/gui/Menus.h"
#include "res/CommandIds.h"

#include <QMenu>
#include <QtTest>

class TestMenus : public QObject {
    Q_OBJECT
private slots:
    void popups_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("commands");
        QTest::newRow("Context1") << int(IDR_CONTEXT) << 0
            << QStringList{"Lecture info...", "Course info...", "-", "Cut", "Copy", "Paste", "-", "Delete lecture"}
            << QList<int>{ID_ITEM_INFO, ID_COURSE_INFO, 0, ID_CUT, ID_COPY, ID_PASTE, 0, ID_DELETE};
        // The same text can carry another command: "Course info..." is ID_ITEM_INFO here, but
        // ID_COURSE_INFO in the first and third menus.
        QTest::newRow("Context2") << int(IDR_CONTEXT) << 1
            << QStringList{"Course info...", "Show homepage", "-", "Delete course"}
            << QList<int>{ID_ITEM_INFO, ID_SHOW_HOMEPAGE, 0, ID_DELETE};
        QTest::newRow("Context3") << int(IDR_CONTEXT) << 2
            << QStringList{"Task info...", "Course info...", "-", "Delete task"}
            << QList<int>{ID_ITEM_INFO, ID_COURSE_INFO, 0, ID_DELETE};
    }
    void popups()
    {
        QFETCH(int, menu);
        QFETCH(int, index);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, commands);
        // No parent is given, so the unique_ptr is what deletes the menu.
        std::unique_ptr<QMenu> popup(CreatePopupMenu(menu, index, nullptr));
        QVERIFY(popup);
        QStringList gotTexts;
        QList<int> gotCommands;
        for (QAction *a : popup->actions()) {
            // A separator counts as "-" with command 0, so both lists keep one entry for each
            // action.
            gotTexts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            gotCommands << CommandIdOf(a);
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotCommands, commands);
    }

    void unknownMenuIsNull() { QVERIFY(!CreatePopupMenu(IDR_CONTEXT, 3, nullptr)); }

    void seamAnswersWithoutShowing()
    {
        std::unique_ptr<QMenu> popup(CreatePopupMenu(IDR_CONTEXT, 0, nullptr));
        Seams::Popups popups;
        popups.Choose(ID_COPY);
        QCOMPARE(TrackPopupMenu(popup.get(), QPoint(50, 70)), int(ID_COPY));
        PopupSeam::Tracked tracked{};
        QVERIFY(popups.TakeLast(&tracked));
        QCOMPARE(tracked.anchor, QPoint(50, 70));
        // The one recorded call was taken above, so nothing is left.
        QVERIFY(!popups.TakeLast(nullptr));
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
