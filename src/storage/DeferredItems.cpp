#include "storage/DeferredItems.h"

#include "model/LocalTimeMemo.h"
#include "platform/HeapGrowth.h"
#include "platform/TimeZonePin.h"
#include "storage/FileDatabase.h"
#include "storage/ParallelLoad.h"

#include <optional>

struct DeferredItems::State {
    std::vector<FileDatabase *> databases;
    std::function<void()> done;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> left{0};
    // As for the files' first load: the workers convert dates and allocate
    // side by side. They outlive the workers.
    ScopedTimeZonePin zone;
    ScopedHeapGrowth growth;
    ScopedLocalTimeMemo memo;
    std::optional<BackgroundFor> workers;

    void Drain()
    {
        QByteArray buffer; // each file is read into the one before's
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < databases.size();) {
            databases[i]->LoadItemsNow(&buffer);
            if (left.fetch_sub(1, std::memory_order_acq_rel) == 1 && done)
                done();
        }
    }
};

DeferredItems::DeferredItems(std::vector<FileDatabase *> databases, std::function<void()> done, unsigned threads)
    : state_(std::make_unique<State>())
{
    state_->databases = std::move(databases);
    state_->done = std::move(done);
    state_->left.store(state_->databases.size(), std::memory_order_relaxed);
    if (state_->databases.empty())
        return;
    state_->workers.emplace(state_->databases.size(), [s = state_.get()](std::size_t) { s->Drain(); }, threads);
}

DeferredItems::~DeferredItems()
{
    state_->next.store(state_->databases.size(), std::memory_order_relaxed); // what is not begun stays
    state_->workers.reset();
}

void DeferredItems::Finish()
{
    state_->Drain();
    state_->workers.reset();
}
