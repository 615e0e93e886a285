#pragma once
#include <algorithm>
#include <thread>

// What the document loaders share about the root's children.
namespace ScheduleElements {

// The item elements; also an index into counts kept per kind.
enum Kind { kOther, kLecture, kCourse, kTask };

// The threads one document's items are built on at most, the caller's
// included: building items costs several times what checking the text does,
// so a large file wants most of the machine; a catalogue that loads its
// files in parallel must not multiply its threads without bound.
constexpr unsigned kMaxLoadThreads = 8;

// kMaxLoadThreads, or fewer on a machine with fewer cores.
inline unsigned LoadThreads()
{
    static const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxLoadThreads);
    return threads;
}

} // namespace ScheduleElements
