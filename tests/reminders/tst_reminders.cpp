// Reminders as the desktop sees them: notifications on a session bus of the
// test's own, a click on one, the tray that keeps the program running, and
// the options page.
#include "NotificationServer.h"
#include "PrivateBus.h"
#include "ReminderFixture.h"

#include "options/OptionsRemindersPage.h"
#include "platform/AppSettings.h"
#include "platform/SettingsTable.h"
#include "reminders/DesktopNotifier.h"
#include "reminders/ReminderScheduler.h"
#include "reminders/ReminderTray.h"
#include "reminders/Reminders.h"
#include "reminders/ShowReminderItem.h"
#include "view/ScheduleView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

// Counts the close events that reach it.
class Window : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // An event the tray's filter swallowed does not get here, so the count shows what reached
        // the window.
        ++closes;
        QWidget::closeEvent(event);
    }
};

// A close as the window manager sends it when the user closes the window,
// through the tray's filter first (sendEvent would take away the mark of an
// event from the window system); true when the window accepted it.
bool UserCloses(QObject &tray, QWidget &window)
{
    QCloseEvent event;
    // The tray tells a user's close from the program's own by this mark.
    QSpontaneKeyEvent::setSpontaneous(&event);
    if (tray.eventFilter(&window, &event))
        return false;
    // close() sends an event without the mark, which the filter lets through, so the window gets
    // just one close.
    return window.close();
}

// A reminder test makes a fixture, a fixed clock and then Reminders, calls Refresh and looks at
// what arrived in server_. The server and the settings are new for each test, while window_ is
// shared.
class TestReminders : public QObject {
    Q_OBJECT
public:
    explicit TestReminders(QString address) : address_(std::move(address)) {}

private:
    // A Monday lecture at 10:00 and a task due on Wednesday at 14:00.
    void Fill(ReminderFixture &f)
    {
        TestDatabase &db = f.Database();
        ReminderFixture::AddLecture(db, QStringLiteral("Algebra"), 0, 10, 0, QStringLiteral("Room 101"));
        ReminderFixture::AddTask(db, QStringLiteral("Essay"), QStringLiteral("History"), At(2, 14));
    }
    // The lambda refers to f, so the fixture has to outlive the result; the tests declare it
    // first, which ensures that. trayAvailable is passed in, so the outcome does not hang on the
    // desktop the tests run on.
    std::unique_ptr<Reminders> Make(ReminderFixture &f, bool trayAvailable = false)
    {
        return std::make_unique<Reminders>(&window_, [&f] { return f.Databases(); }, QDBusConnection::sessionBus(),
                                           trayAvailable);
    }
    // Waits for `count` calls, then a little longer to see that no more come.
    bool ExactlyCalls(size_t count)
    {
        // With a count of 0 this is true at once, and the 200 ms below are the real check.
        if (!QTest::qWaitFor([&] { return server_->calls.size() >= count; }, 5000))
            return false;
        QTest::qWait(200);
        return server_->calls.size() == count;
    }

