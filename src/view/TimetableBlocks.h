#pragma once
#include "model/DateTime.h"
#include "view/TimetableLayout.h"

#include <vector>

class ScheduleDatabase;
struct AppSettings;

// One block per lecture of the active databases, in database order and then
// list order. With showOnlyCurrent, a lecture whose course is found is kept
// only while now lies within the course's term.
std::vector<TimetableBlock> BuildBlocks(const std::vector<ScheduleDatabase *> &databases,
                                        bool showOnlyCurrent, DateTime now);

// The time axis: whole hours around every block (all days count), or the
// fixed hours of the settings.
TimeRange ComputeTimeRange(const std::vector<TimetableBlock> &blocks, const AppSettings &settings);

// The lecture of the first block whose rectangle holds point, or null.
Lecture *HitTestBlock(const std::vector<TimetableBlock> &blocks, QPoint point);

// The blocks and their layout, rebuilt only when what they are made of
// changes: call Update before every paint and after every change of the
// lectures (Invalidate is then not needed); it compares the lectures it was
// built from, their courses' labels, the settings that place blocks and, with
// showOnlyCurrent, whether now has crossed a course's term since.
class TimetableBlockCache {
public:
    // True when blocks or layout were rebuilt.
    bool Update(const std::vector<ScheduleDatabase *> &databases, const AppSettings &settings, DateTime now);
    // Forces the next Update to rebuild.
    void Invalidate() { valid_ = false; }
    // Drops every block (their lectures are about to be destroyed) and
    // forces the next Update to rebuild.
    void Clear()
    {
        blocks_.clear();
        valid_ = false;
    }

    const std::vector<TimetableBlock> &Blocks() const { return blocks_; }
    const TimetableLayout &Layout() const { return layout_; }

private:
    struct Key {
        int leftHand, dayCount, time1, time2;
        bool autoscale, showOnlyCurrent;
        bool operator==(const Key &) const = default;
    };

    bool valid_ = false;
    Key key_{};
    DateTime validUntil_ = 0; // with showOnlyCurrent: the next moment a term begins or ends
    DateTime builtAt_ = 0;
    std::vector<TimetableBlock> blocks_;
    TimetableLayout layout_{Portrait, 5};
};
