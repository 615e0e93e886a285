// Every command of the view, one row each: where it is offered, its enabling
// and check rules, and what it does to the view and to the stored databases.
#include "common/Seams.h"
#include "common/Tmpfs.h"
#include "model/ScheduleDatabase.h"
#include "platform/AppSettings.h"
#include "res/AcceleratorTable.h"
#include "res/MenuTable.h"
#include "storage/CatalogueDialogs.h"
#include "storage/CatalogueFixture.h"
#include "view/Clipboard.h"
#include "view/ItemListCtrl.h"
#include "view/ScheduleView.h"
#include "view/TimetableWidget.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

using Effect = std::function<void()>;
// addColumn and QFETCH keep their cells by metatype, so the std::function has to be declared as
// one before it can be a column of the command table.
Q_DECLARE_METATYPE(Effect)

namespace {

// What Apply() selects before the command runs. The table carries these as int, and commands()
// casts them back. OrphanLecture is the Chemistry lecture, for which init() makes no course.
enum Subject { None, PhysicsLecture, OrphanLecture, PhysicsCourse, MathsCourse, ExamTask };
// Marks a row that queues no message box answer. commands() compares against it, so it has to
// differ from every MsgAnswer value.
constexpr int kNoAnswer = -1;

// Where a command can be chosen: menus by name, keys by their text.
QStringList PlacesOf(int id)
{
    // The first index is 1 for popups of IDR_CONTEXT and 0 for the rest, the second is the popup's
    // position. The context popup with index 1 thus gives "Context2". The empty string only fills
    // up the shorter row.
    static const char *const kNames[2][3] = {{"Edit", "Tools", ""}, {"Context1", "Context2", "Context3"}};
    QStringList places;
    for (const MenuTable::Popup &p : MenuTable::kPopups)
        for (const MenuTable::Item &item : p.items)
            if (item.command == id)
                places << QString::fromLatin1(kNames[p.menu == IDR_CONTEXT][p.index]);
    // Keys follow the menus, each in table order, and the result is compared as an ordered list.
    // An "offered" cell must therefore name its places in this same order, such as Edit, Context1,
    // Ctrl+X. Portable text keeps the key names independent of platform and language.
    for (const AcceleratorTable::Accelerator &a : AcceleratorTable::kAccelerators)
        if (a.command == id)
            places << QKeySequence(QKeyCombination(a.modifiers, a.key)).toString(QKeySequence::PortableText);
    return places;
}

} // namespace

// Stands in for the desktop's web browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Called by name through QDesktopServices::setUrlHandler, so it has to stay a slot called
    // "open" that takes a QUrl.
    void open(const QUrl &url) { urls << url; }
};

// QtTest calls commands_data() once, then init(), commands() and cleanup() for each row. Each row
// thus starts from a new catalogue and a new view, while the plain members live on and are reset
// by init(). The view's outward calls end in recording members, which the row's effect then
// checks.
class ViewCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void emptyListShowsTheLabel();
    void refreshLeavesNoRowCurrent();
    void listNoticesBypassTheRules();
    void pasteThatIsNotStoredIsStillShown();
    void newItemOpensTheEditorOfTheViewsKind_data();
    void newItemOpensTheEditorOfTheViewsKind();

private:
    // Looks the database up on each call, because Reload() rebuilds the catalogue and a pointer
    // taken earlier must not be used after that.
    ScheduleDatabase *Home() const { return f_->catalogue->FindDatabase(QStringLiteral("home")); }
    // Returns the first lecture in "home" that names this course, or null if there is none.
    Lecture *LectureOf(const QString &course) const;
    void Apply(ScheduleView::ViewMode mode, Subject subject);
    void SelectRow(ScheduleItem *item);
    // Loads every database again from the store.
    void Reload() { f_->catalogue->BuildCatalogue(); }
    QString Clipboard() const { return QGuiApplication::clipboard()->text(); }

    // Owns the catalogue that view_ and dialogsGuard_ point to, so both have to go before it.
    std::unique_ptr<CatalogueFixture> f_;
    // Holds the scripted answers of the catalogue's dialogs. The guard below receives its address,
    // so this object must outlive the guard.
    Seams::ScriptedCatalogueDialogs dialogs_;
    std::optional<Seams::CatalogueDialogsGuard<DatabaseCatalogue>> dialogsGuard_;
    std::optional<Seams::Messages> messages_;
    std::optional<Seams::FixedClock> clock_;
    // The view keeps the address of this object. A row can therefore change a setting after
    // SetSettings() and the view's rules follow it.
    AppSettings settings_;
    std::unique_ptr<ScheduleView> view_;
    // The kind and item of each editor request, in order. The item is null when a new one is to be
    // made.
    QList<QPair<int, ScheduleItem *>> opened_;
    UrlCatcher browser_;
    int options_ = 0, download_ = 0, about_ = 0, beeps_ = 0;
    // Read through a callback each time the view asks, so a row's "before" step can still switch
    // it on.
    bool viewerReady_ = false;
};

