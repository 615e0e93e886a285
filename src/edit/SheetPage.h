#pragma once
#include <QWidget>

// A page of a property sheet: initialised the first time it is shown, and
// applied (when it was initialised) as the sheet is confirmed.
class SheetPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    bool IsInitialised() const { return initialised_; }
    void EnsureInitialised()
    {
        if (!initialised_) {
            initialised_ = true;
            InitPage();
        }
    }
    // False keeps the sheet open.
    virtual bool ApplyPage() = 0;

protected:
    virtual void InitPage() = 0;
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        EnsureInitialised();
    }

private:
    bool initialised_ = false;
};
