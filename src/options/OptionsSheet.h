#pragma once
#include <QDialog>
#include <vector>

class DatabaseCatalogue;
class OptionsPage;
class QStackedWidget;
class QTabBar;
class OptionsHost;
struct AppSettings;

// The "Options" property sheet: the Display, Calendar, Storage and
// Reminders pages, Display shown first. Each page sets its controls the first time it is
// shown and is checked when the user leaves it; OK checks the opened pages
// in order, stays on the first that refuses, and otherwise lets every opened
// page write its values. Cancel writes nothing.
class COptionsSheet : public QDialog {
    Q_OBJECT
public:
    COptionsSheet(const AppSettings &settings, bool htmlViewerReady, DatabaseCatalogue *catalogue,
                  QWidget *parent = nullptr);

    QTabBar *Tabs() const { return tabs_; }
    OptionsPage *Page(int index) const { return pages_.at(size_t(index)); }

    void accept() override;

protected:
    // Ctrl+Tab and Ctrl+Shift+Tab go through the pages, as in a tab widget.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void AddPage(OptionsPage *page);
    void ShowPage(int index);
    void OnTabChanged(int index);

    QTabBar *tabs_;
    QStackedWidget *stack_;
    std::vector<OptionsPage *> pages_;
};

// Command 32804: runs the sheet modally, then, however it was closed, reads
// the settings again (which may ask whether to quit for the external
// browser), rebuilds the course list when its web links were switched while
// it is shown, and refreshes the view so that the new settings show at once.
void ShowOptionsSheet(QWidget *parent, OptionsHost &app);