void ViewCommandsTest::init()
{
    // The message and clock seams go in before the fixture is built and come out after it is gone.
    messages_.emplace();
    // With the clock held at 15 January 2025, the exam due on 30 January lies fifteen days ahead
    // whenever the tests run.
    clock_.emplace(MakeLocalDateTime(2025, 1, 15, 12, 0, 0));
    // These choices serve the New Database and Copy Database commands, whose results are later
    // looked up under the names "Term" and "Copy".
    dialogs_.newChoices = {CatalogueDialogs::NewChoice{QStringLiteral("Term"), true}};
    dialogs_.copyChoices = {CatalogueDialogs::CopyChoice{QStringLiteral("home"), QStringLiteral("Copy"), false}};
    f_ = std::make_unique<CatalogueFixture>(); // a fresh folder: no file of an earlier row
    // A failed check in init() makes QtTest skip the test function, so no row runs on a half-built
    // fixture.
    QVERIFY(f_->Build({"home", "other"}, "home,other", "home"));
    ScheduleDatabase *home = Home();
    // The order of adding matters: Apply() and the expected results take Physics as courses[0] and
    // Maths as courses[1]. Maths gets no address, which the home page rows need.
    auto *physics = new Course(home);
    physics->name = QStringLiteral("Physics");
    physics->url = QStringLiteral("http://127.0.0.1/physics");
    physics->AddToDatabase(home);
    auto *maths = new Course(home);
    maths->name = QStringLiteral("Maths");
    maths->AddToDatabase(home);
    // Two lectures, but only Physics has a matching course. Chemistry is there for the case where
    // a lecture's course cannot be found.
    for (const auto &[course, day] : {std::pair{"Physics", 0}, std::pair{"Chemistry", 1}}) {
        auto *l = new Lecture(home);
        l->course = QString::fromLatin1(course);
        l->weekday = day;
        // Times are seconds since midnight: 9 * 3600 is 32400, nine o'clock, and the end is 36000.
        l->start = 9 * 3600;
        l->end = 10 * 3600;
        l->AddToDatabase(home);
    }
    auto *exam = new Task(home);
    exam->type = QStringLiteral("Exam");
    exam->course = QStringLiteral("Physics");
    exam->dueDate = MakeLocalDateTime(2025, 1, 30, 9, 0, 0);
    exam->AddToDatabase(home);
    // Saved so that Reload() finds this state again: two lectures, two courses and one task, the
    // 2, 2, 1 that rows without a stored change expect.
    QVERIFY(Succeeded(home->Save()));

    // Assigned in place rather than created anew, which clears what an earlier row had set.
    settings_ = AppSettings();
    opened_.clear();
    options_ = download_ = about_ = beeps_ = 0;
    viewerReady_ = false;
    view_ = std::make_unique<ScheduleView>();
    view_->SetSettings(&settings_);
    view_->SetCatalogue(f_->catalogue.get());
    // The callbacks from here on record the call instead of opening a window or making a sound, so
    // no row waits for a user.
    view_->showItemEditor = [this](int kind, ScheduleItem *item) { opened_.append({kind, item}); };
    view_->showOptions = [this] { ++options_; };
    view_->showDownload = [this] { ++download_; };
    view_->showAbout = [this] { ++about_; };
    view_->errorSound = [this] { ++beeps_; };
    view_->htmlViewerReady = [this] { return viewerReady_; };
    dialogsGuard_.emplace(f_->catalogue.get(), &dialogs_);
    // A rebuild destroys the items, so the view has to let go of its selection first.
    // refreshLeavesNoRowCurrent() checks this through Reload().
    f_->catalogue->SetBeforeRebuild([this] { view_->ClearSelection(); });
    f_->catalogue->SetRefreshView([this] { view_->RefreshView(); });
    // The expected label geometry is worked out from this width, and the mouse clicks need the
    // first two rows to lie inside the view, so a change of size reaches other tests.
    view_->resize(240, 270);
    view_->show();
    // isVisible() is true only for a child whose window is shown, so the visibility checks need
    // the window up before the test starts.
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    view_->RefreshView();
    // The clipboard belongs to the application and outlives a row. Text left by an earlier copy
    // would spoil the rows that expect it empty.
    QGuiApplication::clipboard()->clear();
    browser_.urls.clear();
    // Only the http scheme is caught, which is the scheme of the Physics address.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser_, "open");
}

