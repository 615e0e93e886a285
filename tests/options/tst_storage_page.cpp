/*
 * Drives the storage page of the options sheet with simulated mouse presses and button clicks,
 * then checks the list, the catalogue, the saved settings and the timetable against each other.
 * Before each test a store, two database files and the settings are written, the application loads
 * them, and a new sheet is opened on the result. Expected rows are mostly worked out from the
 * catalogue itself, with literal rows to pin down the starting state. Message boxes are recorded
 * by a seam that lives as long as the run, while real dialogs are answered by a timer set before
 * the click that opens them.
 */
#include "common/Seams.h"
#include "OptionsTestSupport.h"

#include "model/Lecture.h"
#include "options/OptionsControlIds.h"
#include "options/OptionsMiscPage.h"
#include "options/StorageListDelegate.h"
#include "platform/ObjectStore.h"
#include "platform/Registry.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/DocumentsFolder.h"
#include "storage/FileDatabase.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

namespace {

// Stands before the default database's name in the list, so row lookups and expected rows both
// have to allow for it.
const QString kBullet = QString(QChar(0x2022));

// Answers the next modal dialog with OK after fill, or records that one came.
void AnswerNextDialog(std::function<void(QWidget *)> fill)
{
    // Call this before the click: the dialog blocks inside the click, and its own event loop is
    // what fires the timer. A failing QVERIFY in here leaves only the lambda, not the calling
    // test.
    QTimer::singleShot(0, [fill] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        fill(dialog);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
}

} // namespace

// Qt Test runs init and cleanup around each test, and once per row for tests with a matching _data
// slot. One object serves them all, so init has to set the fields anew.
class TestStoragePage : public QObject {
    Q_OBJECT
private:
    // page_ and list_ are obtained through this sheet and must not be used once cleanup has
    // destroyed it.
    std::unique_ptr<COptionsSheet> sheet_;
    COptionsMiscPage *page_ = nullptr;
    QTreeWidget *list_ = nullptr;
    int beeps_ = 0;
    // Kept from the saved file because the FileDatabase object is gone by the time the settings
    // need its key.
    QString termKey_;

    DatabaseCatalogue &Catalogue() { return *App()->Catalogue(); }

    // Accepts the name with or without the bullet, so callers need not know which database is the
    // default. The first match from the top wins, and null means that no row has the name.
    QTreeWidgetItem *Row(const QString &name)
    {
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = list_->topLevelItem(i);
            if (item->text(0) == name || item->text(0) == kBullet + name)
                return item;
        }
        return nullptr;
    }
    // The mark shown in the row: 0 for a database in use, 1 for one that is not. The name must be
    // listed, as the row is used unchecked.
    int Image(const QString &name) { return Row(name)->data(0, StorageListDelegate::kImageRole).toInt(); }

    // A press at x pixels from the list's left edge, on the row's middle.
    void Tap(const QString &name, int x)
    {
        const QRect rect = list_->visualItemRect(Row(name));
        // Row rectangles are in viewport coordinates but x counts from the list's outer edge, so
        // the point is built in list coordinates and mapped back. With a frame one pixel wide, x =
        // 11 presses viewport pixel 10.
        const QPoint inList(x, list_->viewport()->mapTo(list_, rect.center()).y());
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->viewport()->mapFrom(list_, inList));
    }

    void DoubleTap(const QString &name, int x)
    {
        const QRect rect = list_->visualItemRect(Row(name));
        const QPoint inList(x, list_->viewport()->mapTo(list_, rect.center()).y());
        QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, list_->viewport()->mapFrom(list_, inList));
    }

    // click() runs the button's handler before it returns, so answers to message boxes and dialogs
    // must be prepared beforehand.
    void Click(int button) { PageControl<QPushButton>(page_, button)->click(); }

    QStringList Rows()
    {
        QStringList rows;
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list_->topLevelItem(i);
            // One string for each row, as in "term|File|0", so a failed comparison shows name,
            // storage and mark together.
            rows << item->text(0) + "|" + item->text(1) + "|"
                        + QString::number(item->data(0, StorageListDelegate::kImageRole).toInt());
        }
        return rows;
    }

    // The rows the catalogue itself calls for.
    QStringList CatalogueRows()
    {
        QStringList rows;
        for (const ScheduleDatabase *db : Catalogue().Databases())
            rows << (db == Catalogue().DefaultDatabase() ? kBullet : QString()) + db->GetDisplayName() + "|"
                        + db->GetStoreKindName() + "|" + (db->active ? "0" : "1");
        return rows;
    }

