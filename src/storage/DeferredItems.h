#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class FileDatabase;

// Reads the items of file databases that loaded without them (ItemsLater),
// on workers that start at once, while the caller goes on; Finish joins in
// and returns once every one has its items. Destroyed before that, it waits
// only for the databases already begun and leaves the rest as they were.
// Made and destroyed on one thread, which touches none of the databases
// until Finish has returned.
class DeferredItems {
public:
    // done: called on the worker that reads the last one, if all are read there.
    // threads: as BackgroundFor counts them (0: one worker per core).
    DeferredItems(std::vector<FileDatabase *> databases, std::function<void()> done, unsigned threads);
    ~DeferredItems();
    DeferredItems(const DeferredItems &) = delete;
    DeferredItems &operator=(const DeferredItems &) = delete;

    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};
