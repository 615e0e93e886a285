#include "view/ItemListCtrl.h"

#include "model/ScheduleDatabase.h"
#include "platform/AppSettings.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Shell.h"
#include "res/CommandIds.h"
#include "view/ItemListDelegate.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr int kMenuDrop = 20;     // the context menu's top lies this far below the stylus
constexpr int kWebLineHeight = 15; // the course row's last line, the web page address

} // namespace

ItemListCtrl::ItemListCtrl(QWidget *parent)
    : QTreeView(parent), model_(new ItemListModel(this)), delegate_(new ItemListDelegate(this))
{
    setObjectName(QString::number(kControlId));
    setModel(model_);
    setItemDelegate(delegate_);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(1);
    header()->resizeSection(0, kColumnWidth);
}

void ItemListCtrl::SetSettings(const AppSettings *settings)
{
    settings_ = settings;
}

void ItemListCtrl::SetDatabaseSource(std::function<std::vector<ScheduleDatabase *>()> source)
{
    source_ = source;
    delegate_->SetDatabaseSource(std::move(source));
}

bool ItemListCtrl::ExtCourseView() const
{
    return settings_ && settings_->ExtCourseView;
}

void ItemListCtrl::SetListMode(int mode)
{
    listMode_ = mode;
    model_->Clear();
    // The height is measured once per mode: the rows of one list are all alike.
    delegate_->SetMode(mode, ExtCourseView());
    if (settings_)
        delegate_->SetDayNames(settings_->DisplayLocale());
    header()->resizeSection(0, kColumnWidth);
    doItemsLayout();
}

int ItemListCtrl::RowHeight() const
{
    return delegate_->RowHeight();
}

QString ItemListCtrl::TaskRowText(const Task &task)
{
    QString text = task.type;
    if (!task.subject.isEmpty())
        text += (task.type.isEmpty() ? QString() : QStringLiteral(": ")) + task.subject;
    else
        text += (task.type.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + task.course + u')';
    return text;
}

void ItemListCtrl::Fill()
{
    std::vector<ItemListModel::Row> rows;
    const std::vector<ScheduleDatabase *> databases = source_ ? source_() : std::vector<ScheduleDatabase *>{};
    // Each database's rows go in at positions 0, 1, 2, ...: a later active
    // database's rows end up before those of the earlier ones.
    for (auto it = databases.rbegin(); it != databases.rend(); ++it) {
        const ScheduleDatabase *db = *it;
        if (!db || !db->active)
            continue;
        if (listMode_ == CourseRows)
            for (Course *c : db->courses)
                rows.push_back({c, nullptr, c->name});
        else
            for (Task *t : db->tasks)
                rows.push_back({nullptr, t, TaskRowText(*t)});
    }
    model_->SetRows(std::move(rows));
    // Laid out now, with the rows: a paint then only draws the visible ones.
    doItemsLayout();
}

void ItemListCtrl::Clear()
{
    model_->Clear();
}

int ItemListCtrl::RowCount() const
{
    return model_->rowCount();
}

const ItemListModel::Row *ItemListCtrl::RowAt(int row) const
{
    return model_->RowAt(row);
}

ScheduleItem *ItemListCtrl::CurrentItem() const
{
    const ItemListModel::Row *row = model_->RowAt(currentIndex().isValid() ? currentIndex().row() : -1);
    return row ? row->Item() : nullptr;
}

void ItemListCtrl::mousePressEvent(QMouseEvent *event)
{
    // The list's own handling of the button is not used: Press does all of it.
    if (event->button() == Qt::LeftButton)
        Press(event->position().toPoint(), false);
    event->accept();
}

void ItemListCtrl::mouseMoveEvent(QMouseEvent *event)
{
    event->accept(); // no drag selection
}

void ItemListCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void ItemListCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // A quick second tap on the tick-off column is another tick.
    if (p.x() < kTickOffWidth && listMode_ == TaskRows) {
        Press(p, false);
        return;
    }
    const QModelIndex index = indexAt(p);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit activated(index);
}

void ItemListCtrl::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (event->reason() != QContextMenuEvent::Keyboard) {
        Press(event->pos(), true);
        return;
    }
    // The menu key opens the current row's menu at the row's centre.
    if (currentIndex().isValid())
        OpenContextMenu(visualRect(currentIndex()).center());
}

void ItemListCtrl::focusInEvent(QFocusEvent *event)
{
    // Item views make the first row current when they get the focus; here no
    // row is current until the user picks one.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ItemListCtrl::Press(QPoint point, bool alreadyHold)
{
    const QModelIndex index = indexAt(point);
    if (point.x() < kTickOffWidth && listMode_ == TaskRows) {
        TickOff(index);
        return;
    }
    if (OnWebPageLine(index, point)) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        emit HomepageRequested();
        return;
    }
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    if (!index.isValid())
        return;
    if (!alreadyHold && !Shell::RecognizeHold(viewport(), point))
        return;
    OpenContextMenu(point);
}

bool ItemListCtrl::TickOff(const QModelIndex &index)
{
    const ItemListModel::Row *row = model_->RowAt(index.isValid() ? index.row() : -1);
    if (!row || !row->task)
        return false;
    row->task->completed = !row->task->completed;
    row->task->SaveDatabases();
    viewport()->update(visualRect(index));
    return true;
}

bool ItemListCtrl::OnWebPageLine(const QModelIndex &index, QPoint point) const
{
    if (!index.isValid() || point.x() <= kTickOffWidth || listMode_ != CourseRows || !ExtCourseView())
        return false;
    const QRect rect = visualRect(index);
    const int bottom = rect.top() + rect.height();
    return bottom - kWebLineHeight - 1 < point.y() && point.y() < bottom;
}

void ItemListCtrl::OpenContextMenu(QPoint point)
{
    QPointer<QMenu> menu = CreatePopupMenu(IDR_CONTEXT, listMode_, this);
    if (!menu)
        return;
    // The menu waits in an event loop of its own, in which the list may go away.
    QPointer<ItemListCtrl> self(this);
    const int id = TrackPopupMenu(menu, viewport()->mapToGlobal(QPoint(point.x(), point.y() + kMenuDrop)));
    delete menu.data();
    if (self && id != 0)
        emit CommandChosen(id);
}
