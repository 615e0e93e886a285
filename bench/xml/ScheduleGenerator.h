#pragma once
#include "model/ScheduleDatabase.h"

// Fills db with `perKind` courses, lectures and tasks of plausible content:
// course names with section numbers, rooms, annotations, notes and dates
// spread over two academic years. The same seed gives the same database.
void FillSchedule(ScheduleDatabase &db, int perKind, unsigned seed = 1);
