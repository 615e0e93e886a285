#include "storage/ParallelLoad.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

struct BackgroundFor::State {
    std::function<void(std::size_t)> work;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;

    // Hands out the indexes one at a time: documents differ widely in size,
    // so fixed shares would leave threads idle behind the largest.
    void Drain()
    {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            work(i);
    }
};

BackgroundFor::BackgroundFor(std::size_t count, std::function<void(std::size_t)> work, unsigned threads)
    : state_(std::make_unique<State>())
{
    state_->work = std::move(work);
    state_->count = count;
    // Unbounded: a worker per core, the caller being busy until it waits.
    const unsigned wanted = threads == 0 ? std::max(1u, std::thread::hardware_concurrency()) : threads - 1;
    const auto workers = unsigned(std::min<std::size_t>(count, wanted));
    state_->threads.reserve(workers);
    try {
        for (unsigned i = 0; i < workers; ++i)
            state_->threads.emplace_back([s = state_.get()] { s->Drain(); });
    } catch (const std::system_error &) {
        // No more threads to be had: those started and Wait's caller do the rest.
    }
}

BackgroundFor::~BackgroundFor()
{
    Wait();
}

void BackgroundFor::Wait()
{
    state_->Drain();
    for (std::thread &t : state_->threads)
        t.join();
    state_->threads.clear();
}

void ParallelFor(std::size_t count, std::function<void(std::size_t)> work, unsigned threads)
{
    BackgroundFor(count, std::move(work), threads).Wait();
}