    QString address_;
    std::unique_ptr<NotificationServer> server_;
    Window window_;

private slots:
    void initTestCase()
    {
        // The bus of this test, never the user's.
        QCOMPARE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), address_);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }
    void init()
    {
        QSettings(QStringLiteral("Morvane"), QStringLiteral("Quillow")).clear();
        // A new server starts with no calls, so the first notification of each test has id 101.
        server_ = std::make_unique<NotificationServer>(address_);
        QVERIFY(server_->Register());
    }
    void cleanup()
    {
        server_.reset();
        window_.hide();
    }

    void lectureInTenMinutes()
    {
        ReminderFixture f;
        Fill(f);
        FixedClock clock(At(0, 9, 50));
        auto reminders = Make(f);
        // Refresh checks at once; the call reaches the server only while ExactlyCalls runs the
        // event loop, since both ends live in this process.
        reminders->Refresh();
        QVERIFY(ExactlyCalls(1));
        const NotifyCall &call = server_->calls[0];
        QCOMPARE(call.appName, QStringLiteral("Quillow"));
        // 0 asks for a new notification rather than the replacement of an earlier one.
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.summary, QStringLiteral("Algebra"));
        QCOMPARE(call.body, QStringLiteral("Lecture at 10:00 AM in Room 101"));
        // Pairs of key and label; InvokeAction sends back the key.
        QCOMPARE(call.actions, QStringList({"default", "Open"}));
        QCOMPARE(call.icon, QStringLiteral("org.morvane.Quillow"));
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.morvane.Quillow"));
        // -1 leaves it to the service how long the notification stays up.
        QCOMPARE(call.timeout, -1);
        // Refreshed after a rebuild or a settings change: no second one.
        reminders->Refresh();
        QVERIFY(ExactlyCalls(1));
    }

    void taskDueTomorrow()
    {
        ReminderFixture f;
        Fill(f);
        FixedClock clock(At(1, 8, 0));
        auto reminders = Make(f);
        reminders->Refresh();
        QVERIFY(ExactlyCalls(1));
        QCOMPARE(server_->calls[0].summary, QStringLiteral("Task due tomorrow at 2:00 PM"));
        QCOMPARE(server_->calls[0].body, QStringLiteral("Essay (History)"));
    }

    void zeroMinutesTurnsLectureRemindersOff()
    {
        ReminderFixture f;
        Fill(f);
        // A task reminded at the same moment shows that the bus was used.
        ReminderFixture::AddTask(*f.owned[0], QStringLiteral("Quiz"), {}, At(1, 9));
        WriteSetting(Setting::ReminderMinutes, 0);
        // At 10:00 a lead of 0 minutes would be due this instant if it were not off, and the
        // quiz's 8:00 reminder is long past.
        FixedClock clock(At(0, 10, 0));
        auto reminders = Make(f);
        reminders->Refresh();
        QVERIFY(ExactlyCalls(0));
        // The clock goes back to when the quiz, due on Tuesday at 9:00, is reminded of.
        clock.Set(At(0, 8, 0));
        reminders->Refresh();
        QVERIFY(ExactlyCalls(1));
        QCOMPARE(server_->calls[0].body, QStringLiteral("Quiz"));
    }

    void clickBringsTheItemForward()
    {
        ReminderFixture f;
        Fill(f);
        FixedClock clock(At(0, 9, 50));
        auto reminders = Make(f);
        QSignalSpy activated(reminders.get(), &Reminders::activated);
        reminders->Refresh();
        QVERIFY(ExactlyCalls(1));
        // The count rises when the reply with the id has come back; until then the notifier cannot
        // match a click to it.
        QTRY_COMPARE(reminders->Notifier().OpenCount(), 1);
        QVERIFY(!window_.isVisible());

        // Another program's notification and another action do nothing.
        server_->InvokeAction(7, QStringLiteral("default"));
        server_->InvokeAction(101, QStringLiteral("snooze"));
        QTest::qWait(200);
        QCOMPARE(activated.size(), 0);

        server_->InvokeAction(101, QStringLiteral("default"));
        QTRY_COMPARE(activated.size(), 1);
        // The signal carries a kind and an identity, not a pointer, so the item can be looked up
        // after the databases were rebuilt.
        const auto kind = activated[0].at(0).value<ReminderKind>();
        const QString identity = activated[0].at(1).toString();
        QCOMPARE(kind, ReminderKind::Lecture);
        QCOMPARE(reminders->FindItem(kind, identity), static_cast<ScheduleItem *>(f.owned[0]->lectures[0]));
        QVERIFY(window_.isVisible());
        // Handled once.
        server_->InvokeAction(101, QStringLiteral("default"));
        QTest::qWait(200);
        QCOMPARE(activated.size(), 1);
    }

    void theItemIsShownSelected()
    {
        ReminderFixture f;
        Fill(f);
        // Declared before the view, which is given a pointer to it, so that it is destroyed after
        // the view.
        const AppSettings settings;
        ScheduleView view;
        view.SetSettings(&settings);
        view.SetDatabaseSource([&f] { return f.Databases(); });
        // Starts in a mode that neither item is shown in, so both calls below have to switch.
        view.SetViewMode(ScheduleView::CourseList);
        Task *task = f.owned[0]->tasks[0];
        QVERIFY(ShowReminderItem(view, ReminderKind::Task, task));
        QCOMPARE(view.Mode(), ScheduleView::TaskList);
        QCOMPARE(view.CurrentItem(), static_cast<ScheduleItem *>(task));
        Lecture *lecture = f.owned[0]->lectures[0];
        QVERIFY(ShowReminderItem(view, ReminderKind::Lecture, lecture));
        QCOMPARE(view.Mode(), ScheduleView::Timetable);
        QCOMPARE(view.SelectedLecture(), lecture);
        // Gone since the notification was given.
        QVERIFY(!ShowReminderItem(view, ReminderKind::Task, nullptr));
        // The item is still there and the pointer good, but its database is no longer in use.
        f.owned[0]->active = false;
        QVERIFY(!ShowReminderItem(view, ReminderKind::Task, task));
    }

    void markupIsEscapedWhereTheServiceReadsIt()
    {
        // The new server is built before the old one is destroyed, and both share the named
        // connection. The old destructor takes name and path off it, so Register has to come after
        // this line; the connection stays open through the new bus_.
        server_ = std::make_unique<NotificationServer>(address_, QStringList{"actions", "body", "body-markup"});
        QVERIFY(server_->Register());
        ReminderFixture f;
        ReminderFixture::AddLecture(f.Database(), QStringLiteral("Algebra"), 0, 10, 0, QStringLiteral("Lab <B> & C"));
        FixedClock clock(At(0, 9, 50));
        auto reminders = Make(f);
        // Waits for the service's answer on its capabilities, so that the reminder is written
        // knowing of the markup.
        QTRY_VERIFY(reminders->Notifier().BodyMarkup());
        reminders->Refresh();
        QVERIFY(ExactlyCalls(1));
        QCOMPARE(server_->calls[0].body, QStringLiteral("Lecture at 10:00 AM in Lab &lt;B&gt; &amp; C"));
    }

    void missingServiceIsReported()
    {
        // With no owner for the service name, Notify comes back as an error.
        server_.reset();
        ReminderFixture f;
        Fill(f);
        FixedClock clock(At(0, 9, 50));
        auto reminders = Make(f);
        QSignalSpy failed(&reminders->Notifier(), &DesktopNotifier::failed);
        reminders->Refresh();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(reminders->Notifier().OpenCount(), 0);
    }

    void trayKeepsTheProgramRunning()
    {
        ReminderFixture f;
        auto reminders = Make(f, true);
        reminders->Refresh();
        QVERIFY(!reminders->Tray().KeepsRunning()); // not chosen
        WriteSetting(Setting::KeepRunningInTray, 1);
        reminders->Refresh();
        QVERIFY(reminders->Tray().KeepsRunning());

        window_.closes = 0;
        window_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window_));
        // Closed by the user: hidden, still there for the tray to bring back.
        QVERIFY(!UserCloses(reminders->Tray(), window_));
        QVERIFY(!window_.isVisible());
        // The filter hid the window itself; closeEvent did not run.
        QCOMPARE(window_.closes, 0);
        reminders->Tray().BringForward();
        QVERIFY(window_.isVisible());
        // The program's own Exit closes it for good.
        QVERIFY(window_.close());
        QCOMPARE(window_.closes, 1);

        // Not chosen any more, or no tray on the desktop: closing closes.
        WriteSetting(Setting::KeepRunningInTray, 0);
        reminders->Refresh();
        QVERIFY(!reminders->Tray().KeepsRunning());
        WriteSetting(Setting::KeepRunningInTray, 1);
        reminders.reset();
        auto noTray = Make(f, false);
        noTray->Refresh();
        // The setting is on, but without a tray a hidden window could not be brought back.
        QVERIFY(!noTray->Tray().KeepsRunning());
        window_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window_));
        QVERIFY(UserCloses(noTray->Tray(), window_));
        QCOMPARE(window_.closes, 2);
    }

    void optionsPage()
    {
        WriteSetting(Setting::ReminderMinutes, 25);
        COptionsRemindersPage page(true);
        QCOMPARE(page.windowTitle(), QStringLiteral("Reminders"));
        // The two controls carry their ids as decimal object names.
        auto *minutes = page.findChild<QSpinBox *>(QString::number(COptionsRemindersPage::IDC_REMINDER_MINUTES));
        auto *tray = page.findChild<QCheckBox *>(QString::number(COptionsRemindersPage::IDC_KEEP_IN_TRAY));
        QVERIFY(minutes && tray);
        // Showing the page loads the settings into its controls, so the values are read after
        // this.
        page.show();
        QVERIFY(page.IsInitialised());
        QCOMPARE(minutes->value(), 25);
        QVERIFY(!tray->isChecked());
        QVERIFY(tray->isEnabled());
        QCOMPARE(minutes->maximum(), 1440);
        minutes->setValue(0);
        QCOMPARE(minutes->text(), QStringLiteral("Off"));
        tray->setChecked(true);
        QCOMPARE(ReadSetting(Setting::ReminderMinutes), 25); // written on OK only
        page.Apply();
        QCOMPARE(ReadSetting(Setting::ReminderMinutes), 0);
        QVERIFY(ReadFlag(Setting::KeepRunningInTray));

        // Apply above stored the tray choice, which this page shows but does not let the user
        // change.
        COptionsRemindersPage noTray(false);
        noTray.show();
        QVERIFY(!noTray.findChild<QCheckBox *>()->isEnabled());
        QVERIFY(noTray.findChild<QCheckBox *>()->isChecked()); // the choice stays
        bool noted = false;
        for (const QLabel *label : noTray.findChildren<QLabel *>())
            noted |= label->text().contains(QStringLiteral("no tray"));
        QVERIFY(noted);
    }
};

// Not QTEST_MAIN, because the bus must run before QApplication and the test needs its address. The
// locals are destroyed in reverse order, so the daemon ends after the application.
int main(int argc, char **argv)
{
    // Before the application object, which may look at the session bus.
    PrivateBus bus(QUILLOW_TEST_BUS_CONFIG);
    // Without the private bus the tests would talk to the user's, so none is run.
    if (!bus.IsRunning())
        return 1;
    QApplication app(argc, argv);
    TestReminders test(QString::fromStdString(bus.Address()));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reminders.moc"
