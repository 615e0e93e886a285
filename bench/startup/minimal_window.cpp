// The floor of start-up: a Qt Widgets window of Quillow's size that reports
// its first frame the way Quillow does with QUILLOW_REPORT_FIRST_FRAME.
#include "app/SessionBusAddress.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

class Reporter : public QObject {
public:
    explicit Reporter(QWidget *window) : window_(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees the events of every object. Expose goes to
        // the QWindow and not to the widget, and is also sent when a window becomes hidden, hence
        // the isExposed test.
        if (!done_ && event->type() == QEvent::Expose && watched == window_->windowHandle()
            && window_->windowHandle()->isExposed()) {
            done_ = true;
            // The filter runs before the window handles the event. The zero timer fires once
            // control is back in the event loop, so the time is taken after the painting.
            QTimer::singleShot(0, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("first-frame %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget *window_;
    bool done_ = false;
};

int main(int argc, char *argv[])
{
    // As Quillow does first: where no session bus is in reach, Qt's
    // accessibility bridge would otherwise make D-Bus fork the process for a
    // launcher that is not installed, a cost Quillow does not pay.
    NameSessionBusWithoutLauncher();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(240, 300);
    Reporter reporter(&window);
    app.installEventFilter(&reporter);
    window.show();
    return app.exec();
}
