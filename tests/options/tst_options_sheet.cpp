/*
 * Drives the modal options sheet of the running program and checks what it shows, accepts, stores
 * and paints. Start wipes the stored state, writes presets and starts the program; RunOptionsSheet
 * then runs a lambda inside the sheet's event loop, which finds controls by number, changes them
 * and presses OK or Cancel. Afterwards the tests read the settings, the main window or the
 * recorded message boxes. The tests share one application object, one settings store and one
 * message record, so those that use the program reset it first.
 */
#include "common/Seams.h"
#include "OptionsTestSupport.h"

#include "options/HourSpinBox.h"
#include "options/OptionsCalendarPage.h"
#include "options/OptionsControlIds.h"
#include "options/OptionsDisplayPage.h"
#include "options/OptionsMiscPage.h"
#include "options/OptionsRemindersPage.h"
#include "platform/Registry.h"
#include "platform/SettingsTable.h"
#include "view/TimetableBlocks.h"
#include "view/TimetablePainter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>

namespace {

// The values are tab indexes, used for both Tabs() and Page(). The Reminders page at index 3 has
// no name here.
enum Page { DisplayPage = 0, CalendarPage = 1, StoragePage = 2 };

// Selecting the tab is what initialises a page on its first opening. The sheet may refuse to
// switch, and the page asked for is returned even then, so a test that cares compares the current
// index.
QWidget *OpenPage(COptionsSheet &sheet, int page)
{
    sheet.Tabs()->setCurrentIndex(page);
    return sheet.Page(page);
}

// Check boxes take 0 / 1, a radio button is chosen by any value, the lists
// take an index and the hour boxes an hour.
void SetControl(QWidget *page, int id, int value)
{
    // Controls carry their number as object name; the class found under it decides how the value
    // is applied. The hour goes in as text, as if typed, so that the sheet has to parse and check
    // it on OK.
    if (auto *radio = PageControl<QRadioButton>(page, id))
        radio->setChecked(true);
    else if (auto *box = PageControl<QCheckBox>(page, id))
        box->setChecked(value != 0);
    else if (auto *list = PageControl<QComboBox>(page, id))
        list->setCurrentIndex(value);
    else if (auto *hour = PageControl<HourSpinBox>(page, id))
        hour->findChild<QLineEdit *>()->setText(QString::number(value));
    else
        QFAIL(qPrintable(QStringLiteral("no control %1").arg(id)));
}

// For a radio button the value is ignored and the answer is whether it is chosen. A control that
// isn't found counts as not showing the value.
bool ControlShows(QWidget *page, int id, int value)
{
    if (auto *radio = PageControl<QRadioButton>(page, id))
        return radio->isChecked();
    if (auto *box = PageControl<QCheckBox>(page, id))
        return box->isChecked() == (value != 0);
    if (auto *list = PageControl<QComboBox>(page, id))
        return list->currentIndex() == value;
    if (auto *hour = PageControl<HourSpinBox>(page, id))
        return hour->Hour() == value;
    return false;
}

// The raw bytes of the file, so that a comparison notices a change in any setting, not just in the
// ones a test knows.
QByteArray SettingsFile()
{
    QFile f(RegistryFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Goes through the real button, so checking, writing and closing happen as for the user. The sheet
// can still be open afterwards if an entry was refused.
void ClickOk(COptionsSheet &sheet)
{
    sheet.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

void ClickCancel(COptionsSheet &sheet)
{
    sheet.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
}

// Settings written when the Display page is confirmed; the next list holds those of the Calendar
// page. Together they show which pages wrote.
const Setting kDisplaySettings[] = {Setting::Color,           Setting::ClearType,     Setting::LeftHand,
                                    Setting::TextSize,        Setting::ShowOnlyCurrent, Setting::ExtCourseView,
                                    Setting::ExternalWebBrowser};
const Setting kCalendarSettings[] = {Setting::Weekdays, Setting::AmPm,  Setting::UseNative,   Setting::Autoscale,
                                     Setting::Time1,    Setting::Time2, Setting::ShowDuration};

} // namespace

class TestOptionsSheet : public QObject {
    Q_OBJECT
private:
    // Starts the program with the viewer module, after storing presets.
    void Start(const QList<QPair<QString, int>> &presets = {})
    {
        // The order counts: the reset clears the settings, so presets come after it, and the
        // program starts last, so that it reads them.
        ResetEverything();
        for (const auto &[name, value] : presets)
            RegWriteInt(name, value);
        App()->SetHtmlViewerPath(QStringLiteral(QUILLOW_HTMLVIEW_PATH));
        QVERIFY(App()->InitInstance());
        QVERIFY(App()->HtmlViewerReady());
        // Drops boxes from the start, so that tests count just those of their own steps.
        MessageSeam::Take();
    }

private slots:
    void cleanupTestCase() { ResetEverything(); }

    void sheetHasItsPagesInOrder()
    {
        Start();
        // A check that fails in the lambda leaves the lambda alone; RunOptionsSheet then cancels
        // the sheet, so the modal loop ends. The outer QVERIFY fails if no sheet came up, as the
        // checks inside would then not have run.
        QVERIFY(RunOptionsSheet([](COptionsSheet &sheet) {
            QCOMPARE(sheet.windowTitle(), QStringLiteral("Options"));
            QCOMPARE(sheet.Tabs()->count(), 4);
            QCOMPARE(sheet.Tabs()->tabText(0), QStringLiteral("Display"));
            QCOMPARE(sheet.Tabs()->tabText(1), QStringLiteral("Calendar"));
            QCOMPARE(sheet.Tabs()->tabText(2), QStringLiteral("Storage"));
            QCOMPARE(sheet.Tabs()->tabText(3), QStringLiteral("Reminders"));
            QCOMPARE(sheet.Tabs()->currentIndex(), 0);
            QVERIFY(sheet.Page(0)->IsInitialised());
            // Pages other than the first are filled when they are first opened. OK depends on
            // that: it writes opened pages and leaves the rest alone.
            QVERIFY(!sheet.Page(1)->IsInitialised());
            QVERIFY(!sheet.Page(2)->IsInitialised());
            // The keyboard goes through the pages as well.
            QTest::keyClick(&sheet, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(sheet.Tabs()->currentIndex(), 1);
            QVERIFY(sheet.Page(1)->isVisible());
            QTest::keyClick(&sheet, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            QTest::keyClick(&sheet, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            // Two steps back from page 1 pass 0 and wrap round to the last page.
            QCOMPARE(sheet.Tabs()->currentIndex(), 3);
            QVERIFY(sheet.Page(3)->isVisible());
            QTest::keyClick(&sheet, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(sheet.Tabs()->currentIndex(), 2);
            QVERIFY(sheet.Page(2)->isVisible());
            QVERIFY(qobject_cast<COptionsDisplayPage *>(sheet.Page(0)));
            QVERIFY(qobject_cast<COptionsCalendarPage *>(sheet.Page(1)));
            QVERIFY(qobject_cast<COptionsMiscPage *>(sheet.Page(2)));
            QVERIFY(qobject_cast<COptionsRemindersPage *>(sheet.Page(3)));
            const char *descriptions[] = {"Controls how information is displayed",
                                          "Configures time and date properties",
                                          "Controls the item storage databases",
                                          "Desktop notifications of lectures and tasks"};
            for (int i = 0; i < 4; ++i) {
                OpenPage(sheet, i);
                auto *text = PageControl<QLabel>(sheet.Page(i), 12000);
                QVERIFY(text);
                QCOMPARE(text->text(), QString::fromLatin1(descriptions[i]));
                // The label keeps its text but is explicitly hidden, since the page paints its
                // description itself. isHidden tells this apart from a label that is out of sight
                // because its page is.
                QVERIFY(text->isHidden());
            }
            ClickCancel(sheet);
        }));
    }

    void valuesRoundTrip_data()
    {
        // preset is stored before the start, value is given to the control, and stored is what the
        // settings must hold after OK.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        auto row = [](const char *name, const char *setting, int preset, int page, int control, int value,
                      int stored) { QTest::newRow(name) << setting << preset << page << control << value << stored; };
        row("colour off", "Color", 1, DisplayPage, IDC_USE_COLOR, 0, 0);
        row("colour on", "Color", 0, DisplayPage, IDC_USE_COLOR, 1, 1);
        row("ClearType on", "ClearType", 0, DisplayPage, IDC_USE_CLEARTYPE, 1, 1);
        row("ClearType off", "ClearType", 1, DisplayPage, IDC_USE_CLEARTYPE, 0, 0);
        row("landscape left", "LeftHand", 0, DisplayPage, IDC_ORIENTATION, 1, 1);
        row("landscape right", "LeftHand", 0, DisplayPage, IDC_ORIENTATION, 2, 2);
        row("portrait", "LeftHand", 2, DisplayPage, IDC_ORIENTATION, 0, 0);
        row("small text", "TextSize", 1, DisplayPage, IDC_TEXT_SIZE, 0, 0);
        row("large text", "TextSize", 1, DisplayPage, IDC_TEXT_SIZE, 2, 2);
        row("medium text", "TextSize", 0, DisplayPage, IDC_TEXT_SIZE, 1, 1);
        row("only current on", "ShowOnlyCurrent", 0, DisplayPage, IDC_ONLY_CURRENT, 1, 1);
        row("only current off", "ShowOnlyCurrent", 1, DisplayPage, IDC_ONLY_CURRENT, 0, 0);
        row("course links on", "ExtCourseView", 0, DisplayPage, IDC_COURSE_LINKS, 1, 1);
        row("course links off", "ExtCourseView", 1, DisplayPage, IDC_COURSE_LINKS, 0, 0);
        row("external browser on", "ExternalWebBrowser", 0, DisplayPage, IDC_EXTERNAL_BROWSER, 1, 1);
        // Two radio buttons share one setting. For them value 1 just means chosen, while stored
        // differs: 7 days stores 1, 5 days stores 0.
        row("7 days", "Weekdays", 0, CalendarPage, IDC_SEVEN_DAYS, 1, 1);
        row("5 days", "Weekdays", 1, CalendarPage, IDC_FIVE_DAYS, 1, 0);
        row("24 hour", "AM/PM", 0, CalendarPage, IDC_TWENTY_FOUR_HOUR, 1, 1);
        row("12 hour", "AM/PM", 1, CalendarPage, IDC_TWELVE_HOUR, 1, 0);
        row("local weekdays on", "UseNative", 0, CalendarPage, IDC_LOCAL_WEEKDAYS, 1, 1);
        row("local weekdays off", "UseNative", 1, CalendarPage, IDC_LOCAL_WEEKDAYS, 0, 0);
        row("autoscale", "Autoscale", 0, CalendarPage, IDC_AUTOSCALE, 1, 1);
        row("fixed scale", "Autoscale", 1, CalendarPage, IDC_FIXED_SCALE, 1, 0);
        // The two hours are not held against each other: first hour 23 is accepted beside the
        // default last hour 18.
        row("first hour 0", "Time1", 8, CalendarPage, IDC_HOUR_FIRST, 0, 0);
        row("first hour 23", "Time1", 8, CalendarPage, IDC_HOUR_FIRST, 23, 23);
        row("last hour 0", "Time2", 18, CalendarPage, IDC_HOUR_LAST, 0, 0);
        row("last hour 21", "Time2", 18, CalendarPage, IDC_HOUR_LAST, 21, 21);
        row("duration off", "ShowDuration", 1, CalendarPage, IDC_SHOW_DURATION, 0, 0);
        row("duration on", "ShowDuration", 0, CalendarPage, IDC_SHOW_DURATION, 1, 1);
    }

    void valuesRoundTrip()
    {
        QFETCH(QString, setting);
        QFETCH(int, preset);
        QFETCH(int, page);
        QFETCH(int, control);
        QFETCH(int, value);
        QFETCH(int, stored);
        Start({{setting, preset}});
        QVERIFY(RunOptionsSheet([&](COptionsSheet &sheet) {
            QWidget *p = OpenPage(sheet, page);
            QVERIFY(!ControlShows(p, control, value)); // the preset shows, not the new value
            SetControl(p, control, value);
            ClickOk(sheet);
            QVERIFY(!sheet.isVisible());
        }));
        // No row stores -99, so a setting that was not written fails too.
        QCOMPARE(RegReadInt(setting, -99), stored);
        // The next sheet shows what was stored.
        QVERIFY(RunOptionsSheet([&](COptionsSheet &sheet) {
            QVERIFY(ControlShows(OpenPage(sheet, page), control, value));
        }));
    }

    void confirmingWritesOnlyTheOpenedPages()
    {
        Start();
        // Confirmed right away: Display is open from the start, the Calendar page hasn't been
        // opened.
        QVERIFY(RunOptionsSheet([](COptionsSheet &sheet) { ClickOk(sheet); }));
        for (Setting s : kDisplaySettings)
            QVERIFY2(HasSetting(s), qPrintable(SettingName(s)));
        for (Setting s : kCalendarSettings)
            QVERIFY2(!HasSetting(s), qPrintable(SettingName(s)));
        // The defaults were shown, so the defaults were written.
        QCOMPARE(ReadSetting(Setting::Color), 1);
        QCOMPARE(ReadSetting(Setting::TextSize), 1);

        // Starting again wipes what the first sheet wrote, so the Calendar settings found below
        // come from this sheet.
        Start();
        QVERIFY(RunOptionsSheet([](COptionsSheet &sheet) {
            OpenPage(sheet, CalendarPage);
            ClickOk(sheet);
        }));
        for (Setting s : kCalendarSettings)
            QVERIFY2(HasSetting(s), qPrintable(SettingName(s)));
        QCOMPARE(ReadSetting(Setting::Time1), 8);
        QCOMPARE(ReadSetting(Setting::Time2), 18);
        QCOMPARE(ReadSetting(Setting::AmPm), 0);
        QCOMPARE(ReadSetting(Setting::ShowDuration), 1);
    }

    void cancellingWritesNothing()
    {
        Start({{"Color", 1}, {"Time1", 9}});
        // Taken after the start, so what the program itself writes then is in both copies. The
        // check that it isn't empty keeps two unreadable files from comparing equal.
        const QByteArray before = SettingsFile();
        QVERIFY(!before.isEmpty());
        QVERIFY(RunOptionsSheet([](COptionsSheet &sheet) {
            QWidget *display = OpenPage(sheet, DisplayPage);
            SetControl(display, IDC_USE_COLOR, 0);
            SetControl(display, IDC_ORIENTATION, 2);
            QWidget *calendar = OpenPage(sheet, CalendarPage);
            SetControl(calendar, IDC_SEVEN_DAYS, 1);
            SetControl(calendar, IDC_HOUR_FIRST, 3);
            OpenPage(sheet, StoragePage);
            ClickCancel(sheet);
        }));
        QCOMPARE(SettingsFile(), before);
        QVERIFY(App()->Settings().Color);
        QCOMPARE(App()->Settings().Time1, 9);
    }

    void hourOutsideTheRangeKeepsTheSheetOpen_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        // 24 and -1 are the first values outside 0 to 23 on either side; the rest don't read as
        // whole numbers.
        QTest::newRow("24") << int(IDC_HOUR_FIRST) << "24";
        QTest::newRow("-1") << int(IDC_HOUR_LAST) << "-1";
        QTest::newRow("text") << int(IDC_HOUR_FIRST) << "nine";
        QTest::newRow("empty") << int(IDC_HOUR_LAST) << "";
        QTest::newRow("fraction") << int(IDC_HOUR_FIRST) << "7.5";
    }

    void hourOutsideTheRangeKeepsTheSheetOpen()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        Start();
        QVERIFY(RunOptionsSheet([&](COptionsSheet &sheet) {
            QWidget *calendar = OpenPage(sheet, CalendarPage);
            auto *hours = PageControl<HourSpinBox>(calendar, box);
            hours->findChild<QLineEdit *>()->setText(text);

            // Leaving the page is refused as confirming is.
            sheet.Tabs()->setCurrentIndex(StoragePage);
            // The tab index stays, and Storage isn't initialised: the current page is checked
            // before the next one is opened.
            QCOMPARE(sheet.Tabs()->currentIndex(), int(CalendarPage));
            QVERIFY(!sheet.Page(StoragePage)->IsInitialised());
            auto shown = MessageSeam::Take();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, QStringLiteral("Please enter an integer between 0 and 23."));

            OpenPage(sheet, DisplayPage); // refused too; the sheet stays on the calendar
            QCOMPARE(sheet.Tabs()->currentIndex(), int(CalendarPage));
            // Emptied so that the count after OK covers that attempt alone.
            MessageSeam::Take();
            // Focus is moved away first; otherwise finding it in the bad hour box after OK would
            // prove nothing.
            PageControl<QCheckBox>(calendar, IDC_LOCAL_WEEKDAYS)->setFocus();
            ClickOk(sheet);
            QVERIFY(sheet.isVisible());
            QCOMPARE(sheet.Tabs()->currentIndex(), int(CalendarPage));
            QWidget *focus = sheet.focusWidget();
            QVERIFY(focus == hours || hours->isAncestorOf(focus));
            shown = MessageSeam::Take();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, QStringLiteral("Please enter an integer between 0 and 23."));
            QVERIFY(!HasSetting(Setting::Time1));
            QVERIFY(!HasSetting(Setting::Color)); // nothing of the sheet is written

            // The same sheet goes on after the correction: 6 passes, OK closes it, and the value
            // is stored.
            hours->findChild<QLineEdit *>()->setText("6");
            ClickOk(sheet);
            QVERIFY(!sheet.isVisible());
        }));
        QCOMPARE(RegReadInt(box == IDC_HOUR_FIRST ? "Time1" : "Time2", -1), 6);
        QVERIFY(MessageSeam::Take().isEmpty());
    }

    void hourBoxesWrapAround()
    {
        HourSpinBox box;
        box.SetPosition(23);
        box.stepUp();
        QCOMPARE(box.Hour(), 0);
        box.stepDown();
        QCOMPARE(box.Hour(), 23);
        box.SetPosition(0);
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(box.Hour(), 23);
        QTest::keyClick(&box, Qt::Key_Up);
        QTest::keyClick(&box, Qt::Key_Up);
        QCOMPARE(box.Hour(), 1);
        // From a bad entry the arrows go on from the last position.
        box.findChild<QLineEdit *>()->setText("x");
        QVERIFY(!box.Hour());
        box.stepUp();
        QCOMPARE(box.Hour(), 2);
    }

    void externalBrowserWithoutTheViewer()
    {
        // Start can't be used here, as it insists on a viewer that is ready. The path names a
        // library that isn't there, so loading fails.
        ResetEverything();
        App()->SetHtmlViewerPath(QDir::temp().filePath("no-such-viewer.so"));
        QVERIFY(App()->InitInstance());
        QVERIFY(!App()->HtmlViewerReady());
        QVERIFY(RunOptionsSheet([](COptionsSheet &sheet) {
            auto *box = PageControl<QCheckBox>(sheet.Page(DisplayPage), IDC_EXTERNAL_BROWSER);
            QCOMPARE(box->text(), QStringLiteral("Open webpages in the external web browser"));
            // With no viewer the external browser is the one choice left: the box shows it as
            // ticked but can't be changed.
            QVERIFY(box->isChecked());
            QVERIFY(!box->isEnabled());
            ClickOk(sheet);
        }));
        QCOMPARE(RegReadInt("ExternalWebBrowser", -1), 1);
        QVERIFY(MessageSeam::Take().isEmpty()); // never loaded, so never asked
    }

    void storedListIndexOutOfRangeShowsTheDefault()
    {
        // 5 and -1 fit no entry of the lists, so the text size falls back to 1 and the orientation
        // to 0.
        Start({{"TextSize", 5}, {"LeftHand", -1}});
        QVERIFY(RunOptionsSheet([](COptionsSheet &sheet) {
            QWidget *display = sheet.Page(DisplayPage);
            QCOMPARE(PageControl<QComboBox>(display, IDC_TEXT_SIZE)->currentIndex(), 1);
            QCOMPARE(PageControl<QComboBox>(display, IDC_ORIENTATION)->currentIndex(), 0);
            // The shown defaults replace the bad values in the settings once confirmed.
            ClickOk(sheet);
        }));
        QCOMPARE(RegReadInt("TextSize", -9), 1);
        QCOMPARE(RegReadInt("LeftHand", -9), 0);
    }

    void switchingToTheExternalBrowserAsksToQuitAtEveryClose()
    {
        Start();
        QVERIFY(App()->IsHtmlViewerLoaded());
        QVERIFY(RunOptionsSheet([](COptionsSheet &sheet) {
            SetControl(sheet.Page(DisplayPage), IDC_EXTERNAL_BROWSER, 1);
            ClickOk(sheet);
        }));
        // With the viewer loaded the switch takes effect at the next start, so closing the sheet
        // asks whether to quit now.
        auto shown = MessageSeam::Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].buttons, MsgButtons::YesNo);
        QVERIFY(shown[0].text.startsWith("The external web browser will be used the next time Quillow"));
        // Answered No: asked again after a cancelled sheet.
        QVERIFY(RunOptionsSheet([](COptionsSheet &sheet) { ClickCancel(sheet); }));
        QCOMPARE(MessageSeam::Take().size(), 1);
    }

