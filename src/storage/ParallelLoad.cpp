#include "storage/ParallelLoad.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

struct BackgroundFor::State {
    std::function<void(std::size_t)> work;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads; // the first worker, started by the caller
    std::vector<std::thread> helpers; // the others, started by the first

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
    if (workers == 0)
        return;
    // The first worker starts the others: each start maps a stack, which
    // waits for the address space while the workers already running fault
    // in their memory, and the caller has its own work to do meanwhile.
    try {
        state_->threads.emplace_back([s = state_.get(), workers] {
            try {
                s->helpers.reserve(workers - 1);
                for (unsigned i = 1; i < workers; ++i)
                    s->helpers.emplace_back([s] { s->Drain(); });
            } catch (const std::exception &) {
                // No more threads to be had: those started do the rest.
            }
            s->Drain();
            for (std::thread &t : s->helpers)
                t.join();
        });
    } catch (const std::system_error &) {
        // No thread at all: Wait's caller does everything.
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
