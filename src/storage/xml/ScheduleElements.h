#pragma once

// What the document loaders share about the root's children.
namespace ScheduleElements {

// The item elements; also an index into counts kept per kind.
enum Kind { kOther, kLecture, kCourse, kTask };

// The threads one document's items are built on at most: a catalogue that
// loads its files in parallel must not multiply its threads much.
constexpr unsigned kMaxLoadThreads = 4;

} // namespace ScheduleElements