void ViewCommandsTest::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    // The view goes first because it points to the catalogue, then the guard, and then the fixture
    // that owns the catalogue.
    view_.reset();
    dialogsGuard_.reset();
    f_.reset();
    clock_.reset();
    messages_.reset();
}

Lecture *ViewCommandsTest::LectureOf(const QString &course) const
{
    for (Lecture *l : Home()->lectures)
        if (l->course == course)
            return l;
    return nullptr;
}

// Makes the row showing this item current, matching by pointer, so the list must already be filled
// from the same database objects.
void ViewCommandsTest::SelectRow(ScheduleItem *item)
{
    ItemListCtrl *list = view_->List();
    for (int i = 0; i < list->RowCount(); ++i)
        if (list->RowAt(i)->Item() == item)
            list->selectionModel()->setCurrentIndex(list->model()->index(i, 0), QItemSelectionModel::ClearAndSelect);
    // If no row shows the item, the loop changes nothing and this comparison fails. It leaves only
    // this helper; the calling test goes on, marked as failed.
    QCOMPARE(list->CurrentItem(), item);
}

// Brings the view into the given mode with the subject selected. Lectures are selected in the
// timetable widget and courses and tasks in the list, so each kind has its own order of steps.
void ViewCommandsTest::Apply(ScheduleView::ViewMode mode, Subject subject)
{
    ScheduleDatabase *home = Home();
    switch (subject) {
    case None:
        view_->SetViewMode(mode);
        break;
    case PhysicsLecture:
    case OrphanLecture:
        // The lecture is selected in the timetable widget even when another mode is shown, which
        // the Course Info row run from the task list depends on.
        view_->SetViewMode(mode);
        view_->TimetableView()->SelectLecture(LectureOf(subject == PhysicsLecture ? "Physics" : "Chemistry"));
        break;
    case PhysicsCourse:
    case MathsCourse:
    case ExamTask: {
        // A web page keeps the hidden list's current row.
        view_->SetViewMode(subject == ExamTask ? ScheduleView::TaskList : ScheduleView::CourseList);
        // The cast gives both branches a common pointer type, as Task and Course pointers do not
        // convert to each other.
        SelectRow(subject == ExamTask ? static_cast<ScheduleItem *>(home->tasks[0])
                                      : home->courses[subject == PhysicsCourse ? 0 : 1]);
        // The list was filled and its row chosen first, and only now comes the mode under test. If
        // that is the list's own mode, this call repeats it, and the selection has to survive
        // that.
        view_->SetViewMode(mode);
        break;
    }
    }
}

