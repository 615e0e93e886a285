#pragma once
#include <vector>

class Course;
class Lecture;
class Task;

// Destroys a database's items. Large lists are destroyed on a thread of their
// own, so that a catalogue rebuild or a closed database does not wait while
// tens of thousands of items are freed; the items are plain values that
// nothing else may reach once their database is gone. Whatever is still
// queued is destroyed before the program ends.
namespace ItemDisposal {

void Destroy(std::vector<Course *> &&courses, std::vector<Lecture *> &&lectures, std::vector<Task *> &&tasks);

// Returns once everything handed over so far has been destroyed.
void WaitIdle();

} // namespace ItemDisposal
