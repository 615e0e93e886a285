#pragma once

// While it lives, the C library's allocator takes memory from the system in
// large steps. Threads that allocate side by side (loading databases in
// parallel) otherwise grow their heaps a page run at a time, and each growth
// locks the process's whole address space against every other thread's page
// faults. Afterwards the usual step returns, so that freed memory goes back
// to the system as before. Made and ended on one thread; one at a time.
class ScopedHeapGrowth {
public:
    ScopedHeapGrowth();
    ~ScopedHeapGrowth();
    ScopedHeapGrowth(const ScopedHeapGrowth &) = delete;
    ScopedHeapGrowth &operator=(const ScopedHeapGrowth &) = delete;
};
