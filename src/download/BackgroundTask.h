#pragma once
#include <functional>

// Runs work on a thread of its own while this thread's event loop keeps
// going, so that windows repaint and Cancel can be pressed; tick runs on this
// thread every few milliseconds meanwhile. Returns when work has ended.
void RunInBackground(const std::function<void()> &work, const std::function<void()> &tick = {});
