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
