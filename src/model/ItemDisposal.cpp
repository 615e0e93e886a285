/*
 * Frees the items of a database, either on the spot or on one background thread, depending on how
 * many there are. Destroy gathers the three lists and hands large batches to the single Disposer,
 * whose queue, flags and thread handle are guarded by one mutex. The worker takes a batch out
 * under the lock and destroys it with the lock released, so callers can go on queueing.
 */
#include "model/ItemDisposal.h"

#include "model/Course.h"
#include "model/Lecture.h"
#include "model/Task.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Below this many items, handing them over costs about what destroying them does.
constexpr std::size_t kHandOverItems = 256;

struct Lists {
    std::vector<Course *> courses;
    std::vector<Lecture *> lectures;
    std::vector<Task *> tasks;

    void DestroyAll()
    {
        for (Course *c : courses) delete c;
        for (Lecture *l : lectures) delete l;
        for (Task *t : tasks) delete t;
    }
};

class Disposer {
public:
    static Disposer &Instance()
    {
        static Disposer disposer;
        return disposer;
    }

    // Called from destructors: no memory or no thread to be had means the
    // lists are destroyed here, as before, never an exception.
    void Push(Lists lists)
    {
        std::unique_lock lock(mutex_);
        try {
            // Started by the first batch and under the lock, so two callers cannot both start a
            // thread.
            if (!thread_.joinable())
                thread_ = std::thread([this] { Run(); });
            queue_.push_back(std::move(lists)); // left intact when it throws
        } catch (...) {
            lock.unlock();
            lists.DestroyAll();
            return;
        }
        wake_.notify_one();
    }

    void WaitIdle()
    {
        std::unique_lock lock(mutex_);
        // An empty queue is not enough: the worker takes a batch out before destroying it, and
        // busy_ covers that time.
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

    ~Disposer()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

private:
    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            // A stop request does not cut the work short, since Run returns only once the queue is
            // empty.
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty())
                return; // stopping, and nothing left
            Lists lists = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            lists.DestroyAll();
            // Frees the vectors' own storage while the lock is still released and before busy_ is
            // cleared.
            lists = Lists();
            lock.lock();
            busy_ = false;
            if (queue_.empty())
                idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Lists> queue_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace

namespace ItemDisposal {

void Destroy(std::vector<Course *> &&courses, std::vector<Lecture *> &&lectures, std::vector<Task *> &&tasks)
{
    Lists lists{std::move(courses), std::move(lectures), std::move(tasks)};
    // The limit applies to the sum: 100 courses, 100 lectures and 55 tasks make 255 and are
    // destroyed here, one more item and they are queued.
    if (lists.courses.size() + lists.lectures.size() + lists.tasks.size() < kHandOverItems) {
        lists.DestroyAll();
        return;
    }
    Disposer::Instance().Push(std::move(lists));
}

void WaitIdle()
{
    Disposer::Instance().WaitIdle();
}

} // namespace ItemDisposal
