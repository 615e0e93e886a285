#pragma once
#include <QAbstractSpinBox>
#include <optional>

// An hour box with its up-down control: the arrows and the arrow keys step
// through 0 to 23 and wrap at either end, while the text itself stays free,
// so that a wrong entry is caught (and explained) by the page's check on OK
// instead of being silently refused or corrected.
class HourSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 23;

    explicit HourSpinBox(QWidget *parent = nullptr);

    // Sets the up-down position and the box's text to it.
    void SetPosition(int hour);
    // The text as a whole number from 0 to 23, or nothing.
    std::optional<int> Hour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int position_ = kMinimum;
};
