#include "view/ScheduleView.h"

ScheduleView::ScheduleView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

bool ScheduleView::HandlesCommand(int) const { return false; }
void ScheduleView::RunCommand(int) {}
void ScheduleView::RefreshView() { update(); }
void ScheduleView::NewItem() {}
