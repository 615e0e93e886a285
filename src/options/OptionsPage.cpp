#include "options/OptionsPage.h"

#include "platform/StringTable.h"
#include "platform/gui/DialogHeader.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Room for the header: its second line starts at y = 28 and is 11 pixels high.
constexpr int kHeaderHeight = 46;
} // namespace

OptionsPage::OptionsPage(int captionId, int descriptionId, QWidget *parent) : QWidget(parent)
{
    setWindowTitle(LoadString(captionId));
    // Outside the layout: the header painter shows its text instead.
    description_ = new QLabel(LoadString(descriptionId), this);
    description_->setObjectName(QString::number(kDialogHeaderStatic));
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(8, kHeaderHeight, 8, 8);
}

void OptionsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (initialised_)
        return;
    initialised_ = true;
    OnInitDialog();
    description_->hide();
}

void OptionsPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintDialogHeader(this, painter);
}
