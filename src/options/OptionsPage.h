#pragma once
#include <QWidget>

class QLabel;
class QVBoxLayout;

// A page of the options sheet: paints the dialog header (its caption and
// the text of its hidden static 12000), sets its controls the first time it
// is shown, and on OK checks and writes its values. A page that was never
// shown writes nothing.
class OptionsPage : public QWidget {
    Q_OBJECT
public:
    OptionsPage(int captionId, int descriptionId, QWidget *parent = nullptr);

    bool IsInitialised() const { return initialised_; }
    // Whether every control holds an acceptable value (asks nothing).
    virtual bool IsValid() const { return true; }
    // The data exchange: false (after telling the user and putting the focus
    // on the offending control) keeps the sheet open on this page. The page
    // is the one shown when it is called.
    virtual bool Validate() { return IsValid(); }
    // Writes the page's values; only called after Validate succeeded.
    virtual void Apply() {}

protected:
    // Sets the controls from the settings; runs once, at the first show.
    virtual void OnInitDialog() = 0;
    // The layout for the page's controls, below the header.
    QVBoxLayout *Body() const { return body_; }

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *description_;
    QVBoxLayout *body_;
    bool initialised_ = false;
};