    void mainWindowShowsTheNewSettingsAtOnce()
    {
        Start();
        ScheduleView *view = App()->View();
        const QImage before = view->grab().toImage();
        QCOMPARE(view->Layout().orientation(), Portrait);
        QVERIFY(RunOptionsSheet([](COptionsSheet &sheet) {
            SetControl(OpenPage(sheet, DisplayPage), IDC_ORIENTATION, LandscapeLeft);
            SetControl(OpenPage(sheet, CalendarPage), IDC_SEVEN_DAYS, 1);
            ClickOk(sheet);
        }));
        QCOMPARE(App()->Settings().DayCount, 7);
        QCOMPARE(view->Layout().orientation(), LandscapeLeft);
        QCOMPARE(view->Layout().Days(), 7);

        // The window paints the week as it is painted for the new settings.
        const QImage after = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Both pictures are brought to one pixel format, so that differences come from the
        // content.
        QVERIFY(after != before.convertToFormat(QImage::Format_RGB32));
        // Read from the store and not from the program, so the picture also proves what was saved.
        const AppSettings settings = AppSettings::Load();
        std::vector<TimetableBlock> blocks;
        TimetableLayout layout(settings.LeftHand, settings.DayCount, ComputeTimeRange(blocks, settings));
        // A new QImage has undefined pixels, so the comparison relies on PaintTimetable filling
        // the whole picture.
        QImage expected(after.size(), QImage::Format_RGB32);
        PaintTimetable(expected, {settings, layout, blocks, nullptr});
        QCOMPARE(after, expected);
    }

