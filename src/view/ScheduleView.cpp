/*
 * Shows the timetable, the course list, the task list or a web page in one widget, with a child
 * widget for each kind of content. SetViewMode records the mode, and RefreshView rebuilds that
 * mode's content from the databases, shows its widget and passes the keyboard focus to it. The
 * children reach the databases and settings through this view, so a change of source needs no new
 * wiring. Command ids from the children are queued by PostCommand and reach DispatchCommand, which
 * gives them to commandSink or, without one, runs them here.
 */
#include "view/ScheduleView.h"

#include "model/ScheduleDatabase.h"
#include "platform/AppSettings.h"
#include "platform/StringTable.h"
#include "res/CommandIds.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"
#include "view/ItemListCtrl.h"
#include "view/TimetableWidget.h"
#include "view/web/WebPane.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>

namespace {

constexpr int kEmptyLabelTop = 30;
constexpr int kEmptyLabelHeight = 40;

// Its address is handed to the child widgets when no settings are set, so it has to live as long
// as the program.
const AppSettings kDefaults;

// Compares addresses and never reads through item, so a pointer to an item already destroyed may
// be passed in.
template <class T> bool Holds(const std::vector<T *> &list, const ScheduleItem *item)
{
    return std::any_of(list.begin(), list.end(), [item](const T *x) { return x == item; });
}

} // namespace

