/*
 * Shows and hides the input panel through Qt's input method, and tells a press-and-hold from a
 * click or a drag. RecognizeHold runs a nested event loop that ends on a timer, a button release
 * or a large enough move, while a filter on the application notes the last two. A recognizer that
 * has been set decides instead of all this.
 */
#include "platform/gui/Shell.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

namespace {

std::function<bool(QWidget *, QPoint)> &Recognizer()
{
    static std::function<bool(QWidget *, QPoint)> recognizer;
    return recognizer;
}

// Ends the wait when the button comes up or the pointer wanders off.
class HoldWatcher : public QObject {
public:
    HoldWatcher(QEventLoop &loop, QPoint globalStart) : loop_(loop), start_(globalStart) {}
    bool released = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            released = true;
            loop_.quit();
        } else if (event->type() == QEvent::MouseMove) {
            const auto *move = static_cast<QMouseEvent *>(event);
            const int slop = QGuiApplication::styleHints()->startDragDistance();
            // The length adds both axes: with a drag distance of 10, a move by 6 and 5 gives 11
            // and ends the wait.
            if ((move->globalPosition().toPoint() - start_).manhattanLength() > slop) {
                released = true;
                loop_.quit();
            }
        }
        // The filter only watches; the events still reach their receivers.
        return false;
    }

private:
    QEventLoop &loop_;
    QPoint start_;
};

} // namespace

namespace Shell {

void RaiseInputPanel(QWidget *)
{
    QGuiApplication::inputMethod()->show();
}

void LowerInputPanel(QWidget *)
{
    QGuiApplication::inputMethod()->hide();
}

bool RecognizeHold(QWidget *window, QPoint point)
{
    if (Recognizer())
        return Recognizer()(window, point);
    if (!window || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return false;
    QEventLoop loop;
    HoldWatcher watcher(loop, window->mapToGlobal(point));
    qApp->installEventFilter(&watcher);
    QTimer::singleShot(QGuiApplication::styleHints()->mousePressAndHoldInterval(), &loop, &QEventLoop::quit);
    // Events handled in the nested loop may delete the window; the guard then turns null and the
    // answer is false.
    QPointer<QWidget> guard(window);
    loop.exec();
    qApp->removeEventFilter(&watcher);
    return guard && !watcher.released;
}

void SetHoldRecognizer(std::function<bool(QWidget *, QPoint)> recognizer)
{
    Recognizer() = std::move(recognizer);
}

} // namespace Shell
