#pragma once
#include "platform/HResult.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class FileDatabase;

// Loads file databases on workers that start at once, while the caller goes
// on; Finish joins in and hands back every outcome. Destroyed before that,
// it waits only for the loads already begun. Made, finished and destroyed on
// one thread, which touches none of the databases until Finish has returned.
class DeferredLoads {
public:
    struct Load {
        FileDatabase *database = nullptr;
        HRESULT hr = S_OK;
        QString why;
    };

    // done: called on the worker that finishes the last load, if all are
    // loaded there. threads: as BackgroundFor counts them (0: one worker per core).
    DeferredLoads(std::vector<FileDatabase *> databases, std::function<void()> done, unsigned threads);
    ~DeferredLoads();
    DeferredLoads(const DeferredLoads &) = delete;
    DeferredLoads &operator=(const DeferredLoads &) = delete;

    // The outcomes, in the order the databases were given.
    std::vector<Load> Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};
