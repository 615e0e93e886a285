/*
 * Turns the lectures of the active databases into timetable blocks, picks the hours the time axis
 * spans, and finds the block under a point. TimetableBlockCache::Update ties the steps together:
 * it builds fresh blocks, compares them with the stored ones, and either keeps the old rectangles
 * or derives a new time range and has TimetableLayout place everything. Blocks hold bare lecture
 * pointers, so they have to be rebuilt or cleared before those lectures are destroyed.
 */
#include "view/TimetableBlocks.h"

#include "platform/AppSettings.h"
#include "model/ScheduleDatabase.h"

#include <QHash>
#include <algorithm>

namespace {

// Leaves rect empty; Update fills it, either from the previous blocks or through the layout.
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

// Division truncates toward zero, so a negative remainder needs one more hour taken off: -5400
// gives -1 - 1 = -2, hence -7200.
long long FloorToHour(long long seconds)
{
    const long long q = seconds / 3600 - (seconds % 3600 < 0 ? 1 : 0);
    return q * 3600;
}

// The bound keeps the cast in range and leaves room for the 3600 that ComputeTimeRange may add to
// the start.
int ClampSeconds(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30));
}

// FindCourse for every lecture of a database at once: the first course of
// each name.
QHash<QString, const Course *> FirstCourses(const ScheduleDatabase &db)
{
    QHash<QString, const Course *> first;
    first.reserve(static_cast<qsizetype>(db.courses.size()));
    // Inserting a name again would replace its value, so the check is what lets the first course
    // win.
    for (const Course *c : db.courses)
        if (!first.contains(c->name))
            first.insert(c->name, c);
    return first;
}

// The next moment after now at which a course's term begins or ends, or 0.
DateTime NextTermChange(const std::vector<ScheduleDatabase *> &databases, DateTime now)
{
    DateTime next = 0;
    const auto consider = [&](DateTime t) {
        if (t > now && (next == 0 || t < next))
            next = t;
    };
    for (const ScheduleDatabase *db : databases) {
        if (!db || !db->active)
            continue;
        // A term includes its endDate, so the change comes one later. With now = 100 and a term of
        // 50 to 200, the start is past and 201 is the result.
        for (const Course *c : db->courses) {
            consider(c->startDate);
            if (c->endDate < 0xFFFFFFFFu)
                consider(c->endDate + 1);
        }
    }
    return next;
}

// Compares lecture pointers without following them, and leaves out rect, which fresh blocks do not
// have yet.
bool SamePlacement(const TimetableBlock &a, const TimetableBlock &b)
{
    return a.lecture == b.lecture && a.weekday == b.weekday && a.start == b.start && a.end == b.end;
}

} // namespace

std::vector<TimetableBlock> BuildBlocks(const std::vector<ScheduleDatabase *> &databases,
                                        bool showOnlyCurrent, DateTime now)
{
    std::vector<TimetableBlock> blocks;
    std::size_t lectures = 0;
    for (const ScheduleDatabase *db : databases)
        if (db && db->active)
            lectures += db->lectures.size();
    // Grown step by step, the blocks would be moved and their new pages
    // faulted in at every step.
    blocks.reserve(lectures);
    for (ScheduleDatabase *db : databases) {
        if (!db || !db->active)
            continue;
        const QHash<QString, const Course *> courses = FirstCourses(*db);
        for (Lecture *lecture : db->lectures) {
            // A lecture without a matching course in its own database gets null here and is kept
            // even with showOnlyCurrent.
            const Course *course = courses.value(lecture->course, nullptr);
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
            // Negating before and after the floor rounds up: an end of 34200 (9:30) becomes
            // -36000, then 36000 (10:00). Widening first keeps the negation from overflowing.
            range.end = ClampSeconds(-FloorToHour(-static_cast<long long>(latestEnd)));
        }
    } else {
        range = {ClampSeconds(3600LL * settings.Time1), ClampSeconds(3600LL * settings.Time2)};
    }
    // Covers an empty block list as well as equal fixed hours; the layout divides by the span, so
    // it must not be zero.
    if (range.start == range.end)
        range.end = range.start + 3600;
    return range;
}

// Blocks of days not shown have empty rectangles, which contain no point.
Lecture *HitTestBlock(const std::vector<TimetableBlock> &blocks, QPoint point)
{
    for (const TimetableBlock &b : blocks)
        if (b.rect.Contains(point))
            return b.lecture;
    return nullptr;
}

bool TimetableBlockCache::Update(const std::vector<ScheduleDatabase *> &databases, const AppSettings &settings,
                                 DateTime now)
{
    const Key key{settings.LeftHand, settings.DayCount, settings.Time1, settings.Time2, settings.Autoscale,
                  settings.ShowOnlyCurrent};
    // validUntil_ only looks forward, so a clock set back before the last build counts as a change
    // too.
    const bool termChanged = key.showOnlyCurrent && (now < builtAt_ || (validUntil_ != 0 && now >= validUntil_));
    std::vector<TimetableBlock> blocks = BuildBlocks(databases, settings.ShowOnlyCurrent, now);
    // Same blocks in the same places: only their texts and colours can have
    // changed, which the layout does not depend on.
    if (valid_ && key == key_ && !termChanged && blocks.size() == blocks_.size()
        && std::equal(blocks.begin(), blocks.end(), blocks_.begin(), SamePlacement)) {
        for (std::size_t i = 0; i < blocks.size(); ++i)
            blocks[i].rect = blocks_[i].rect;
        blocks_ = std::move(blocks);
        return false;
    }
    blocks_ = std::move(blocks);
    // The range is taken from blocks_, since the local vector has just been moved from.
    layout_ = TimetableLayout(settings.LeftHand, settings.DayCount, ComputeTimeRange(blocks_, settings));
    layout_.LayOutBlocks(blocks_);
    key_ = key;
    builtAt_ = now;
    validUntil_ = key.showOnlyCurrent ? NextTermChange(databases, now) : 0;
    valid_ = true;
    return true;
}
