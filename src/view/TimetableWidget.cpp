#include "view/TimetableWidget.h"

#include "model/Clock.h"
#include "model/ScheduleDatabase.h"
#include "platform/AppSettings.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Shell.h"
#include "res/CommandIds.h"
#include "view/TimetableBlocks.h"
#include "view/TimetablePainter.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <system_error>
#include <thread>

namespace {

constexpr int kMenuDrop = 20; // the context menu's top lies this far below the stylus

// Below this many blocks on show, painting on a thread costs the window more
// than it saves: the window's own first text and the thread's take turns at
// Qt's font database.
constexpr std::size_t kPaintAheadBlocks = 100;

// The blocks a picture shows: those laid out with a size (the others are
// not painted). A crowded week has far fewer of them than blocks.
std::vector<TimetableBlock> ShownBlocks(const std::vector<TimetableBlock> &blocks)
{
    std::vector<TimetableBlock> shown;
    for (const TimetableBlock &b : blocks)
        if (b.rect.Width() > 0 && b.rect.Height() > 0)
            shown.push_back(b);
    return shown;
}

// Whether shown is the list ShownBlocks(blocks) would make, without making it.
bool SameShown(const std::vector<TimetableBlock> &shown, const std::vector<TimetableBlock> &blocks)
{
    std::size_t next = 0;
    for (const TimetableBlock &b : blocks) {
        if (b.rect.Width() <= 0 || b.rect.Height() <= 0)
            continue;
        if (next == shown.size() || !(shown[next] == b))
            return false;
        ++next;
    }
    return next == shown.size();
}

const AppSettings kDefaults;

} // namespace

// A picture being painted on a thread, and what it was painted from.
struct TimetableWidget::Ahead {
    AppSettings settings;
    TimetableLayout layout;
    std::vector<TimetableBlock> blocks; // those shown
    const Lecture *selected; // compared, never followed
    unsigned generation;
    qreal ratio;
    QImage image; // null when painting failed
    std::thread thread;

    ~Ahead()
    {
        if (thread.joinable())
            thread.join();
    }
    void Paint()
    {
        try {
            QImage picture(qRound(TimetableLayout::kBitmapWidth * ratio), qRound(TimetableLayout::kBitmapHeight * ratio),
                           QImage::Format_RGB32);
            picture.setDevicePixelRatio(ratio);
            PaintTimetable(picture, {settings, layout, blocks, selected});
            image = std::move(picture);
        } catch (...) {
            image = QImage(); // no memory: painted as usual
        }
    }
};

