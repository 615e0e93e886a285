/*
 * Drives the new, copy and properties dialogs of the database catalogue through their real
 * controls and checks the message shown, the dialog result and the state left behind. The first
 * four tests construct a dialog directly and call show(), which does not block, so one test can
 * press OK several times and inspect a dialog that stayed open. The last three run the catalogue's
 * own commands, which block in a modal dialog, so the answer has to be queued on a timer before
 * the command is called. Message boxes are captured and read back with Take().
 */
#include "common/Seams.h"
#include "CatalogueFixture.h"

#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/ControlIds.h"
#include "res/StringIds.h"
#include "storage/gui/CopyDatabaseDlg.h"
#include "storage/gui/DatabasePropertiesDlg.h"
#include "storage/gui/GuiCatalogueDialogs.h"
#include "storage/gui/NewDatabaseDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Child widgets carry their decimal control id as object name, which is the lookup key here.
// findChild gives null if no child has that name or it is not a T, and callers use the result
// directly, so id and type must both match the dialog.
template <class T> T *Control(QWidget *dialog, int id)
{
    return dialog->findChild<T *>(QString::number(id));
}

// click() runs the connected handlers before it returns, so callers can read the dialog's result
// and the captured messages on the next line.
void PressOk(QWidget *dialog)
{
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

// Runs `fill` on the modal dialog as soon as it is open, then presses OK.
void AnswerNextDialog(std::function<void(QWidget *)> fill)
{
    // A zero timer fires only when an event loop runs, and here that is the nested loop of the
    // modal dialog. Queue it before the command that opens the dialog, because that command does
    // not return until the dialog closes. `fill` is captured by value since it is used after this
    // function has returned.
    QTimer::singleShot(0, [fill] {
        QWidget *dialog = QApplication::activeModalWidget();
        // On failure QVERIFY returns from the lambda only, so neither step below touches a null
        // dialog.
        QVERIFY(dialog);
        fill(dialog);
        PressOk(dialog);
    });
}

} // namespace

class TestCatalogueDialogs : public QObject {
    Q_OBJECT
    std::optional<Seams::Messages> messages_;
private:
    CatalogueFixture f_;

private slots:
    // Qt Test calls this before each test function and each data row, so a change made by one row
    // does not reach the next.
    void init()
    {
        // Capturing starts before the build so that a message shown while building is recorded
        // too; the Take() at the end discards it and later counts start from zero.
        messages_.emplace();
        QVERIFY(f_.Build({"beta", "alpha", "gamma"}, "beta", "beta"));
        messages_->Take();
    }
    void cleanup() { messages_.reset(); }

