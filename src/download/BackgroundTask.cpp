/*
 * Runs a function on a worker thread while a local event loop keeps the calling thread responsive,
 * then joins the worker.
 */
#include "download/BackgroundTask.h"

#include <QEventLoop>
#include <QTimer>

#include <thread>

namespace {

constexpr int kTickMilliseconds = 40;

} // namespace

void RunInBackground(const std::function<void()> &work, const std::function<void()> &tick)
{
    QEventLoop loop;
    QTimer timer;
    if (tick) {
        QObject::connect(&timer, &QTimer::timeout, &loop, tick);
        timer.start(kTickMilliseconds);
    }
    std::thread worker([&] {
        work();
        // Queued to the loop's thread: if the work ends before exec() starts, the request waits
        // and still ends the loop.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
}