TimetableWidget::TimetableWidget(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The bitmap covers the whole widget: nothing is erased between paints,
    // so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

TimetableWidget::~TimetableWidget() = default;

void TimetableWidget::SetSettings(const AppSettings *settings)
{
    settings_ = settings;
    ahead_.reset();
    update();
}

void TimetableWidget::SetDatabaseSource(std::function<std::vector<ScheduleDatabase *>()> source)
{
    source_ = std::move(source);
}

const AppSettings &TimetableWidget::Settings() const
{
    return settings_ ? *settings_ : kDefaults;
}

std::vector<ScheduleDatabase *> TimetableWidget::Databases() const
{
    return source_ ? source_() : std::vector<ScheduleDatabase *>{};
}

bool TimetableWidget::IsLive(const Lecture *lecture) const
{
    if (!lecture)
        return false;
    for (ScheduleDatabase *db : Databases())
        if (db && db->active && std::find(db->lectures.begin(), db->lectures.end(), lecture) != db->lectures.end())
            return true;
    return false;
}

Lecture *TimetableWidget::SelectedLecture() const
{
    return IsLive(selected_) ? selected_ : nullptr;
}

void TimetableWidget::DropStaleSelection()
{
    if (selected_ && !IsLive(selected_))
        selected_ = nullptr;
}

void TimetableWidget::ClearSelection()
{
    selected_ = nullptr;
    cache_.Clear();
    ++generation_;
    update();
}

void TimetableWidget::SelectLecture(Lecture *lecture)
{
    selected_ = lecture;
    update();
}

void TimetableWidget::BuildBlocks()
{
    DropStaleSelection();
    if (cache_.Update(Databases(), Settings(), Clock::Now()))
        ++generation_;
}

void TimetableWidget::PaintAhead()
{
    ahead_.reset();
    BuildBlocks();
    if (Settings().ClearType || isHidden())
        return;
    std::vector<TimetableBlock> shown = ShownBlocks(Blocks());
    if (shown.size() < kPaintAheadBlocks)
        return;
    auto ahead = std::unique_ptr<Ahead>(
        new Ahead{Settings(), Layout(), std::move(shown), selected_, generation_, devicePixelRatioF(), {}, {}});
    try {
        ahead->thread = std::thread([a = ahead.get()] { a->Paint(); });
    } catch (const std::system_error &) {
        return; // no thread to spare
    }
    ahead_ = std::move(ahead);
}

// The picture painted ahead, when it is still the one to show.
bool TimetableWidget::PaintFromAhead()
{
    if (!ahead_)
        return false;
    const std::unique_ptr<Ahead> ahead = std::move(ahead_);
    ahead->thread.join();
    // Texts, colours and settings change without the blocks being laid out again.
    if (ahead->image.isNull() || ahead->generation != generation_ || ahead->selected != selected_
        || ahead->ratio != devicePixelRatioF() || !(ahead->settings == Settings()) || !SameShown(ahead->blocks, Blocks()))
        return false;
    QPainter(this).drawImage(QPoint(0, 0), ahead->image);
    return true;
}

void TimetableWidget::paintEvent(QPaintEvent *)
{
    BuildBlocks();
    if (PaintFromAhead())
        return;
    // Straight into the window's buffer: a picture of its own would be
    // allocated, filled and copied on every first paint.
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(qRound(TimetableLayout::kBitmapWidth * dpr), qRound(TimetableLayout::kBitmapHeight * dpr));
    QPainter p(this);
    PaintTimetable(p, {Settings(), Layout(), Blocks(), selected_}, pixels);
}

void TimetableWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Press(event->position().toPoint(), false);
    event->accept();
}

void TimetableWidget::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    QPoint p = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        DropStaleSelection();
        p = selected_ ? SelectedBlockCentre() : mapFromGlobal(QCursor::pos());
    }
    Press(p, true);
}

QPoint TimetableWidget::SelectedBlockCentre() const
{
    for (const TimetableBlock &b : Blocks())
        if (b.lecture == selected_ && b.rect.Width() > 0 && b.rect.Height() > 0) {
            const QPoint centre((b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2);
            return Layout().ToDevice(centre);
        }
    return mapFromGlobal(QCursor::pos());
}

void TimetableWidget::Press(QPoint devicePoint, bool alreadyHold)
{
    // The databases may have changed since the last paint; a block must never
    // hand out a lecture that is gone.
    BuildBlocks();
    Lecture *hit = HitTestBlock(Blocks(), Layout().FromDevice(devicePoint));
    SelectLecture(hit);
    if (!hit)
        return;
    if (!alreadyHold && !Shell::RecognizeHold(this, devicePoint))
        return;
    OpenContextMenu(devicePoint);
}

void TimetableWidget::OpenContextMenu(QPoint devicePoint)
{
    QPointer<QMenu> menu = CreatePopupMenu(IDR_CONTEXT, 0, this);
    if (!menu)
        return;
    // The menu waits in an event loop of its own, in which the widget may go away.
    QPointer<TimetableWidget> self(this);
    const int id = TrackPopupMenu(menu, mapToGlobal(QPoint(devicePoint.x(), devicePoint.y() + kMenuDrop)));
    delete menu.data();
    if (self && id != 0 && postCommand)
        postCommand(id);
}