    // `message` is the string table id of the expected text and `accepted` says whether OK closes
    // the dialog. The empty name is the one row refused without a message. The duplicate check is
    // case-sensitive, so "Alpha" is accepted beside "alpha".
    void newNameChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("asFile");
        QTest::addColumn<int>("message"); // 0: none
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << false << 0 << false;
        QTest::newRow("dot") << "my.db" << false << 65029 << false;
        for (const char *bad : {"a,b", "a\\b", "a/b", "a:b", "a;b"})
            QTest::newRow(bad) << bad << true << 65029 << false;
        QTest::newRow("existing") << "alpha" << false << 65035 << false;
        QTest::newRow("existing, other case") << "Alpha" << false << 0 << true;
        QTest::newRow("fresh") << "delta" << true << 0 << true;
    }
    void newNameChecks()
    {
        QFETCH(QString, name);
        QFETCH(bool, asFile);
        QFETCH(int, message);
        CNewDatabaseDlg dialog(*f_.catalogue);
        dialog.show();
        auto *edit = Control<QLineEdit>(&dialog, IDC_DATABASE_NAME);
        QVERIFY(Control<QRadioButton>(&dialog, IDC_LOCAL_DATABASE)->isChecked());
        QCOMPARE(dialog.focusWidget(), edit);
        edit->setText(name);
        Control<QRadioButton>(&dialog, asFile ? IDC_FILE_DATABASE : IDC_LOCAL_DATABASE)->setChecked(true);
        PressOk(&dialog);
        const auto shown = messages_->Take();
        // Message id 0 means that no box may appear. QCOMPARE leaves the function on a mismatch,
        // so shown[0] exists whenever it is read below.
        QCOMPARE(shown.size(), message ? 1 : 0);
        if (message) {
            QCOMPARE(shown[0].text, LoadString(message));
            QCOMPARE(shown[0].icon, MsgIcon::Stop);
        }
        QTEST(dialog.result() == QDialog::Accepted, "accepted");
        // result() is 0 until the dialog is accepted, so a refused name must leave the dialog
        // visible, with the focus back in the name field for another try.
        QCOMPARE(dialog.isVisible(), !dialog.result());
        if (!dialog.result())
            QCOMPARE(dialog.focusWidget(), edit);
        // Checked for refused rows as well: the name comes back exactly as typed and the store
        // choice is kept.
        QCOMPARE(dialog.Name(), name);
        QCOMPARE(dialog.AsFile(), asFile);
    }

    void newFileNameOfAnUnlistedFile()
    {
        // A file that did not load is not listed, but a new database file must
        // not replace it.
        QDir().mkpath(f_.dir.filePath("docs"));
        QFile bad(f_.dir.filePath("docs/broken.xml"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("<oops");
        bad.close();
        // The catalogue was built in init(), before broken.xml was written, so its list has no
        // entry that could cause the refusal.
        CNewDatabaseDlg dialog(*f_.catalogue);
        dialog.show();
        Control<QLineEdit>(&dialog, IDC_DATABASE_NAME)->setText("broken");
        Control<QRadioButton>(&dialog, IDC_FILE_DATABASE)->setChecked(true);
        PressOk(&dialog);
        // Says what is there rather than "a database of that name".
        QCOMPARE(messages_->Take().value(0).text,
                 FormatString(IDS_ERR_FILE_NOT_SCHEDULE, {QDir::toNativeSeparators(bad.fileName())}));
        QVERIFY(dialog.isVisible());
    }

    void copyDialog()
    {
        CCopyDatabaseDlg dialog(*f_.catalogue);
        dialog.show();
        auto *source = Control<QComboBox>(&dialog, IDC_SOURCE_DATABASE);
        QCOMPARE(dialog.focusWidget(), source);
        QStringList items;
        for (int i = 0; i < source->count(); ++i)
            items << source->itemText(i);
        // The fixture was given beta, alpha, gamma, but the dialog offers them sorted. Index 2,
        // selected further down, is therefore gamma.
        QCOMPARE(items, (QStringList{"alpha", "beta", "gamma"}));
        QCOMPARE(source->currentIndex(), 0);
        QVERIFY(Control<QLineEdit>(&dialog, IDC_DATABASE_NAME)->text().isEmpty());
        QVERIFY(Control<QRadioButton>(&dialog, IDC_LOCAL_DATABASE)->isChecked());

        // One dialog takes three attempts: a duplicate name, a name with a dot, then a good one.
        // Each Take() empties the record, so every check sees the message of its own attempt.
        Control<QLineEdit>(&dialog, IDC_DATABASE_NAME)->setText("gamma");
        PressOk(&dialog);
        QCOMPARE(messages_->Take().value(0).text, LoadString(65035));
        QVERIFY(dialog.isVisible());
        Control<QLineEdit>(&dialog, IDC_DATABASE_NAME)->setText("g.copy");
        PressOk(&dialog);
        QCOMPARE(messages_->Take().value(0).text, LoadString(65029));
        source->setCurrentIndex(2);
        Control<QLineEdit>(&dialog, IDC_DATABASE_NAME)->setText("copy");
        PressOk(&dialog);
        // result() is an int and QCOMPARE wants both sides of one type, hence the cast of the enum
        // value.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Source(), QStringLiteral("gamma"));
    }

    void propertiesDialog()
    {
        ScheduleDatabase *alpha = f_.catalogue->FindDatabase("alpha");
        CDatabasePropertiesDlg dialog(*f_.catalogue, *alpha);
        dialog.show();
        auto *edit = Control<QLineEdit>(&dialog, IDC_DATABASE_NAME);
        QCOMPARE(dialog.focusWidget(), edit);
        QCOMPARE(edit->text(), QStringLiteral("alpha"));
        QCOMPARE(Control<QLabel>(&dialog, IDC_DATABASE_SUMMARY)->text(),
                 QStringLiteral("Courses: 0\nLectures: 0\nTasks: 0\n"));

        // As in the new-database dialog, an empty name is refused silently and the dialog stays
        // open.
        edit->setText(QString());
        PressOk(&dialog);
        QVERIFY(messages_->Take().isEmpty());
        QVERIFY(dialog.isVisible());
        edit->setText("beta");
        PressOk(&dialog);
        QCOMPARE(messages_->Take().value(0).text, LoadString(65035));
        QVERIFY(dialog.isVisible());
        edit->setText("any.name/at:all"); // no character check when renaming
        PressOk(&dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void newDatabaseThroughTheRealDialog()
    {
        GuiCatalogueDialogs gui;
        // Declared after `gui`, so it is destroyed first, while the object it points to still
        // exists.
        const Seams::CatalogueDialogsGuard<DatabaseCatalogue> dialogs(f_.catalogue.get(), &gui);
        AnswerNextDialog([](QWidget *dialog) {
            Control<QLineEdit>(dialog, IDC_DATABASE_NAME)->setText("Physics");
        });
        f_.catalogue->NewDatabase();
        QVERIFY(f_.catalogue->FindDatabase("Physics"));
        // The answer set only the name, so the store kind comes from the dialog's preselected
        // local option.
        QCOMPARE(f_.catalogue->FindDatabase("Physics")->GetStoreKindName(), QStringLiteral("Device local"));
        QCOMPARE(messages_->Take().value(0).text,
                 QStringLiteral("A new database has been created. It will be referred to as \"Physics\"."));
    }

    void renameThroughTheRealDialog()
    {
        GuiCatalogueDialogs gui;
        const Seams::CatalogueDialogsGuard<DatabaseCatalogue> dialogs(f_.catalogue.get(), &gui);
        AnswerNextDialog([](QWidget *dialog) {
            Control<QLineEdit>(dialog, IDC_DATABASE_NAME)->setText("renamed");
        });
        // The fixture made beta both the default and the used database, so the new name must reach
        // both registry values.
        f_.catalogue->EditDatabaseProperties(nullptr, f_.catalogue->FindDatabase("beta"));
        QVERIFY(f_.catalogue->FindDatabase("renamed"));
        QCOMPARE(RegReadString("DefaultDB"), QStringLiteral("renamed"));
        QCOMPARE(RegReadString("UsedDatabases"), QStringLiteral("renamed"));
    }

    void cancelledDialogChangesNothing()
    {
        GuiCatalogueDialogs gui;
        const Seams::CatalogueDialogsGuard<DatabaseCatalogue> dialogs(f_.catalogue.get(), &gui);
        // AnswerNextDialog would press OK, so this test queues its own answer. A usable name is
        // typed first, so that Cancel and not an empty field is what stops the copy.
        QTimer::singleShot(0, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            Control<QLineEdit>(dialog, IDC_DATABASE_NAME)->setText("never");
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        f_.catalogue->CopyDatabase();
        QCOMPARE(f_.catalogue->Databases().size(), size_t(3));
        QVERIFY(messages_->Take().isEmpty());
    }
};

// Widgets need a QApplication, which this macro creates when the widgets module is in use.
QTEST_MAIN(TestCatalogueDialogs)
#include "tst_catalogue_dialogs.moc"
