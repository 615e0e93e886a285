#pragma once
#include <cstddef>
#include <functional>
#include <memory>

// Runs work(0) ... work(count - 1), each index once, on threads of its own
// that start at once, so that the caller can do other work meanwhile; Wait
// joins in and returns when every call has returned (the destructor waits
// too). threads: how many threads run the calls, Wait's caller included
// (1: all of them in Wait); 0: a worker per core. The calls run at the same
// time in any order: work must touch nothing but what its index owns.
class BackgroundFor {
public:
    BackgroundFor(std::size_t count, std::function<void(std::size_t)> work, unsigned threads = 0);
    ~BackgroundFor();
    BackgroundFor(const BackgroundFor &) = delete;
    BackgroundFor &operator=(const BackgroundFor &) = delete;

    void Wait();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// BackgroundFor, waited for at once.
void ParallelFor(std::size_t count, std::function<void(std::size_t)> work, unsigned threads = 0);