private slots:
    // A local database "Local" (the default) in the store, and the files
    // "term" (in use, with one lecture) and "lab" (not in use).
    void init()
    {
        ResetEverything();
        QVERIFY(ObjectStore::Create(ObjectStorePath()));
        {
            // The inner block lets go of the store before the application starts and loads it.
            auto store = ObjectStore::Open(ObjectStorePath());
            QVERIFY(store);
            QVERIFY(store->Write(0, {{65539, 0}, {131103, QStringLiteral("Local")}, {196639, QString()}}));
        }
        QVERIFY(EnsureDocumentsFolder());
        {
            FileDatabase term(QStringLiteral("term"));
            auto *lecture = new Lecture(&term);
            lecture->weekday = 1;
            // Times are in seconds: 9 * 3600 = 32400 and 11 * 3600 = 39600.
            lecture->start = 9 * 3600;
            lecture->end = 11 * 3600;
            lecture->AddToDatabase(&term);
            QVERIFY(Succeeded(term.Save()));
            termKey_ = term.key;
            FileDatabase lab(QStringLiteral("lab"));
            QVERIFY(Succeeded(lab.Save()));
        }
        RegWriteString("DefaultDB", "Local");
        // A comma-separated list of keys. Leaving out lab's key is what makes it start out of use,
        // and both settings must be written before InitInstance.
        RegWriteString("UsedDatabases", "Local," + termKey_);
        QVERIFY(App()->InitInstance());
        QCOMPARE(Catalogue().Databases().size(), size_t(3));
        // Discards messages from startup, so that tests count only their own.
        MessageSeam::Take();

        sheet_ = std::make_unique<COptionsSheet>(App()->Settings(), App()->HtmlViewerReady(), App()->Catalogue(),
                                                 App()->View());
        sheet_->show();
        // The tab index and the Page index below must name the same page.
        sheet_->Tabs()->setCurrentIndex(2);
        page_ = qobject_cast<COptionsMiscPage *>(sheet_->Page(2));
        QVERIFY(page_ && page_->IsInitialised());
        beeps_ = 0;
        page_->SetStopSound([this] { ++beeps_; });
        list_ = PageControl<QTreeWidget>(page_, IDC_DATABASE_LIST);
        QVERIFY(list_);
    }

    void cleanup()
    {
        // The sheet was handed the application's catalogue and view, so it goes before the reset.
        sheet_.reset();
        ResetEverything();
    }

    void listShowsEveryDatabaseInCatalogueOrder()
    {
        QCOMPARE(list_->headerItem()->text(0), QStringLiteral("Name"));
        QCOMPARE(list_->headerItem()->text(1), QStringLiteral("Storage"));
        QCOMPARE(list_->header()->sectionSize(0), 116);
        QCOMPARE(list_->header()->sectionSize(1), 84);
        QCOMPARE(Rows(), CatalogueRows());
        // The comparison above would also pass if list and catalogue were wrong in the same way;
        // these literal rows rule that out.
        QCOMPARE(Rows().first(), kBullet + "Local|Device local|0");
        QVERIFY(Rows().contains("term|File|0"));
        QVERIFY(Rows().contains("lab|File|1"));
        const int ids[] = {IDC_NEW_DATABASE, IDC_COPY_DATABASE, IDC_DELETE_DATABASE, IDC_SET_DEFAULT,
                           IDC_DATABASE_PROPERTIES};
        const char *texts[] = {"New...", "Copy...", "Delete", "Set default", "Properties..."};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(PageControl<QPushButton>(page_, ids[i])->text(), QString::fromLatin1(texts[i]));
    }

    void setDefaultMovesTheBulletAndPutsTheDatabaseInUse()
    {
        // At 60 pixels the press only selects. Nearer the edge it would also put lab in use, and
        // the check on active below would prove nothing about the button.
        Tap("lab", 60);
        QCOMPARE(page_->SelectedDatabase(), Catalogue().FindDatabase("lab"));
        Click(IDC_SET_DEFAULT);
        ScheduleDatabase *lab = Catalogue().FindDatabase("lab");
        QCOMPARE(Catalogue().DefaultDatabase(), lab);
        QVERIFY(lab->active);
        QCOMPARE(Rows(), CatalogueRows());
        QCOMPARE(Row("lab")->text(0), kBullet + "lab");
        QCOMPARE(Row("Local")->text(0), QStringLiteral("Local"));
        QCOMPARE(Image("lab"), 0);
        QCOMPARE(RegReadString("DefaultDB"), lab->key);
        QVERIFY(RegReadString("UsedDatabases").split(',').contains(lab->key));
        QVERIFY(MessageSeam::Take().isEmpty());
    }

    void tappingTheMarks()
    {
        ScheduleView *view = App()->View();
        ScheduleDatabase *term = Catalogue().FindDatabase("term");
        // Gives a known start of one block, from term's single lecture, before the marks are
        // tapped.
        view->RefreshView();
        QCOMPARE(view->Blocks().size(), size_t(1));
        const QString used = RegReadString("UsedDatabases");

        // The default's check mark: the stop sound, nothing changes.
        Tap("Local", 5);
        QCOMPARE(beeps_, 1);
        QVERIFY(Catalogue().DefaultDatabase()->active);
        QCOMPARE(Image("Local"), 0);
        QCOMPARE(RegReadString("UsedDatabases"), used);

        // Another database's check mark takes it out of use, and its
        // lecture off the timetable; the press selects the row as well.
        Tap("term", 5);
        QVERIFY(!term->active);
        QCOMPARE(Image("term"), 1);
        // Only the default's key is left once term's has been taken out.
        QCOMPARE(RegReadString("UsedDatabases"), QStringLiteral("Local"));
        QVERIFY(view->Blocks().empty());
        QCOMPARE(page_->SelectedDatabase(), term);

        // The crossed circle puts it back.
        Tap("term", 5);
        QVERIFY(term->active);
        QCOMPARE(Image("term"), 0);
        QCOMPARE(view->Blocks().size(), size_t(1));
        Tap("lab", 1);
        QVERIFY(Catalogue().FindDatabase("lab")->active);
        QCOMPARE(Image("lab"), 0);
        QCOMPARE(Rows(), CatalogueRows());
        QCOMPARE(beeps_, 1);
    }

    void onlyThePressesNearTheLeftEdgeToggle_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("toggles");
        // 11 and 12 sit on either side of the limit. 150 falls in the second column, since the
        // first is 116 pixels wide.
        QTest::newRow("11 pixels in") << 11 << true;
        QTest::newRow("12 pixels in") << 12 << false;
        QTest::newRow("on the name") << 40 << false;
        QTest::newRow("on the storage") << 150 << false;
    }

    void onlyThePressesNearTheLeftEdgeToggle()
    {
        QFETCH(int, x);
        QFETCH(bool, toggles);
        Tap("term", x);
        QCOMPARE(page_->SelectedDatabase(), Catalogue().FindDatabase("term"));
        // term starts in use, so a toggle turns it off: x = 11 gives inactive and image 1, x = 12
        // leaves it active with image 0.
        QCOMPARE(Catalogue().FindDatabase("term")->active, !toggles);
        QCOMPARE(Image("term"), toggles ? 1 : 0);
        // A double click counts as a click.
        DoubleTap("lab", x);
        // lab starts out of use, so exactly one toggle makes it active; a double click counted
        // twice would put it back.
        QCOMPARE(Catalogue().FindDatabase("lab")->active, toggles);
    }

    void buttonsWithoutASelectionOnlyRefill_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("delete") << int(IDC_DELETE_DATABASE);
        QTest::newRow("set default") << int(IDC_SET_DEFAULT);
        QTest::newRow("properties") << int(IDC_DATABASE_PROPERTIES);
    }

    void buttonsWithoutASelectionOnlyRefill()
    {
        QFETCH(int, button);
        list_->clearSelection();
        // auto makes a copy here, so the comparison after the click can notice a change in the
        // catalogue's own list.
        const auto databases = Catalogue().Databases();
        ScheduleDatabase *defaultDb = Catalogue().DefaultDatabase();
        const QByteArray settings = [] {
            QFile f(RegistryFilePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // Planted so that a refill can be seen: without one, this text would still be in the row
        // at the end.
        list_->topLevelItem(1)->setText(1, "stale");
        // A dialog would be closed and noted; the timer goes with the test.
        bool dialog = false;
        // A local timer rather than a static single shot: if no dialog opens, it is destroyed with
        // the test and cannot fire in a later one.
        QTimer watch;
        watch.setSingleShot(true);
        watch.start(0);
        connect(&watch, &QTimer::timeout, [&dialog] {
            // The options sheet itself is left out, as it may be the active modal widget without
            // any new dialog having opened.
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->inherits("QDialog")
                && !modal->inherits("COptionsSheet")) {
                dialog = true;
                modal->close();
            }
        });
        Click(button);
        QVERIFY(!dialog);
        QVERIFY(MessageSeam::Take().isEmpty());
        QCOMPARE(Catalogue().Databases(), databases);
        QCOMPARE(Catalogue().DefaultDatabase(), defaultDb);
        QFile f(RegistryFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), settings);
        QCOMPARE(Rows(), CatalogueRows()); // the stale text is gone
    }

    void deleteRemovesTheDatabaseAndRefills()
    {
        Tap("lab", 60);
        // Queued before the click, because the question is asked and answered while the click is
        // running.
        MessageSeam::QueueAnswer(MsgAnswer::Yes);
        Click(IDC_DELETE_DATABASE);
        auto shown = MessageSeam::Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].buttons, MsgButtons::YesNoDefaultNo);
        QVERIFY(!Catalogue().FindDatabase("lab"));
        QVERIFY(!Row("lab"));
        QCOMPARE(Rows(), CatalogueRows());
        QCOMPARE(list_->topLevelItemCount(), 2);

        // The default cannot go.
        Tap("Local", 60);
        Click(IDC_DELETE_DATABASE);
        shown = MessageSeam::Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("The default database cannot be deleted."));
        QCOMPARE(list_->topLevelItemCount(), 2);
    }

    void newDatabaseAppearsInUseAtTheEnd()
    {
        AnswerNextDialog([](QWidget *dialog) { dialog->findChild<QLineEdit *>("1050")->setText("extra"); });
        Click(IDC_NEW_DATABASE);
        QCOMPARE(list_->topLevelItemCount(), 4);
        QCOMPARE(Rows().last(), QStringLiteral("extra|Device local|0"));
        QCOMPARE(Rows(), CatalogueRows());
        const auto shown = MessageSeam::Take();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains("\"extra\""));
    }

    void aNameThatStartsWithABulletIsStillFound()
    {
        // This is exactly the text lab's row would show if lab were the default, so the row's text
        // alone cannot tell the two databases apart.
        const QString name = kBullet + "lab";
        AnswerNextDialog([name](QWidget *dialog) { dialog->findChild<QLineEdit *>("1050")->setText(name); });
        Click(IDC_NEW_DATABASE);
        MessageSeam::Take();
        // Three databases exist already, so the new one is at index 3.
        QTreeWidgetItem *row = list_->topLevelItem(3);
        QCOMPARE(row->text(0), name);
        Tap(name, 5);
        QVERIFY(!Catalogue().FindDatabase(name)->active);
        QVERIFY(!Catalogue().FindDatabase("lab")->active); // untouched, was not in use
        QCOMPARE(Rows(), CatalogueRows());
    }

    void marksStandAtTheListsLeftEdge()
    {
        // A selected or current row could be painted with a highlight or focus frame, which would
        // spoil the comparison with the plain background.
        list_->clearSelection();
        list_->setCurrentItem(nullptr);
        // Both images are brought to one format so that pixels compare directly. Widget positions
        // serve as image positions only at a device pixel ratio of 1.
        const QImage image = list_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb base = list_->palette().color(QPalette::Base).rgb();
        for (const char *name : {"Local", "term", "lab"}) {
            const int mark = Image(name);
            const QImage bitmap = QImage(QStringLiteral(":/bitmaps/bitmap-%1.png").arg(mark == 0 ? 165 : 164))
                                      .convertToFormat(QImage::Format_RGB32);
            QCOMPARE(bitmap.size(), QSize(11, 11));
            const QRect rect = list_->visualItemRect(Row(name));
            const QPoint cell = list_->viewport()->mapTo(list_, rect.topLeft());
            // The mark is centred in the row with integer division: in a row 18 pixels high, (18 -
            // 11) / 2 = 3, so it covers rows 3 to 13.
            const QPoint origin(cell.x(), cell.y() + (rect.height() - 11) / 2);
            // Within the toggling zone, every pixel of the bitmap in place,
            // white standing for the row's background.
            QVERIFY(origin.x() + 11 <= COptionsMiscPage::kMarkZone);
            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 11; ++x) {
                    const QRgb want = bitmap.pixel(x, y) == qRgb(255, 255, 255) ? base : bitmap.pixel(x, y);
                    QCOMPARE(image.pixel(origin + QPoint(x, y)), want);
                }
            // The row's background just past the mark's edges.
            QCOMPARE(image.pixel(origin + QPoint(5, -1)), base);
            // The mark covers offsets 0 to 10, so 11 is the first row below it.
            QCOMPARE(image.pixel(origin + QPoint(5, 11)), base);
        }
    }
};

int main(int argc, char *argv[])
{
    // Made first and destroyed last, since the tests reach the catalogue, settings and view
    // through App().
    ScheduleApp app(argc, argv);
    Seams::Messages messages; // message boxes recorded, not shown, in every test
    TestStoragePage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storage_page.moc"
