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

namespace {

constexpr int kMenuDrop = 20; // the context menu's top lies this far below the stylus

const AppSettings kDefaults;

} // namespace

TimetableWidget::TimetableWidget(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The bitmap covers the whole widget: nothing is erased between paints,
    // so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void TimetableWidget::SetSettings(const AppSettings *settings)
{
    settings_ = settings;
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
    cache_.Update(Databases(), Settings(), Clock::Now());
}

void TimetableWidget::paintEvent(QPaintEvent *)
{
    BuildBlocks();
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