ScheduleView::ScheduleView(QWidget *parent)
    : QWidget(parent), timetable_(new TimetableWidget(this)), emptyLabel_(new QLabel(this)), web_(new WebPane(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAutoFillBackground(false);
    errorSound = [] { QApplication::beep(); };

    // Asks again at each call, so a source or catalogue set later is seen without telling the
    // timetable.
    const auto databases = [this] { return Databases(); };
    timetable_->SetDatabaseSource(databases);
    timetable_->postCommand = [this](int id) { PostCommand(id); };
    emptyLabel_->setObjectName(QString::number(kEmptyLabelId));
    emptyLabel_->setAlignment(Qt::AlignCenter);
    emptyLabel_->hide();
    web_->requestWebMode = [this] { SetViewMode(WebPage); };
    // Null selects the defaults, so the children have settings to read before the owner supplies
    // its own.
    SetSettings(nullptr);
    FocusMode(timetable_);
}

ScheduleView::~ScheduleView() = default;

// Made when first shown or asked for, not with the window: a view that starts
// in its timetable need not pay for a list it has not shown yet.
ItemListCtrl *ScheduleView::List()
{
    if (list_)
        return list_;
    list_ = new ItemListCtrl(this);
    list_->hide();
    list_->SetDatabaseSource([this] { return Databases(); });
    // SetSettings passes over a list that does not exist yet, so the list picks up the current
    // settings here.
    list_->SetSettings(&Settings());
    list_->setGeometry(rect());
    // Queued, so that the list's own mouse and menu handling has returned before a command can
    // change or remove its rows.
    connect(list_, &ItemListCtrl::CommandChosen, this, &ScheduleView::PostCommand, Qt::QueuedConnection);
    // A notice from the list, not a menu choice: no enabling rule, so a
    // course without an address gets the error sound.
    connect(list_, &ItemListCtrl::HomepageRequested, this, &ScheduleView::ShowHomepage, Qt::QueuedConnection);
    connect(list_, &ItemListCtrl::activated, this, [this] {
        if (IsCommandEnabled(ID_ITEM_INFO))
            Info();
    });
    return list_;
}

std::span<const CommandRow<ScheduleView>> ScheduleView::CommandRows() const
{
    using V = ScheduleView;
    // id, enabled when, checked when, effect; no rule: always enabled.
    static const CommandRow<V> kRows[] = {
        {ID_VIEW_TIMETABLE, nullptr, &V::InTimetable, &V::ShowTimetable},
        {ID_VIEW_COURSES, nullptr, &V::InCourseList, &V::ShowCourses},
        {ID_VIEW_TASKS, nullptr, &V::InTaskList, &V::ShowTasks},
        {ID_WEB_BROWSER, &V::WebBrowserAvailable, &V::InWebPage, &V::ShowWebPage},
        {ID_ITEM_INFO, &V::InfoEnabled, nullptr, &V::Info},
        {ID_COURSE_INFO, &V::CourseInfoEnabled, nullptr, &V::CourseInfo},
        {ID_SHOW_HOMEPAGE, &V::HomepageEnabled, nullptr, &V::ShowHomepage},
        {ID_DELETE, nullptr, nullptr, &V::Delete},
        {ID_CUT, nullptr, nullptr, &V::Cut},
        {ID_COPY, nullptr, nullptr, &V::CopyCommand},
        {ID_PASTE, nullptr, nullptr, &V::Paste},
        {ID_OPTIONS, nullptr, nullptr, &V::Options},
        {ID_DOWNLOAD, nullptr, nullptr, &V::Download},
        {ID_APP_ABOUT, nullptr, nullptr, &V::About},
        {ID_NEW_DATABASE, nullptr, nullptr, &V::NewDatabase},
        {ID_COPY_DATABASE, nullptr, nullptr, &V::CopyDatabase},
        {ID_DELETE_OBJECT_STORE, nullptr, nullptr, &V::DeleteEverything},
    };
    // The span refers to the static table, so it stays valid after the return.
    return kRows;
}

// Keeps the pointer, not a copy: the settings must outlive their use here and in the children, or
// be replaced by another call.
void ScheduleView::SetSettings(const AppSettings *settings)
{
    settings_ = settings;
    timetable_->SetSettings(&Settings());
    if (list_)
        list_->SetSettings(&Settings());
    web_->SetSettings(&Settings());
}

void ScheduleView::SetDatabaseSource(std::function<std::vector<ScheduleDatabase *>()> source)
{
    source_ = std::move(source);
}

const AppSettings &ScheduleView::Settings() const
{
    return settings_ ? *settings_ : kDefaults;
}

// A source that is set wins over the catalogue. It may also return inactive databases, which is
// why IsListed tests the active flag itself.
std::vector<ScheduleDatabase *> ScheduleView::Databases() const
{
    if (source_)
        return source_();
    return catalogue_ ? catalogue_->ActiveDatabases() : std::vector<ScheduleDatabase *>{};
}

bool ScheduleView::IsListed(const ScheduleItem *item) const
{
    if (!item)
        return false;
    for (const ScheduleDatabase *db : Databases())
        if (db && db->active && (Holds(db->courses, item) || Holds(db->tasks, item) || Holds(db->lectures, item)))
            return true;
    return false;
}

Lecture *ScheduleView::SelectedLecture() const
{
    return timetable_->SelectedLecture();
}

const std::vector<TimetableBlock> &ScheduleView::Blocks() const
{
    return timetable_->Blocks();
}

const TimetableLayout &ScheduleView::Layout() const
{
    return timetable_->Layout();
}

// Any mode but the timetable asks the list, so in web page mode the current row of the hidden list
// still counts.
ScheduleItem *ScheduleView::CurrentItem() const
{
    if (viewMode_ == Timetable)
        return SelectedLecture();
    // The rows are rebuilt before their items go, but an item may still have
    // been destroyed by other means since.
    ScheduleItem *item = list_ ? list_->CurrentItem() : nullptr;
    return IsListed(item) ? item : nullptr;
}

const Course *ScheduleView::CurrentCourse() const
{
    if (viewMode_ != CourseList || !list_ || !list_->currentIndex().isValid())
        return nullptr;
    const ItemListModel::Row *row = list_->RowAt(list_->currentIndex().row());
    return row && IsListed(row->course) ? row->course : nullptr;
}

// Choosing the current mode again does nothing; call RefreshView to rebuild its content. The
// signal goes out last, when the new mode is already on show.
void ScheduleView::SetViewMode(ViewMode mode)
{
    if (viewMode_ == mode)
        return;
    viewMode_ = mode;
    update();
    RefreshView();
    emit ViewModeChanged(mode);
}

void ScheduleView::RefreshView()
{
    if (viewMode_ != WebPage)
        web_->Hide();
    timetable_->setVisible(viewMode_ == Timetable);
    emptyLabel_->hide();
    switch (viewMode_) {
    case Timetable:
        timetable_->BuildBlocks();
        timetable_->update();
        if (list_)
            list_->hide();
        FocusMode(timetable_);
        break;
    case CourseList:
    case TaskList:
        ShowList();
        break;
    case WebPage:
        if (list_)
            list_->hide();
        web_->Show();
        FocusMode(web_->Viewer());
        break;
    }
}

void ScheduleView::ShowList()
{
    // Must come before Fill: it empties the list, and its mode decides whether Fill collects
    // courses or tasks.
    List()->SetListMode(viewMode_ == CourseList ? ItemListCtrl::CourseRows : ItemListCtrl::TaskRows);
    list_->Fill();
    list_->setGeometry(rect());
    if (list_->RowCount() > 0) {
        list_->show();
        FocusMode(list_);
        return;
    }
    list_->hide();
    emptyLabel_->setText(LoadString(IDS_VIEW_NO_ITEMS));
    emptyLabel_->setGeometry(0, kEmptyLabelTop, width(), kEmptyLabelHeight);
    emptyLabel_->show();
    // With no rows the list is hidden and cannot take keys, so the view itself keeps the focus.
    FocusMode(nullptr);
}

// Keys go to the mode's widget; the view keeps the focus when there is none.
void ScheduleView::FocusMode(QWidget *widget)
{
    // Read before the proxy changes, because hasFocus also answers for the proxy. Without this
    // test a refresh would pull the focus away from a widget outside the view.
    const bool hadFocus = hasFocus() || (focusWidget() && isAncestorOf(focusWidget()));
    setFocusProxy(widget);
    if (hadFocus)
        setFocus();
}

// Drops all the list's rows, not just the current one, since they point to items that may be about
// to go. RefreshView brings them back.
void ScheduleView::ClearSelection()
{
    timetable_->ClearSelection();
    if (list_)
        list_->Clear();
}

void ScheduleView::NewItem()
{
    if (viewMode_ == WebPage)
        return;
    if (showItemEditor)
        showItemEditor(viewMode_, nullptr);
    // Runs even when no editor is set.
    RefreshView();
}

void ScheduleView::OpenUrl(const QString &url)
{
    web_->OpenUrl(url);
}

void ScheduleView::PostCommand(int id)
{
    // Runs from the event loop, after the caller's handler has returned. With the view as context
    // object, a command still waiting when the view is destroyed is dropped.
    QMetaObject::invokeMethod(this, [this, id] { DispatchCommand(id); }, Qt::QueuedConnection);
}

// A sink receives every id without a check here, so enabling rules are then left to it.
void ScheduleView::DispatchCommand(int id)
{
    if (commandSink)
        commandSink(id);
    else if (HandlesCommand(id) && IsCommandEnabled(id))
        RunCommand(id);
}

void ScheduleView::paintEvent(QPaintEvent *event)
{
    // Only what no mode's widget covers: beside the empty-list text.
    QPainter(this).fillRect(event->rect(), palette().color(QPalette::Base));
}

void ScheduleView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    timetable_->setGeometry(rect());
    if (list_)
        list_->setGeometry(rect());
    // Only the width follows the view: at 240 pixels wide the label covers columns 0 to 239 and
    // rows 30 to 69, whatever the height.
    emptyLabel_->setGeometry(0, kEmptyLabelTop, width(), kEmptyLabelHeight);
    web_->Resize(size());
}
