// Runs a script in a viewer's page for the tests. A module of its own, loaded
// after the application object like the viewer, so that the test program
// itself links no browser engine and starts it the way Quillow does.
#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

extern "C" __attribute__((visibility("default"))) bool ProbeScript(QWidget *viewer, const QString *script,
                                                                  QVariant *result)
{
    auto *view = qobject_cast<QWebEngineView *>(viewer);
    if (!view)
        return false;
    QEventLoop loop;
    bool done = false;
    view->page()->runJavaScript(*script, [&](const QVariant &value) {
        *result = value;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return done;
}