    void pageHeadersArePainted_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("display") << int(DisplayPage);
        QTest::newRow("calendar") << int(CalendarPage);
        QTest::newRow("storage") << int(StoragePage);
    }

    void pageHeadersArePainted()
    {
        QFETCH(int, page);
        Start();
        QVERIFY(RunOptionsSheet([page](COptionsSheet &sheet) {
            QWidget *p = OpenPage(sheet, page);
            const QImage image = p->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRgb black = qRgb(0, 0, 0);
            const QRgb highlight = p->palette().color(QPalette::Highlight).rgb();
            const QRgb text = p->palette().color(QPalette::WindowText).rgb();
            // The line runs across the whole page at y = 22, one pixel high.
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixel(x, 22), black);
            // Counts pixels of exactly this colour. QRect's bottom and right are the last row and
            // column inside, hence <=; the area has to lie within the image.
            auto count = [&](QRect area, QRgb colour) {
                int n = 0;
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x)
                        n += image.pixel(x, y) == colour;
                return n;
            };
            // The rows above and below the line may hold some black, from text or controls, but
            // less than half the width; a line two pixels high would fail.
            QVERIFY(count(QRect(0, 21, image.width(), 1), black) < image.width() / 2);
            QVERIFY(count(QRect(0, 23, image.width(), 1), black) < image.width() / 2);
            // The caption in the highlight colour from (8, 4), nothing of it
            // left of x = 8 or above y = 4.
            QVERIFY(count(QRect(8, 4, 120, 14), highlight) > 10);
            // Covers x 0 to 7 and y 0 to 21, up to the line.
            QCOMPARE(count(QRect(0, 0, 8, 22), highlight), 0);
            QCOMPARE(count(QRect(0, 0, image.width(), 4), highlight), 0);
            // The description in the text colour from (8, 28).
            QVERIFY(count(QRect(8, 28, 200, 14), text) > 10);
            QCOMPARE(count(QRect(0, 24, 8, 16), text), 0);
            // Begins at y = 23, below the line, because the text colour may be black as well.
            QCOMPARE(count(QRect(0, 23, image.width(), 5), text), 0);
            ClickCancel(sheet);
        }));
    }
};

// Written out because the application object has to be a ScheduleApp, which the tests reach
// through App(). It is created first and destroyed last, since the widgets need it.
int main(int argc, char *argv[])
{
    ScheduleApp app(argc, argv);
    Seams::Messages messages; // message boxes recorded, not shown, in every test
    TestOptionsSheet test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_options_sheet.moc"
