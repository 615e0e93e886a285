#include "view/TimetableBlocks.h"

#include "platform/AppSettings.h"
#include "model/ScheduleDatabase.h"

#include <algorithm>

namespace {

TimetableBlock MakeBlock(Lecture *lecture, const Course *course)
{
    TimetableBlock b;
    b.lecture = lecture;
    b.weekday = lecture->weekday;
    b.colour = LecturePalette::Entry(lecture->colorIndex);
    b.start = lecture->start;
    b.end = lecture->end;
    b.line1 = course && !course->abbreviation.isEmpty() ? course->abbreviation : lecture->course;
    b.line2 = lecture->location;
    b.line3 = lecture->annotation;
    return b;
}

long long FloorToHour(long long seconds)
{
    const long long q = seconds / 3600 - (seconds % 3600 < 0 ? 1 : 0);
    return q * 3600;
}

int ClampSeconds(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30));
}

} // namespace

std::vector<TimetableBlock> BuildBlocks(const std::vector<ScheduleDatabase *> &databases,
                                        bool showOnlyCurrent, DateTime now)
{
    std::vector<TimetableBlock> blocks;
    for (ScheduleDatabase *db : databases) {
        if (!db || !db->active)
            continue;
        for (Lecture *lecture : db->lectures) {
            const Course *course = lecture->FindCourse();
            if (showOnlyCurrent && course && !(course->startDate <= now && now <= course->endDate))
                continue;
            blocks.push_back(MakeBlock(lecture, course));
        }
    }
    return blocks;
}

TimeRange ComputeTimeRange(const std::vector<TimetableBlock> &blocks, const AppSettings &settings)
{
    TimeRange range;
    if (settings.Autoscale) {
        if (blocks.empty()) {
            range = {0, 0};
        } else {
            const int earliestStart = std::min_element(blocks.begin(), blocks.end(),
                [](const TimetableBlock &a, const TimetableBlock &b) { return a.start < b.start; })->start;
            const int latestEnd = std::max_element(blocks.begin(), blocks.end(),
                [](const TimetableBlock &a, const TimetableBlock &b) { return a.end < b.end; })->end;
            range.start = ClampSeconds(FloorToHour(earliestStart));
            range.end = ClampSeconds(-FloorToHour(-static_cast<long long>(latestEnd)));
        }
    } else {
        range = {ClampSeconds(3600LL * settings.Time1), ClampSeconds(3600LL * settings.Time2)};
    }
    if (range.start == range.end)
        range.end = range.start + 3600;
    return range;
}

Lecture *HitTestBlock(const std::vector<TimetableBlock> &blocks, QPoint point)
{
    for (const TimetableBlock &b : blocks)
        if (b.rect.Contains(point))
            return b.lecture;
    return nullptr;
}
