#include "options/HourSpinBox.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

HourSpinBox::HourSpinBox(QWidget *parent) : QAbstractSpinBox(parent)
{
    setWrapping(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    SetPosition(kMinimum);
}

void HourSpinBox::SetPosition(int hour)
{
    position_ = hour;
    lineEdit()->setText(QString::number(hour));
}

std::optional<int> HourSpinBox::Hour() const
{
    bool ok = false;
    const int hour = text().trimmed().toInt(&ok);
    if (!ok || hour < kMinimum || hour > kMaximum)
        return std::nullopt;
    return hour;
}

QSize HourSpinBox::sizeHint() const
{
    // Room for two digits and the cursor, as a number spin box would ask.
    ensurePolished();
    const QSize text(fontMetrics().horizontalAdvance(QStringLiteral("23")) + 4, lineEdit()->sizeHint().height());
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, this);
}

void HourSpinBox::stepBy(int steps)
{
    // Like an up-down control with a buddy: start from the box's number when
    // it holds one, else from the last position.
    const int from = Hour().value_or(position_);
    const int span = kMaximum - kMinimum + 1;
    const int next = ((from - kMinimum + steps) % span + span) % span + kMinimum;
    SetPosition(next);
    lineEdit()->selectAll();
}

QValidator::State HourSpinBox::validate(QString &, int &) const
{
    return QValidator::Acceptable;
}

void HourSpinBox::fixup(QString &) const {}

QAbstractSpinBox::StepEnabled HourSpinBox::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}
