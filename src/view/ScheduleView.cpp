#include "view/ScheduleView.h"

#include "model/Clock.h"
#include "model/ScheduleDatabase.h"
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

namespace {

constexpr int kMenuDrop = 20; // the context menu's top lies this far below the stylus

} // namespace

ScheduleView::ScheduleView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The timetable bitmap covers the whole view: nothing is erased between
    // paints, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void ScheduleView::SetSettings(const AppSettings *settings)
{
    settings_ = settings;
    update();
}

void ScheduleView::SetDatabaseSource(std::function<std::vector<ScheduleDatabase *>()> source)
{
    source_ = std::move(source);
}

const AppSettings &ScheduleView::Settings() const
{
    return settings_ ? *settings_ : defaults_;
}

std::vector<ScheduleDatabase *> ScheduleView::Databases() const
{
    return source_ ? source_() : std::vector<ScheduleDatabase *>{};
}

bool ScheduleView::IsLive(const Lecture *lecture) const
{
    if (!lecture)
        return false;
    for (ScheduleDatabase *db : Databases())
        if (db && db->active && std::find(db->lectures.begin(), db->lectures.end(), lecture) != db->lectures.end())
            return true;
    return false;
}

Lecture *ScheduleView::LiveSelection() const
{
    return IsLive(selectedLecture) ? selectedLecture : nullptr;
}

void ScheduleView::DropStaleSelection()
{
    if (selectedLecture && !IsLive(selectedLecture))
        selectedLecture = nullptr;
}

void ScheduleView::ClearSelection()
{
    selectedLecture = nullptr;
    blocks.clear();
    update();
}

void ScheduleView::SelectLecture(Lecture *lecture)
{
    selectedLecture = lecture;
    update();
}

// Lays the blocks out at once, so that hit testing never sees blocks without
// their rectangles.
void ScheduleView::BuildBlocks()
{
    const AppSettings &s = Settings();
    blocks = ::BuildBlocks(Databases(), s.ShowOnlyCurrent, Clock::Now());
    layout_ = TimetableLayout(s.LeftHand, s.DayCount, ComputeTimeRange(blocks, s));
    layout_.LayOutBlocks(blocks);
}

void ScheduleView::RefreshView()
{
    DropStaleSelection();
    if (viewMode == Timetable)
        BuildBlocks();
    update();
}

void ScheduleView::NewItem() {}

void ScheduleView::SetViewMode(ViewMode mode)
{
    if (viewMode == mode)
        return;
    viewMode = mode;
    update();
    RefreshView();
}

bool ScheduleView::HandlesCommand(int id) const
{
    return id == ID_ITEM_INFO || id == ID_COURSE_INFO || id == ID_VIEW_TIMETABLE;
}

bool ScheduleView::IsCommandEnabled(int id) const
{
    switch (id) {
    case ID_ITEM_INFO:
        return viewMode == Timetable && LiveSelection();
    case ID_COURSE_INFO: {
        const Lecture *lecture = LiveSelection();
        return lecture && lecture->FindCourse();
    }
    default:
        return true;
    }
}

bool ScheduleView::IsCommandChecked(int id) const
{
    return id == ID_VIEW_TIMETABLE && viewMode == Timetable;
}

void ScheduleView::RunCommand(int id)
{
    switch (id) {
    case ID_ITEM_INFO:
        if (viewMode == Timetable) {
            if (Lecture *lecture = LiveSelection(); lecture && showItemEditor)
                showItemEditor(0, lecture);
            RefreshView();
        }
        break;
    case ID_COURSE_INFO:
        if (Lecture *lecture = LiveSelection()) {
            if (Course *course = lecture->FindCourse(); course && showItemEditor)
                showItemEditor(1, course);
            RefreshView();
        }
        break;
    case ID_VIEW_TIMETABLE:
        SetViewMode(Timetable);
        break;
    default:
        break;
    }
}

void ScheduleView::PostCommand(int id)
{
    QMetaObject::invokeMethod(this, [this, id] { DispatchCommand(id); }, Qt::QueuedConnection);
}

void ScheduleView::DispatchCommand(int id)
{
    if (commandSink)
        commandSink(id);
    else if (HandlesCommand(id) && IsCommandEnabled(id))
        RunCommand(id);
}

bool ScheduleView::EnsureBitmap()
{
    const qreal dpr = devicePixelRatioF();
    const int orientation = layout_.orientation();
    if (bitmap_.isNull() || bitmapOrientation_ != orientation || bitmap_.devicePixelRatio() != dpr) {
        const QSize pixels(qRound(TimetableLayout::kBitmapWidth * dpr), qRound(TimetableLayout::kBitmapHeight * dpr));
        bitmap_ = QImage(pixels, QImage::Format_RGB32);
        if (bitmap_.isNull())
            return false;
        bitmap_.setDevicePixelRatio(dpr);
        bitmap_.fill(Qt::white);
        bitmapOrientation_ = orientation;
    }
    return true;
}

void ScheduleView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (viewMode != Timetable) {
        painter.fillRect(event->rect(), palette().color(QPalette::Base));
        return;
    }
    DropStaleSelection();
    BuildBlocks();
    if (!EnsureBitmap())
        return;
    PaintTimetable(bitmap_, {Settings(), layout_, blocks, selectedLecture});
    painter.drawImage(QPoint(0, 0), bitmap_);
}

void ScheduleView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && viewMode == Timetable)
        Press(event->position().toPoint(), false);
    event->accept();
}

void ScheduleView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (viewMode != Timetable)
        return;
    QPoint p = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        DropStaleSelection();
        p = selectedLecture ? SelectedBlockCentre() : mapFromGlobal(QCursor::pos());
    }
    Press(p, true);
}

QPoint ScheduleView::SelectedBlockCentre() const
{
    for (const TimetableBlock &b : blocks)
        if (b.lecture == selectedLecture && b.rect.Width() > 0 && b.rect.Height() > 0) {
            const QPoint centre((b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2);
            return layout_.ToDevice(centre);
        }
    return mapFromGlobal(QCursor::pos());
}

void ScheduleView::Press(QPoint devicePoint, bool alreadyHold)
{
    // The databases may have changed since the last paint; a block must never
    // hand out a lecture that is gone.
    BuildBlocks();
    Lecture *hit = HitTestBlock(blocks, layout_.FromDevice(devicePoint));
    SelectLecture(hit);
    if (!hit)
        return;
    if (!alreadyHold && !Shell::RecognizeHold(this, devicePoint))
        return;
    OpenContextMenu(devicePoint);
}

void ScheduleView::OpenContextMenu(QPoint devicePoint)
{
    QPointer<QMenu> menu = CreatePopupMenu(IDR_CONTEXT, 0, this);
    if (!menu)
        return;
    // The menu waits in an event loop of its own, in which the view may go away.
    QPointer<ScheduleView> self(this);
    const int id = TrackPopupMenu(menu, mapToGlobal(QPoint(devicePoint.x(), devicePoint.y() + kMenuDrop)));
    delete menu.data();
    if (self && id != 0)
        PostCommand(id);
}
