#include "storage/DeferredLoads.h"

#include "model/LocalTimeMemo.h"
#include "platform/HeapGrowth.h"
#include "platform/TimeZonePin.h"
#include "storage/FileDatabase.h"
#include "storage/ParallelLoad.h"

#include <atomic>
#include <optional>

struct DeferredLoads::State {
    std::vector<Load> loads;
    std::function<void()> done;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> left{0};
    // As for the files loaded while the program starts: the workers convert
    // dates and allocate side by side. They outlive the workers.
    ScopedTimeZonePin zone;
    ScopedHeapGrowth growth;
    ScopedLocalTimeMemo memo;
    std::optional<BackgroundFor> workers;

    // Touches nothing but the loads it takes.
    void Drain()
    {
        QByteArray buffer; // each file is read into the one before's
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < loads.size();) {
            Load &load = loads[i];
            load.hr = load.database->LoadStore(&load.why, &buffer);
            if (left.fetch_sub(1, std::memory_order_acq_rel) == 1 && done)
                done();
        }
    }
};

DeferredLoads::DeferredLoads(std::vector<FileDatabase *> databases, std::function<void()> done, unsigned threads)
    : state_(std::make_unique<State>())
{
    state_->loads.reserve(databases.size());
    for (FileDatabase *db : databases)
        state_->loads.push_back({db, S_OK, {}});
    state_->done = std::move(done);
    state_->left.store(state_->loads.size(), std::memory_order_relaxed);
    if (!state_->loads.empty())
        state_->workers.emplace(state_->loads.size(), [s = state_.get()](std::size_t) { s->Drain(); }, threads);
}

DeferredLoads::~DeferredLoads()
{
    state_->next.store(state_->loads.size(), std::memory_order_relaxed); // what is not begun is left
    state_->workers.reset();
}

std::vector<DeferredLoads::Load> DeferredLoads::Finish()
{
    state_->Drain();
    state_->workers.reset();
    return std::move(state_->loads);
}
