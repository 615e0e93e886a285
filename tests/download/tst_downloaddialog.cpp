// The download dialog itself: its texts, the URL history and its slots,
// typed and picked URLs, OK after success, and staying responsive during a
// transfer (repainting, Cancel aborting it).
#include "common/Seams.h"
#include "DownloadFixture.h"

#include "download/UrlHistory.h"
#include "platform/Registry.h"
#include "platform/SettingsTable.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <QtTest>

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the watched widget still paints itself while its
        // paints are counted.
        return false;
    }
};

QStringList Items(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

} // namespace

class TestDownloadDialog : public QObject {
    Q_OBJECT
    std::optional<Seams::Messages> messages_;
private:
    TestServers servers_;
    CatalogueFixture f_;

    std::unique_ptr<DownloadDialog> MakeDialog()
    {
        // The dialog is handed no catalogue, just this callback that rebuilds the fixture's one.
        // okClosesWithoutDownloadingAgain depends on it when it expects two databases after a
        // download.
        auto dialog = std::make_unique<DownloadDialog>([this] { f_.catalogue->BuildCatalogue(); });
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase()
    {
        ClearProxyEnvironment();
        QVERIFY(servers_.Start());
        TrustTestCertificate(servers_);
        // Added once for the whole class; the tests fetch this name under the paths sized, slow
        // and stall.
        QVERIFY(servers_.AddFile("term.xml", ScheduleBytes("Algebra", 40000)));
    }

    void init()
    {
        // Recording starts before Build so that boxes shown while the store is set up are caught
        // too. The Take() at the end drops them, and a test then counts just its own.
        messages_.emplace();
        // A term.xml left by an earlier test would bring up the question about an existing file
        // and change the course of the next download.
        QDir(f_.dir.filePath("docs")).removeRecursively();
        f_.Build({}, "", ""); // an empty store: the catalogue makes "Default"
        QCOMPARE(f_.catalogue->Databases().size(), size_t(1));
        messages_->Take();
    }
    void cleanup() { messages_.reset(); }

    void controls()
    {
        auto dialog = MakeDialog();
        QCOMPARE(dialog->windowTitle(), LoadString(IDS_DL_CAPTION));
        const QString intro = LoadString(IDS_DL_INTRO).replace(QStringLiteral("%s"), DocumentsFolder());
        bool found = false;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            found = found || label->text() == intro;
        QVERIFY(found);
        // The intro text was built from DocumentsFolder() itself, so a wrong folder would match on
        // both sides above; this check ties it to the fixture's folder.
        QVERIFY(intro.contains(QDir::toNativeSeparators(f_.dir.filePath("docs"))));
        auto *subtitle = DialogControl<QLabel>(dialog.get(), 12000);
        QVERIFY(subtitle && subtitle->isHidden());
        QCOMPARE(subtitle->text(), LoadString(IDS_DL_SUBTITLE));
        QVERIFY(DialogControl<QProgressBar>(dialog.get(), IDC_DL_PROGRESS)->isHidden());
        QVERIFY(DialogControl<QLabel>(dialog.get(), IDC_DL_STATUS)->text().isEmpty());
        auto *button = DialogControl<QPushButton>(dialog.get(), IDC_DL_BUTTON_1);
        QCOMPARE(button->text(), LoadString(IDS_DL_BUTTON_DOWNLOAD));
        QVERIFY(button->isDefault());
        QCOMPARE(DialogControl<QPushButton>(dialog.get(), IDC_DL_BUTTON_2)->text(), LoadString(IDS_DL_BUTTON_CANCEL));
    }

    // (P - 1) mod 10 in 0..9, whatever P holds.
    void historySlot_data()
    {
        QTest::addColumn<QVariant>("stored"); // "XMLURLCacheP" before; invalid: missing
        QTest::addColumn<int>("slot");
        QTest::newRow("missing") << QVariant() << 9;
        QTest::newRow("9") << QVariant(9) << 8;
        QTest::newRow("1") << QVariant(1) << 0;
        QTest::newRow("0") << QVariant(0) << 9;
        QTest::newRow("25") << QVariant(25) << 4;
        QTest::newRow("-3") << QVariant(-3) << 6;
        // Here P - 1 no longer fits an int. Worked out without overflow, -2147483649 is 10 *
        // -214748365 + 1, hence slot 1.
        QTest::newRow("smallest int") << QVariant(INT_MIN) << 1;
        QTest::newRow("text") << QVariant("abc") << 9;
    }
    void historySlot()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, slot);
        if (stored.isValid()) {
            // Written through QSettings directly so that the stored value keeps the type of the
            // row, text included. An invalid QVariant writes nothing.
            QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Morvane", "Quillow");
            s.setValue(SettingName(Setting::XmlUrlCacheP), stored);
        }
        AddUrlToHistory(QStringLiteral("http://127.0.0.1/x.xml"));
        // The setting ends up holding the slot just written, so the next URL goes one slot lower.
        QCOMPARE(ReadSetting(Setting::XmlUrlCacheP), slot);
        QCOMPARE(RegReadString(UrlHistoryName(slot)), QStringLiteral("http://127.0.0.1/x.xml"));
    }

    // The slots are filled downwards and wrap: URL 0 goes to slot 9, URL 1 to slot 8, URL 9 to
    // slot 0, and URL 10 to slot 9 again, where it replaces URL 0.
    void eleventhUrlOverwritesSlot9()
    {
        for (int i = 0; i < 11; ++i)
            AddUrlToHistory(QStringLiteral("http://127.0.0.1/%1.xml").arg(i));
        QCOMPARE(RegReadString(UrlHistoryName(9)), QStringLiteral("http://127.0.0.1/10.xml"));
        QCOMPARE(RegReadString(UrlHistoryName(8)), QStringLiteral("http://127.0.0.1/1.xml"));
        QCOMPARE(RegReadString(UrlHistoryName(0)), QStringLiteral("http://127.0.0.1/9.xml"));
        QCOMPARE(ReadSetting(Setting::XmlUrlCacheP), 9);
    }

    void historyListIsSorted()
    {
        // Slot order would give c, b, a, so the expected list can only come from sorting. The
        // empty string in slot 5 must not show up as an entry, and the edit field stays empty
        // although the list is filled.
        RegWriteString(UrlHistoryName(0), "http://c.example/x.xml");
        RegWriteString(UrlHistoryName(3), "ftp://b.example/x.xml");
        RegWriteString(UrlHistoryName(5), "");
        RegWriteString(UrlHistoryName(9), "FTP://a.example/x.xml");
        auto dialog = MakeDialog();
        auto *box = DialogControl<QComboBox>(dialog.get(), IDC_DL_URL);
        QCOMPARE(Items(box),
                 QStringList({"FTP://a.example/x.xml", "ftp://b.example/x.xml", "http://c.example/x.xml"}));
        QVERIFY(box->currentText().isEmpty());
        QVERIFY(box->isEditable());
    }

    // A picked URL is not added again; the same URL typed is.
    void pickedAndTyped()
    {
        const QString url = servers_.Url("{http}/sized/term.xml");
        AddUrlToHistory(url);
        QCOMPARE(ReadSetting(Setting::XmlUrlCacheP), 9);
        {
            auto dialog = MakeDialog();
            auto *box = DialogControl<QComboBox>(dialog.get(), IDC_DL_URL);
            // Choosing the entry by its index is what makes the URL a picked one; setEditText()
            // further down makes the same text count as typed.
            box->setCurrentIndex(box->findText(url));
            DialogControl<QPushButton>(dialog.get(), IDC_DL_BUTTON_1)->click();
            QVERIFY(dialog->IsDone());
        }
        QCOMPARE(ReadSetting(Setting::XmlUrlCacheP), 9);
        // Slot 8 would be the next one written, so its being empty shows that nothing was added,
        // not merely that the setting was left alone.
        QVERIFY(RegReadString(UrlHistoryName(8)).isEmpty());
        {
            // The answer has to be set before the click, because the question comes up and is
            // answered inside click().
            messages_->Answer(MsgAnswer::No); // the file is there now
            auto dialog = MakeDialog();
            DialogControl<QComboBox>(dialog.get(), IDC_DL_URL)->setEditText(url);
            DialogControl<QPushButton>(dialog.get(), IDC_DL_BUTTON_1)->click();
            QVERIFY(!dialog->IsDone());
        }
        // The download was refused with No, yet the typed URL is in the history: adding it does
        // not depend on a successful transfer.
        QCOMPARE(ReadSetting(Setting::XmlUrlCacheP), 8);
        QCOMPARE(RegReadString(UrlHistoryName(8)), url);
    }

    void okClosesWithoutDownloadingAgain()
    {
        auto dialog = MakeDialog();
        DialogControl<QComboBox>(dialog.get(), IDC_DL_URL)->setEditText(servers_.Url("{http}/sized/term.xml"));
        auto *button = DialogControl<QPushButton>(dialog.get(), IDC_DL_BUTTON_1);
        // click() returns only after the transfer has ended, so the checks can follow without
        // waiting. The same button then carries the OK text, and its second click accepts the
        // dialog.
        button->click();
        QCOMPARE(button->text(), LoadString(IDS_DL_BUTTON_OK));
        QCOMPARE(f_.catalogue->Databases().size(), size_t(2));
        button->click();
        QVERIFY(dialog->isHidden());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(messages_->Take().isEmpty()); // no second download, no 65049
    }

    // The event loop runs during the transfer: the bar repaints and moves, and
    // the other controls take no input.
    void repaintsDuringTransfer()
    {
        auto dialog = MakeDialog();
        auto *bar = DialogControl<QProgressBar>(dialog.get(), IDC_DL_PROGRESS);
        auto *button = DialogControl<QPushButton>(dialog.get(), IDC_DL_BUTTON_1);
        auto *box = DialogControl<QComboBox>(dialog.get(), IDC_DL_URL);
        // Declared after the dialog and so destroyed before it; Qt stops calling an event filter
        // once the filter object is gone.
        PaintCounter counter;
        bar->installEventFilter(&counter);
        QSet<int> positions;
        // Turns false at the first sample that finds a control enabled. It would also stay true
        // without a single sample, which the check for at least three positions rules out.
        bool inputBlocked = true;
        QTimer sampler;
        // The timer can fire only if events are handled inside click(). Samples count while the
        // bar is visible, since the controls are rightly enabled before and after the transfer.
        connect(&sampler, &QTimer::timeout, [&] {
            if (bar->isVisible()) {
                positions.insert(bar->value());
                inputBlocked = inputBlocked && !button->isEnabled() && !box->isEnabled();
            }
        });
        sampler.start(20);
        box->setEditText(servers_.Url("{http}/slow/term.xml"));
        button->click();
        sampler.stop();
        QVERIFY(dialog->IsDone());
        QVERIFY2(positions.size() >= 3, qPrintable(QString::number(positions.size())));
        QVERIFY(counter.paints >= 3);
        QVERIFY(inputBlocked);
        QCOMPARE(bar->value(), 1000);
        QVERIFY(button->isEnabled() && box->isEnabled());
    }

    // Cancel during a stalled transfer ends it at once and closes the dialog;
    // the old file stays and no temporary file is left.
    void cancelAbortsTransfer()
    {
        QVERIFY(EnsureDocumentsFolder());
        const QString target = DocumentsFolder() + QDir::separator() + "term.xml";
        const QByteArray old = ScheduleBytes("Old", 500);
        {
            // The inner block closes the file, so the old bytes are on disk before the dialog
            // looks at the folder.
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        }
        messages_->Answer(MsgAnswer::Yes);
        UrlReader::TestOverrides slow;
        slow.caFile = servers_.certFile;
        // The limit lies well above the 10 seconds allowed below, so a transfer that ends in time
        // was ended by Cancel and not by the stall check.
        slow.lowSpeedSeconds = 30; // the stall alone would take this long
        UrlReader::SetTestOverrides(slow);

        auto dialog = MakeDialog();
        auto *bar = DialogControl<QProgressBar>(dialog.get(), IDC_DL_PROGRESS);
        DialogControl<QComboBox>(dialog.get(), IDC_DL_URL)->setEditText(servers_.Url("{http}/stall/term.xml"));
        bool barShown = false;
        // Must be set up before the download starts: the click on the first button does not return
        // until the transfer is over, so the click on Cancel has to come from within its event
        // loop.
        QTimer::singleShot(500, [&] {
            barShown = bar->isVisible();
            DialogControl<QPushButton>(dialog.get(), IDC_DL_BUTTON_2)->click();
        });
        QElapsedTimer clock;
        clock.start();
        DialogControl<QPushButton>(dialog.get(), IDC_DL_BUTTON_1)->click();
        // Called ahead of the checks because a failed QVERIFY leaves the function at once and
        // would skip it, keeping the 30-second limit in force.
        TrustTestCertificate(servers_);

        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(barShown);
        QVERIFY(dialog->isHidden());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(messages_->Take().size(), 1); // only the question 65049
        QCOMPARE(FilesBelow(DocumentsFolder()), (QMap<QString, QByteArray>{{target, old}}));
    }
};

QTEST_MAIN(TestDownloadDialog)
#include "tst_downloaddialog.moc"