// Builds the table before any init() has run, so there is no catalogue or view yet. Whatever reads
// them must sit inside a lambda that commands() calls later; calling Home() directly here would go
// through a null f_.
void ViewCommandsTest::commands_data()
{
    // The cells of each row follow this order. The enums travel as int, hence the casts in the
    // rows.
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("subject");
    QTest::addColumn<int>("answer");
    QTest::addColumn<Effect>("before");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<Effect>("effect");

    using V = ScheduleView;
    // An empty function, which commands() tests for before calling.
    const Effect nothing;
    const auto mode = [this](V::ViewMode m) { return Effect([this, m] { QCOMPARE(view_->Mode(), m); }); };
    // Expects exactly one editor request, of this kind and for this item. The item comes as a
    // function because it does not exist while the table is built. Kinds use the numbers of
    // ViewMode: 0 timetable, 1 course list, 2 task list.
    const auto editor = [this](int kind, std::function<ScheduleItem *()> item) {
        return Effect([this, kind, item] {
            // The count comes first because a failed comparison returns, which keeps opened_[0]
            // from being read in an empty list.
            QCOMPARE(opened_.size(), 1);
            QCOMPARE(opened_[0].first, kind);
            QCOMPARE(opened_[0].second, item());
            if (kind != ScheduleView::Timetable)
                QVERIFY(!view_->CurrentItem()); // refreshed: no row is current
        });
    };
    const Effect noEditor = [this] { QVERIFY(opened_.isEmpty()); };
    const auto asked = [this](int times) {
        // Take() hands over the messages shown so far and empties the record. With times at 0 the
        // check proves that no question was asked.
        const QList<MessageSeam::Shown> shown = messages_->Take();
        QCOMPARE(shown.size(), times);
        for (const MessageSeam::Shown &s : shown) {
            QCOMPARE(s.text, QStringLiteral("Are you sure you want to permanently delete this object?"));
            QCOMPARE(s.icon, MsgIcon::Warning);
            QCOMPARE(s.buttons, MsgButtons::YesNo);
        }
    };
    // After reloading from the store: lectures, courses, tasks of "home".
    const auto stored = [this](size_t lectures, size_t courses, size_t tasks) {
        // Counting after a reload shows what reached the store, not just what changed in memory.
        // The reload also clears the selection, so checks of the view must come before a call to
        // this.
        Reload();
        QCOMPARE(Home()->lectures.size(), lectures);
        QCOMPARE(Home()->courses.size(), courses);
        QCOMPARE(Home()->tasks.size(), tasks);
    };
    // A lambda, so that the course is looked up when the row runs and again after any reload.
    const auto physicsCourse = [this] { return static_cast<ScheduleItem *>(Home()->courses[0]); };
    const QStringList itemPlaces{"Edit", "Context1", "Context2", "Context3", "Del"};

    // An empty "offered" list means that none of the menu popups and accelerators carries the
    // command.
    QTest::newRow("32808 from the course list") << int(ID_VIEW_TIMETABLE) << int(V::CourseList) << int(None) << kNoAnswer
        << nothing << true << false << QStringList{} << mode(V::Timetable);
    // Choosing the mode already shown keeps it; the command stays enabled and carries the check
    // mark.
    QTest::newRow("32808 in the timetable") << int(ID_VIEW_TIMETABLE) << int(V::Timetable) << int(None) << kNoAnswer
        << nothing << true << true << QStringList{} << mode(V::Timetable);
    QTest::newRow("32809") << int(ID_VIEW_COURSES) << int(V::Timetable) << int(None) << kNoAnswer << nothing << true
        << false << QStringList{} << Effect([this] {
               QCOMPARE(view_->Mode(), V::CourseList);
               QVERIFY(view_->List()->isVisible());
               QCOMPARE(view_->List()->RowCount(), 2);
           });
    QTest::newRow("32809 in the course list") << int(ID_VIEW_COURSES) << int(V::CourseList) << int(None) << kNoAnswer
        << nothing << true << true << QStringList{} << mode(V::CourseList);
    QTest::newRow("32811") << int(ID_VIEW_TASKS) << int(V::Timetable) << int(None) << kNoAnswer << nothing << true
        << false << QStringList{} << Effect([this] {
               QCOMPARE(view_->Mode(), V::TaskList);
               QCOMPARE(view_->List()->RowCount(), 1);
               QCOMPARE(view_->List()->RowAt(0)->text, QStringLiteral("Exam (Physics)"));
           });
    QTest::newRow("32825 viewer ready") << int(ID_WEB_BROWSER) << int(V::Timetable) << int(None) << kNoAnswer
        << Effect([this] { viewerReady_ = true; }) << true << false << QStringList{"Tools"} << mode(V::WebPage);
    // The web page needs a ready viewer. Without one the posted command is dropped on arrival and
    // the timetable stays.
    QTest::newRow("32825 no viewer") << int(ID_WEB_BROWSER) << int(V::Timetable) << int(None) << kNoAnswer << nothing
        << false << false << QStringList{"Tools"} << mode(V::Timetable);
    // The viewer is ready here, so it is the external browser setting alone that disables the
    // command.
    QTest::newRow("32825 external browser") << int(ID_WEB_BROWSER) << int(V::Timetable) << int(None) << kNoAnswer
        << Effect([this] { viewerReady_ = true; settings_.ExternalWebBrowser = true; }) << false << false
        << QStringList{"Tools"} << mode(V::Timetable);
    QTest::newRow("32825 in the web page") << int(ID_WEB_BROWSER) << int(V::WebPage) << int(None) << kNoAnswer
        << Effect([this] { viewerReady_ = true; }) << true << true << QStringList{"Tools"} << mode(V::WebPage);

    const QStringList infoPlaces{"Context1", "Context2", "Context3", "Return", "Enter"};
    QTest::newRow("32776 nothing selected") << int(ID_ITEM_INFO) << int(V::Timetable) << int(None) << kNoAnswer
        << nothing << false << false << infoPlaces << noEditor;
    QTest::newRow("32776 lecture") << int(ID_ITEM_INFO) << int(V::Timetable) << int(PhysicsLecture) << kNoAnswer
        << nothing << true << false << infoPlaces
        << editor(0, [this] { return static_cast<ScheduleItem *>(LectureOf("Physics")); });
    QTest::newRow("32776 course row") << int(ID_ITEM_INFO) << int(V::CourseList) << int(PhysicsCourse) << kNoAnswer
        << nothing << true << false << infoPlaces << editor(1, physicsCourse);
    QTest::newRow("32776 task row") << int(ID_ITEM_INFO) << int(V::TaskList) << int(ExamTask) << kNoAnswer << nothing
        << true << false << infoPlaces << editor(2, [this] { return static_cast<ScheduleItem *>(Home()->tasks[0]); });
    QTest::newRow("32776 list without a current row") << int(ID_ITEM_INFO) << int(V::CourseList) << int(None)
        << kNoAnswer << nothing << false << false << infoPlaces << noEditor;
    // The exam is still the hidden list's current row, yet Info is disabled: in the web page a
    // current item is not enough.
    QTest::newRow("32776 web page") << int(ID_ITEM_INFO) << int(V::WebPage) << int(ExamTask) << kNoAnswer << nothing
        << false << false << infoPlaces << noEditor;

    const QStringList courseInfoPlaces{"Context1", "Context3"};
    // Course Info starts from the lecture selected in the timetable, whichever mode is shown, and
    // opens the course that the lecture names.
    QTest::newRow("32807 from the task list") << int(ID_COURSE_INFO) << int(V::TaskList) << int(PhysicsLecture)
        << kNoAnswer << nothing << true << false << courseInfoPlaces << editor(1, physicsCourse);
    // Chemistry has no course object, so there is nothing to open and the command is disabled.
    QTest::newRow("32807 lecture without course") << int(ID_COURSE_INFO) << int(V::Timetable) << int(OrphanLecture)
        << kNoAnswer << nothing << false << false << courseInfoPlaces << noEditor;
    // The current exam names Physics as well, but only a selected lecture counts.
    QTest::newRow("32807 no lecture selected") << int(ID_COURSE_INFO) << int(V::TaskList) << int(ExamTask)
        << kNoAnswer << nothing << false << false << courseInfoPlaces << noEditor;

    QTest::newRow("32815 course with an address") << int(ID_SHOW_HOMEPAGE) << int(V::CourseList) << int(PhysicsCourse)
        << kNoAnswer << nothing << true << false << QStringList{"Context2"} << Effect([this] {
               QCOMPARE(beeps_, 0);
               QCOMPARE(browser_.urls, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1/physics"))});
           });
    QTest::newRow("32815 course without an address") << int(ID_SHOW_HOMEPAGE) << int(V::CourseList) << int(MathsCourse)
        << kNoAnswer << nothing << false << false << QStringList{"Context2"}
        << Effect([this] { QCOMPARE(beeps_, 0); QVERIFY(browser_.urls.isEmpty()); });
    // Only the rule is tested here, so the row has no effect to check.
    QTest::newRow("32815 outside the course list") << int(ID_SHOW_HOMEPAGE) << int(V::TaskList) << int(ExamTask)
        << kNoAnswer << nothing << false << false << QStringList{"Context2"} << nothing;

    QTest::newRow("32779 lecture, yes") << int(ID_DELETE) << int(V::Timetable) << int(PhysicsLecture)
        << int(MsgAnswer::Yes) << nothing << true << false << itemPlaces << Effect([=, this] {
               asked(1);
               QVERIFY(!view_->SelectedLecture());
               // The lecture is first gone from memory; the reload that follows shows that the
               // deletion was stored too.
               QCOMPARE(Home()->lectures.size(), size_t(1));
               stored(1, 2, 1);
               QCOMPARE(Home()->lectures[0]->course, QStringLiteral("Chemistry"));
           });
    QTest::newRow("32779 lecture, no") << int(ID_DELETE) << int(V::Timetable) << int(PhysicsLecture)
        << int(MsgAnswer::No) << nothing << true << false << itemPlaces << Effect([=, this] {
               asked(1);
               QVERIFY(view_->SelectedLecture());
               stored(2, 2, 1);
           });
    // Delete is enabled with nothing selected. The question still appears, and even a Yes leaves
    // the stored items as they were.
    QTest::newRow("32779 nothing selected") << int(ID_DELETE) << int(V::Timetable) << int(None)
        << int(MsgAnswer::Yes) << nothing << true << false << itemPlaces << Effect([=, this] { asked(1); stored(2, 2, 1); });
    // The exam is the only task, so deleting it also brings up the label of the empty list.
    QTest::newRow("32779 task row") << int(ID_DELETE) << int(V::TaskList) << int(ExamTask) << int(MsgAnswer::Yes)
        << nothing << true << false << itemPlaces << Effect([=, this] {
               asked(1);
               QCOMPARE(view_->List()->RowCount(), 0);
               QVERIFY(view_->EmptyLabel()->isVisible());
               stored(2, 2, 0);
           });
    QTest::newRow("32779 list without a current row") << int(ID_DELETE) << int(V::CourseList) << int(None)
        << int(MsgAnswer::Yes) << nothing << true << false << itemPlaces << Effect([=, this] { asked(1); stored(2, 2, 1); });

    // Cut removes the lecture without the question that Delete asks, hence asked(0).
    QTest::newRow("32783 lecture") << int(ID_CUT) << int(V::Timetable) << int(PhysicsLecture) << kNoAnswer << nothing
        << true << false << QStringList{"Edit", "Context1", "Ctrl+X"} << Effect([=, this] {
               asked(0);
               QVERIFY(Clipboard().contains(QStringLiteral("<lecture course=\"Physics\"")));
               QVERIFY(!view_->SelectedLecture());
               stored(1, 2, 1);
           });
    // In the web page, Cut copies the hidden list's current task but deletes nothing: the stored
    // counts stay at 2, 2, 1.
    QTest::newRow("32783 in the web page") << int(ID_CUT) << int(V::WebPage) << int(ExamTask) << kNoAnswer << nothing
        << true << false << QStringList{"Edit", "Context1", "Ctrl+X"} << Effect([=, this] {
               QVERIFY(Clipboard().contains(QStringLiteral("<task")));
               stored(2, 2, 1);
           });
    QTest::newRow("32786 task row") << int(ID_COPY) << int(V::TaskList) << int(ExamTask) << kNoAnswer << nothing
        << true << false << QStringList{"Edit", "Context1", "Ctrl+C"} << Effect([=, this] {
               QVERIFY(Clipboard().contains(QStringLiteral("<task")));
               QVERIFY(view_->CurrentItem()); // nothing refreshed
               stored(2, 2, 1);
           });
    QTest::newRow("32786 nothing selected") << int(ID_COPY) << int(V::Timetable) << int(None) << kNoAnswer << nothing
        << true << false << QStringList{"Edit", "Context1", "Ctrl+C"} << Effect([this] { QVERIFY(Clipboard().isEmpty()); });

    const QStringList pastePlaces{"Edit", "Context1", "Ctrl+V"};
    // The course row is selected only so that a refresh shows, as it leaves no row current. The
    // pasted lecture is a duplicate and is added all the same, taking the stored lectures from two
    // to three.
    QTest::newRow("32821 a lecture") << int(ID_PASTE) << int(V::CourseList) << int(PhysicsCourse) << kNoAnswer
        << Effect([this] { QVERIFY(CopyItemToClipboard(LectureOf("Physics"))); }) << true << false << pastePlaces
        << Effect([=, this] {
               QVERIFY(!view_->CurrentItem()); // refreshed
               stored(3, 2, 1);
           });
    // The unclosed elements cannot be loaded, so nothing is added and the list is not refreshed
    // either.
    QTest::newRow("32821 text that does not load") << int(ID_PASTE) << int(V::CourseList) << int(PhysicsCourse)
        << kNoAnswer << Effect([] { QGuiApplication::clipboard()->setText(QStringLiteral("<schedule><lecture>")); })
        << true << false << pastePlaces << Effect([=, this] {
               QCOMPARE(view_->CurrentItem(), physicsCourse()); // left as it was
               stored(2, 2, 1);
           });
    // Unlike text that fails to load, an empty clipboard still leads to a refresh, so the current
    // row is lost.
    QTest::newRow("32821 empty clipboard") << int(ID_PASTE) << int(V::CourseList) << int(PhysicsCourse) << kNoAnswer
        << nothing << true << false << pastePlaces << Effect([this] { QVERIFY(!view_->CurrentItem()); });

    QTest::newRow("32804") << int(ID_OPTIONS) << int(V::Timetable) << int(None) << kNoAnswer << nothing << true
        << false << QStringList{"Tools"} << Effect([this] { QCOMPARE(options_, 1); });
    QTest::newRow("32834") << int(ID_DOWNLOAD) << int(V::Timetable) << int(None) << kNoAnswer << nothing << true
        << false << QStringList{"Tools"} << Effect([this] { QCOMPARE(download_, 1); });
    QTest::newRow("57664") << int(ID_APP_ABOUT) << int(V::Timetable) << int(None) << kNoAnswer << nothing << true
        << false << QStringList{"Tools"} << Effect([this] { QCOMPARE(about_, 1); });
    QTest::newRow("32803") << int(ID_NEW_DATABASE) << int(V::TaskList) << int(None) << kNoAnswer << nothing << true
        << false << QStringList{"Ctrl+D"} << Effect([this] {
               const auto shown = messages_->Take();
               QCOMPARE(shown.size(), 1);
               QVERIFY(shown[0].text.startsWith(QStringLiteral("A new database has been created.")));
               QVERIFY(f_->catalogue->FindDatabase(QStringLiteral("Term")));
           });
    QTest::newRow("32802") << int(ID_COPY_DATABASE) << int(V::Timetable) << int(None) << kNoAnswer << nothing << true
        << false << QStringList{} << Effect([this] {
               // Reloading first shows that the copy is in the store, with both lectures of
               // "home".
               Reload();
               ScheduleDatabase *copy = f_->catalogue->FindDatabase(QStringLiteral("Copy"));
               QVERIFY(copy);
               QCOMPARE(copy->lectures.size(), size_t(2));
           });
    // Only No is scripted, since by the message's own words the program quits after a Yes.
    QTest::newRow("32806, no") << int(ID_DELETE_OBJECT_STORE) << int(V::Timetable) << int(None) << int(MsgAnswer::No)
        << nothing << true << false << QStringList{"Ctrl+Shift+D"} << Effect([=, this] {
               const auto shown = messages_->Take();
               QCOMPARE(shown.size(), 1);
               QCOMPARE(shown[0].text, QStringLiteral("Delete database? (Program will then quit)"));
               stored(2, 2, 1);
           });
}

// Runs one row: the places, the preparation, the rules, then the command itself. A disabled
// command is posted too, and its effect checks that nothing happened.
void ViewCommandsTest::commands()
{
    QFETCH(int, id);
    QFETCH(int, mode);
    QFETCH(int, subject);
    QFETCH(int, answer);
    QFETCH(Effect, before);
    QFETCH(Effect, effect);

    QTEST(PlacesOf(id), "offered");
    // Runs ahead of Apply(), so settings, viewer state and clipboard are ready before the mode and
    // selection are set.
    if (before)
        before();
    Apply(ScheduleView::ViewMode(mode), Subject(subject));
    QVERIFY(view_->HandlesCommand(id));
    QTEST(view_->IsCommandEnabled(id), "enabled");
    QTEST(view_->IsCommandChecked(id), "checked");
    // Queued before the command is posted, because the question comes up while the events below
    // are processed.
    if (answer != kNoAnswer)
        messages_->Answer(MsgAnswer(answer));
    // As a posted command without a router: the rule is asked on arrival.
    view_->PostCommand(id);
    // PostCommand() only queues the command; it takes effect here.
    QCoreApplication::processEvents();
    if (effect)
        effect();
}

void ViewCommandsTest::emptyListShowsTheLabel()
{
    // Walks a copy of the vector, so that a Delete() taking the task out of the database cannot
    // upset the loop.
    for (Task *t : std::vector<Task *>(Home()->tasks))
        t->Delete();
    view_->SetViewMode(ScheduleView::TaskList);
    QLabel *label = view_->EmptyLabel();
    QVERIFY(label->isVisible());
    QVERIFY(!view_->List()->isVisible());
    QCOMPARE(label->text(), QStringLiteral("(no items in this view)"));
    // The label spans the view's full width of 240, from 30 down to 70.
    QCOMPARE(label->geometry(), QRect(0, 30, 240, 40));
    QVERIFY(label->alignment() & Qt::AlignHCenter);
    // The two courses are still there, so the label gives way to the list, which fills the whole
    // view.
    view_->SetViewMode(ScheduleView::CourseList);
    QVERIFY(!label->isVisible());
    QVERIFY(view_->List()->isVisible());
    QCOMPARE(view_->List()->geometry(), view_->rect());
}

void ViewCommandsTest::refreshLeavesNoRowCurrent()
{
    view_->SetViewMode(ScheduleView::CourseList);
    SelectRow(Home()->courses[1]);
    QCOMPARE(view_->CurrentItem(), Home()->courses[1]);
    view_->RefreshView();
    QVERIFY(!view_->CurrentItem());
    // Checks the list widget as well, so that its own current index does not outlast the view's
    // current item.
    QVERIFY(!view_->List()->currentIndex().isValid());

    // A catalogue rebuild destroys the items: nothing may still refer to one.
    SelectRow(Home()->courses[0]);
    // Leaving the list keeps its current item, so the rebuild below really has a reference to
    // clear.
    view_->SetViewMode(ScheduleView::WebPage);
    QVERIFY(view_->CurrentItem());
    Reload();
    QVERIFY(!view_->CurrentItem());
}

void ViewCommandsTest::listNoticesBypassTheRules()
{
    // Set before the mode, so that the list is laid out with the taller rows of 45 that the click
    // positions rely on.
    settings_.ExtCourseView = true;
    view_->SetViewMode(ScheduleView::CourseList);
    ItemListCtrl *list = view_->List();
    // With rows of 45, the click at y = 45 + 40 = 85 falls in the second row, which runs from 45
    // to 89 and shows Maths.
    QCOMPARE(list->RowHeight(), 45);
    // The web page line of "Maths", which has no address: the error sound, not a disabled command.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(100, 45 + 40));
    QCOMPARE(beeps_, 0); // posted
    QTRY_COMPARE(beeps_, 1);
    QCOMPARE(view_->CurrentItem(), Home()->courses[1]);
    // The command is disabled for Maths, yet the sound was heard: a click on the line does not go
    // through the rule.
    QVERIFY(!view_->IsCommandEnabled(ID_SHOW_HOMEPAGE));

    // A double-click on a row runs Info at once.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    // No events are processed between the double-click and this check, so the editor request was
    // made directly. The click at y = 10 hits the first row, Physics.
    QCOMPARE(opened_.size(), 1);
    QCOMPARE(opened_[0], (QPair<int, ScheduleItem *>{1, Home()->courses[0]}));

    // The list's menu choices are posted to the view and checked there.
    opened_.clear();
    SelectRow(Home()->courses[0]);
    emit list->CommandChosen(ID_ITEM_INFO);
    // Still empty because the choice has only been posted; QTRY_COMPARE then runs the event loop
    // until it arrives.
    QVERIFY(opened_.isEmpty());
    QTRY_COMPARE(opened_.size(), 1);
}

void ViewCommandsTest::pasteThatIsNotStoredIsStillShown()
{
    // The default database is a file on a mount that then turns read-only.
    TmpfsMount docs(f_->dir.filePath(QStringLiteral("docs")), 1 << 20);
    // The mount has to stand before Term is created. It turns read-only only afterwards, so that
    // the creation succeeds and the later save fails.
    QVERIFY(docs.IsMounted());
    view_->PostCommand(ID_NEW_DATABASE);
    QCoreApplication::processEvents();
    // Discards the notice about the new database, so that the count further down covers only the
    // failed save.
    messages_->Take();
    ScheduleDatabase *term = f_->catalogue->FindDatabase(QStringLiteral("Term"));
    QVERIFY(term);
    // Paste adds to the default database, so the course goes to Term although it was copied from
    // "home".
    f_->catalogue->SetDefaultDatabase(term);
    QVERIFY(docs.MakeReadOnly());

    view_->SetViewMode(ScheduleView::CourseList);
    SelectRow(Home()->courses[0]);
    // Both commands wait in the queue and run in the order posted. Copy does not refresh, and it
    // must come first to give Paste its text.
    view_->PostCommand(ID_COPY);
    view_->PostCommand(ID_PASTE);
    QCoreApplication::processEvents();
    QCOMPARE(messages_->Take().size(), 1); // the save's own failure message
    // The course stays in memory despite the failed save. With the two of "home" the list then has
    // three rows.
    QCOMPARE(term->courses.size(), size_t(1));
    // Shown at once, with the other courses.
    QCOMPARE(view_->List()->RowCount(), 3);
    QVERIFY(!view_->CurrentItem());
}

void ViewCommandsTest::newItemOpensTheEditorOfTheViewsKind_data()
{
    QTest::addColumn<int>("mode");
    // The number of editor requests expected: one in the modes that show items, none in the web
    // page, which has no kind of its own.
    QTest::addColumn<int>("opened");
    QTest::newRow("timetable") << int(ScheduleView::Timetable) << 1;
    QTest::newRow("course list") << int(ScheduleView::CourseList) << 1;
    QTest::newRow("task list") << int(ScheduleView::TaskList) << 1;
    QTest::newRow("web page") << int(ScheduleView::WebPage) << 0;
}

void ViewCommandsTest::newItemOpensTheEditorOfTheViewsKind()
{
    QFETCH(int, mode);
    view_->SetViewMode(ScheduleView::ViewMode(mode));
    view_->NewItem();
    QTEST(int(opened_.size()), "opened");
    // The kind handed to the editor equals the mode's number, and the null item stands for one yet
    // to be made.
    if (!opened_.isEmpty())
        QCOMPARE(opened_[0], (QPair<int, ScheduleItem *>{mode, nullptr}));
}

// Both Q_OBJECT classes are defined in this source file, so the code that moc generates for them
// has to be included here.
QTEST_MAIN(ViewCommandsTest)
#include "tst_viewcommands.moc"
