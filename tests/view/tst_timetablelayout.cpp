/*
 * Checks how lectures become placed rectangles on a weekly timetable: block building, the time
 * axis, column geometry, splitting of overlaps, rotation to device coordinates, hit testing and
 * the cache that decides when to lay out again. Blocks are built from a database first and carry
 * no usable rectangle until a layout places them. Most expectations are exact pixels, so a change
 * in truncation or in the order of a calculation shows up as a failure. The overlap rule is also
 * written out a second time in plain form and compared with the real layout on random weeks. Block
 * order follows lecture order, which decides both the splits and the hits.
 */
#include "TimetableFixture.h"
#include "view/TimetableBlocks.h"
#include "view/TimetableLayout.h"

#include <QTest>
#include <random>

Q_DECLARE_METATYPE(TimetableRect)

namespace {

// Fixed axis 8:00-18:00, the default.
TimetableLayout FixedLayout(int orientation = Portrait, int days = 5)
{
    // Hours gives seconds, so the span is 36000 and one hour takes 26 of the 260 portrait rows.
    return TimetableLayout(orientation, days, {Hours(8), Hours(18)});
}

std::vector<TimetableBlock> LaidOut(TestDatabase &db, const TimetableLayout &layout)
{
    // The flag turns off filtering by course dates, so the time 0 has no effect. Blocks refer back
    // to lectures in db, which must therefore outlive them.
    auto blocks = BuildBlocks({&db}, false, 0);
    layout.LayOutBlocks(blocks);
    return blocks;
}

// The overlap rule as written: each block against every earlier one, in list
// order, splitting the group it forms. The layout must give the same pixels.
void GreedyReference(const TimetableLayout &layout, std::vector<TimetableBlock> &blocks)
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        TimetableBlock &b = blocks[i];
        b.rect = {};
        // A weekday without a column keeps the empty rectangle set above and takes part in no
        // group.
        if (b.weekday < 0 || b.weekday >= layout.Days())
            continue;
        const int x0 = layout.ColumnLeft(b.weekday), x1 = layout.ColumnRight(b.weekday);
        // A new block starts at full column width, so the horizontal test below can fail only for
        // an earlier block that a split has left without width.
        b.rect = {x0, layout.TopOf(b.start), x1, layout.BottomOf(b.end)};
        std::vector<TimetableBlock *> group;
        for (std::size_t j = 0; j < i; ++j) {
            const TimetableRect &o = blocks[j].rect;
            // One common row is not an overlap. Bottoms lie one pixel past the next top, so 8-9
            // ends at 37 where 9-10 starts at 36, and the two merely share a border row.
            if (blocks[j].weekday == b.weekday && std::max(o.left, b.rect.left) < std::min(o.right, b.rect.right)
                && std::min(o.bottom, b.rect.bottom) - std::max(o.top, b.rect.top) > 1)
                group.push_back(&blocks[j]);
        }
        // The new block goes last and so takes the rightmost share; the earlier ones keep their
        // list order to its left.
        group.push_back(&b);
        if (group.size() < 2)
            continue;
        // Single precision is part of the rule: the products below are truncated to int, so
        // computing in double could move an edge by a pixel.
        const float share = static_cast<float>(x1 - x0) / static_cast<float>(group.size());
        for (std::size_t j = 0; j < group.size(); ++j) {
            group[j]->rect.left = x0 + static_cast<int>(static_cast<float>(j) * share);
            // The extra pixel makes neighbours share a border column. For two blocks in 13..54 the
            // share is 20.5, which gives 13..34 and 33..54.
            group[j]->rect.right = x0 + static_cast<int>(static_cast<float>(j + 1) * share) + 1;
        }
        // b is the last of its group, so the shared border pixel is taken back here; otherwise it
        // would reach one past the column's right edge.
        b.rect.right -= 1;
    }
}

QString Edges(const TimetableLayout &layout)
{
    // Joins left-right pairs into one string, so that a data row can state all columns at once and
    // a failure prints the whole set.
    QStringList parts;
    for (int i = 0; i < layout.Days(); ++i)
        parts << QStringLiteral("%1-%2").arg(layout.ColumnLeft(i)).arg(layout.ColumnRight(i));
    return parts.join(u' ');
}

} // namespace

// Qt Test runs the private slots and calls a slot's _data partner first to fill its table. Column
// names and types there must match the QFETCH lines. The tests build their own databases, so none
// depends on another having run.
class TimetableLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void columnEdges_data();
    void columnEdges();
    void blockRectangleFromTimes();
    void outOfRangeInputsAreSafe();
    void overlapSplitsIntoThirds();
    void overlapChainIsGreedy();
    void touchingBlocksAreNotGrouped();
    void weekendBlocksLeftOutOfFiveDays();
    void overlapSplitMatchesTheGreedyRule_data();
    void overlapSplitMatchesTheGreedyRule();
    void layoutIsRebuiltOnlyOnChange();
    void timeRange_data();
    void timeRange();
    void hourLabels_data();
    void hourLabels();
    void toDeviceFromDevice_data();
    void toDeviceFromDevice();
    void deviceRectangleIsNormalised();
    void hitTestFirstMatchWins();
    void buildBlocksFiltersAndLabels();
};

void TimetableLayoutTest::columnEdges_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("edges");
    QTest::newRow("portrait 5") << int(Portrait) << 5 << "13-54 60-101 107-148 154-195 201-242";
    QTest::newRow("portrait 7") << int(Portrait) << 7 << "13-43 46-76 79-109 112-142 145-175 178-208 211-241";
    QTest::newRow("landscape 5") << int(LandscapeLeft) << 5 << "12-58 64-110 116-162 168-214 220-266";
    // The gap is not constant here: it is 2 or 3 pixels, as in 46 to 48 and 82 to 85. With five
    // columns it is 6.
    QTest::newRow("landscape 7") << int(LandscapeRight) << 7 << "12-46 48-82 85-119 122-156 158-192 195-229 232-266";
}

void TimetableLayoutTest::columnEdges()
{
    QFETCH(int, orientation);
    QFETCH(int, days);
    QFETCH(QString, edges);
    // The axis is left at its default, since column edges depend only on orientation and day
    // count.
    const TimetableLayout layout(orientation, days);
    QCOMPARE(Edges(layout), edges);
    // Large text lifts the header band by one pixel.
    QCOMPARE(layout.HeaderRect(1, 1), (TimetableRect{layout.ColumnLeft(1), -1, layout.ColumnRight(1), 10}));
    QCOMPARE(layout.HeaderRect(1, 2), (TimetableRect{layout.ColumnLeft(1), -2, layout.ColumnRight(1), 9}));
    QCOMPARE(layout.BodyRect(1).bottom, layout.GridHeight() + 10);
}

void TimetableLayoutTest::blockRectangleFromTimes()
{
    TestDatabase db;
    db.AddLectureAt(Tuesday, Hours(8, 15), Hours(10));
    db.AddLectureAt(Monday, Hours(7), Hours(8)); // above the axis: placed by the same formula
    // Blocks come in the order the lectures were added, not by weekday, so index 0 is Tuesday.
    auto blocks = LaidOut(db, FixedLayout());
    // top = 900 * 260 / 36000 + 10 = 16; bottom = 7200 * 260 / 36000 + 11 = 63
    QCOMPARE(blocks[0].rect, (TimetableRect{60, 16, 101, 63}));
    // -3600 * 260 / 36000 = -26 truncated toward zero
    QCOMPARE(blocks[1].rect, (TimetableRect{13, -16, 54, 11}));

    TimetableLayout landscape = FixedLayout(LandscapeLeft);
    blocks = LaidOut(db, landscape);
    // 900 * 232 / 36000 = 5.8 -> 5; 7200 * 232 / 36000 = 46.4 -> 46
    QCOMPARE(blocks[0].rect, (TimetableRect{64, 15, 110, 57}));
}

void TimetableLayoutTest::outOfRangeInputsAreSafe()
{
    TimetableLayout layout(7, 3, {Hours(18), Hours(8)}); // unknown orientation and day count
    QCOMPARE(layout.orientation(), Portrait);
    QCOMPARE(layout.Days(), 5);
    // A reversed axis has a negative span: no labels, blocks still placed.
    QVERIFY(layout.HourLabels(false, 11).empty());
    TestDatabase db;
    db.AddLectureAt(-1, 0, 3600);
    db.AddLectureAt(9, 0, 3600);
    // With the grid height of 260 the product is about 5.2e11, beyond a 32-bit int. Only the left
    // edge is checked below; it stays at Monday's 13 because nothing shares the column.
    db.AddLectureAt(Monday, 0, 2000000000);
    auto blocks = LaidOut(db, layout);
    QCOMPARE(blocks[0].rect, TimetableRect{});
    QCOMPARE(blocks[1].rect, TimetableRect{});
    QCOMPARE(blocks[2].rect.left, 13);
}

void TimetableLayoutTest::overlapSplitsIntoThirds()
{
    TestDatabase db;
    for (int i = 0; i < 3; ++i)
        db.AddLecture(Monday, 9, 10);
    auto blocks = LaidOut(db, FixedLayout());
    // share = 41 / 3 in single precision
    QCOMPARE(blocks[0].rect.left, 13);
    // The cuts fall at 0, 13, 27 and 41 after truncation. Inner right edges get one more pixel, 13
    // + 13 + 1 = 27 and 13 + 27 + 1 = 41, while the last stops at 13 + 41 = 54.
    QCOMPARE(blocks[0].rect.right, 27);
    QCOMPARE(blocks[1].rect.left, 26);
    QCOMPARE(blocks[1].rect.right, 41);
    QCOMPARE(blocks[2].rect.left, 40);
    QCOMPARE(blocks[2].rect.right, 54);
    for (const auto &b : blocks) {
        QCOMPARE(b.rect.top, 36);
        QCOMPARE(b.rect.bottom, 63);
    }
}

void TimetableLayoutTest::overlapChainIsGreedy()
{
    TestDatabase db;
    db.AddLecture(Monday, 8, 10);
    db.AddLecture(Monday, 9, 11);
    db.AddLecture(Monday, 10, 12);
    auto blocks = LaidOut(db, FixedLayout());
    // The first keeps its left half; the third meets it in one row only and is
    // grouped with the second, which moves to the left half again.
    QCOMPARE(blocks[0].rect, (TimetableRect{13, 10, 34, 63}));
    // Block 0 ends at row 63 and block 2 starts at 62, which is one common row and no overlap.
    // Blocks 1 and 2 share 89 - 62 = 27 rows, so block 1 is split afresh without regard to block 0
    // and ends up on top of its columns.
    QCOMPARE(blocks[1].rect, (TimetableRect{13, 36, 34, 89}));
    QCOMPARE(blocks[2].rect, (TimetableRect{33, 62, 54, 115}));
}

void TimetableLayoutTest::touchingBlocksAreNotGrouped()
{
    TestDatabase db;
    db.AddLecture(Wednesday, 8, 9);
    db.AddLecture(Wednesday, 9, 10);
    db.AddLecture(Thursday, 8, 9); // another day never joins
    auto blocks = LaidOut(db, FixedLayout());
    QCOMPARE(blocks[0].rect, (TimetableRect{107, 10, 148, 37}));
    // Top 36 lies above the first block's bottom 37, yet both keep the full column width because a
    // single common row does not count.
    QCOMPARE(blocks[1].rect, (TimetableRect{107, 36, 148, 63}));
    QCOMPARE(blocks[2].rect, (TimetableRect{154, 10, 195, 37}));
}

void TimetableLayoutTest::weekendBlocksLeftOutOfFiveDays()
{
    TestDatabase db;
    db.AddLecture(Saturday, 6, 7);
    db.AddLecture(Friday, 9, 10);
    AppSettings s;
    s.Autoscale = true;
    auto blocks = BuildBlocks({&db}, false, 0);
    const TimeRange range = ComputeTimeRange(blocks, s);
    // The start at 6:00 comes from the Saturday lecture: the range takes in blocks whose day a
    // five-day layout does not show.
    QCOMPARE(range, (TimeRange{Hours(6), Hours(10)}));
    TimetableLayout(Portrait, 5, range).LayOutBlocks(blocks);
    QCOMPARE(blocks[0].rect, TimetableRect{});
    QVERIFY(blocks[1].rect.Width() > 0);
    // The same blocks are laid out a second time, so a layout has to replace earlier rectangles,
    // empty ones included. 178 is the left edge of the sixth of seven portrait columns.
    TimetableLayout(Portrait, 7, range).LayOutBlocks(blocks);
    QCOMPARE(blocks[0].rect.left, 178);
}

void TimetableLayoutTest::overlapSplitMatchesTheGreedyRule_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("spanMinutes"); // lectures start within this many minutes
    QTest::addColumn<int>("maxLength");   // and last up to this many
    QTest::addColumn<int>("days");
    QTest::newRow("a week") << 40 << 600 << 120 << 5;
    QTest::newRow("crowded day") << 300 << 600 << 180 << 5;
    // That is about 57 lectures per weekday in columns 30 or 34 pixels wide. Starts within one
    // hour and lengths up to ten hours make most of them overlap, so a share can drop below one
    // pixel.
    QTest::newRow("narrower than a pixel each") << 400 << 60 << 600 << 7;
    QTest::newRow("short and touching") << 500 << 600 << 15 << 7;
    // A lecture without length has a bottom one past its top. One row can never give the two
    // common rows a group needs, so it keeps the full width. Weekdays are drawn from all seven, so
    // some blocks have no column here.
    QTest::newRow("zero length and weekends") << 300 << 300 << 1 << 5;
}

// Random weeks, on fixed and automatic axes: every rectangle as the rule
// written out gives it.
void TimetableLayoutTest::overlapSplitMatchesTheGreedyRule()
{
    QFETCH(int, count);
    QFETCH(int, spanMinutes);
    QFETCH(int, maxLength);
    QFETCH(int, days);
    // The seed depends only on the row, for example 40 * 31 + 120 = 1360, so a failing round comes
    // back on the next run with the same standard library.
    std::mt19937 rng(static_cast<unsigned>(count * 31 + maxLength));
    for (int round = 0; round < 20; ++round) {
        TestDatabase db;
        for (int i = 0; i < count; ++i) {
            const int start = Hours(8) + 60 * std::uniform_int_distribution<int>(0, spanMinutes)(rng);
            const int length = 60 * std::uniform_int_distribution<int>(0, maxLength)(rng);
            // Start and length are drawn in statements of their own, which fixes the order of the
            // draws. The latest end these rows allow is 8:00 plus 600 plus 180 minutes, or 21:00;
            // the cap keeps a larger row within the day.
            db.AddLectureAt(std::uniform_int_distribution<int>(0, 6)(rng), start, std::min(start + length, 86399));
        }
        // Odd rounds use the fixed axis, past which late lectures may run. Even rounds stretch it
        // to an hour beyond the latest possible end.
        const TimeRange range = round % 2 ? TimeRange{Hours(8), Hours(18)} : TimeRange{Hours(8), Hours(8) + 60 * (spanMinutes + maxLength) + 3600};
        // Orientation cycles by three and the axis by two, so six rounds in a row cover all
        // pairings.
        const TimetableLayout layout(round % 3, days, range);
        auto blocks = BuildBlocks({&db}, false, 0);
        // Copied before either layout runs, so both start from the same unplaced blocks in the
        // same order.
        auto expected = blocks;
        layout.LayOutBlocks(blocks);
        GreedyReference(layout, expected);
        for (std::size_t i = 0; i < blocks.size(); ++i)
            QVERIFY2(blocks[i].rect == expected[i].rect, qPrintable(QStringLiteral("round %1, block %2").arg(round).arg(i)));
    }
}

void TimetableLayoutTest::layoutIsRebuiltOnlyOnChange()
{
    TestDatabase db;
    Course *course = db.AddCourse(QStringLiteral("Algebra"), QStringLiteral("Alg"));
    course->startDate = 1000;
    course->endDate = 2000;
    Lecture *a = db.AddLecture(Monday, 9, 11, QStringLiteral("Algebra"));
    db.AddLecture(Monday, 10, 12);
    AppSettings settings;
    TimetableBlockCache cache;
    // Update returns true when it laid the blocks out again. The first call has nothing to reuse;
    // the second differs only in the time, which places no block while the date filter is off.
    QVERIFY(cache.Update({&db}, settings, 500));
    QVERIFY(!cache.Update({&db}, settings, 600));
    // A copy, not a reference, so that later updates of the cache cannot change the value compared
    // below. The right edge short of the column shows that 9-11 and 10-12 were split.
    const TimetableRect split = cache.Blocks()[0].rect;
    QVERIFY(split.right < cache.Layout().ColumnRight(Monday));

    // Texts change without a new layout, and show at once.
    a->location = QStringLiteral("R1");
    course->abbreviation = QStringLiteral("A");
    QVERIFY(!cache.Update({&db}, settings, 600));
    QCOMPARE(cache.Blocks()[0].line1, QStringLiteral("A"));
    QCOMPARE(cache.Blocks()[0].line2, QStringLiteral("R1"));
    QCOMPARE(cache.Blocks()[0].rect, split);

    // Times, settings and lists that place blocks lay them out again.
    a->start = Hours(12);
    a->end = Hours(13);
    QVERIFY(cache.Update({&db}, settings, 600));
    QCOMPARE(cache.Blocks()[0].rect.right, cache.Layout().ColumnRight(Monday));
    settings.DayCount = 7;
    QVERIFY(cache.Update({&db}, settings, 600));
    QCOMPARE(cache.Layout().Days(), 7);
    // A lecture on another day leaves the existing rectangles as they are, but the list has grown
    // and the new block needs a place.
    db.AddLecture(Tuesday, 9, 10);
    QVERIFY(cache.Update({&db}, settings, 600));
    QCOMPARE(cache.Blocks().size(), 3u);

    // With only current courses, the term's start and end are changes too.
    settings.ShowOnlyCurrent = true;
    QVERIFY(cache.Update({&db}, settings, 600));
    // At 600 the course with dates 1000 to 2000 has not begun, so its lecture drops out. The two
    // lectures without a course stay.
    QCOMPARE(cache.Blocks().size(), 2u);
    // Passing time alone is no reason to rebuild; what counts is whether the set of shown lectures
    // changes. It does at 1000 and at 2001, since both ends of the term belong to it.
    QVERIFY(!cache.Update({&db}, settings, 999));
    QVERIFY(cache.Update({&db}, settings, 1000));
    QCOMPARE(cache.Blocks().size(), 3u);
    QVERIFY(!cache.Update({&db}, settings, 2000));
    QVERIFY(cache.Update({&db}, settings, 2001));
    QCOMPARE(cache.Blocks().size(), 2u);
    // Nothing differs from the previous call, so only the invalidation can make the next update
    // lay out again.
    cache.Invalidate();
    QVERIFY(cache.Update({&db}, settings, 2001));
}

void TimetableLayoutTest::timeRange_data()
{
    QTest::addColumn<bool>("autoscale");
    QTest::addColumn<QList<int>>("times"); // start, end pairs
    QTest::addColumn<int>("time1");
    QTest::addColumn<int>("time2");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // With no blocks the range would have no length. It is widened to one hour because the span is
    // the divisor when times are turned into rows.
    QTest::newRow("auto empty") << true << QList<int>{} << 8 << 18 << 0 << 3600;
    QTest::newRow("auto rounded") << true << QList<int>{Hours(8, 15), Hours(10), Hours(13), Hours(16, 30)}
                                  << 8 << 18 << Hours(8) << Hours(17);
    // A start of 0 is a real time and must not be taken for a missing one. The end 1:01 rounds up
    // to 2:00.
    QTest::newRow("auto midnight start") << true << QList<int>{0, Hours(1, 1)} << 8 << 18 << 0 << Hours(2);
    QTest::newRow("auto end on hour stays") << true << QList<int>{Hours(9, 59), Hours(11)} << 8 << 18
                                            << Hours(9) << Hours(11);
    QTest::newRow("auto one instant") << true << QList<int>{Hours(9), Hours(9)} << 8 << 18
                                      << Hours(9) << Hours(10);
    QTest::newRow("fixed") << false << QList<int>{Hours(6), Hours(7)} << 8 << 18 << Hours(8) << Hours(18);
    QTest::newRow("fixed equal") << false << QList<int>{} << 12 << 12 << Hours(12) << Hours(13);
    // Only equal hours are widened; a reversed pair passes through unchanged and leads to a
    // negative span.
    QTest::newRow("fixed reversed") << false << QList<int>{} << 18 << 8 << Hours(18) << Hours(8);
}

void TimetableLayoutTest::timeRange()
{
    QFETCH(bool, autoscale);
    QFETCH(QList<int>, times);
    QFETCH(int, time1);
    QFETCH(int, time2);
    QFETCH(int, start);
    QFETCH(int, end);
    TestDatabase db;
    // Reads the list in pairs. The bound i + 1 skips an unpaired last value, and an empty list
    // adds no lecture.
    for (qsizetype i = 0; i + 1 < times.size(); i += 2)
        db.AddLectureAt(Monday, times[i], times[i + 1]);
    AppSettings s;
    s.Autoscale = autoscale;
    s.Time1 = time1;
    s.Time2 = time2;
    QCOMPARE(ComputeTimeRange(BuildBlocks({&db}, false, 0), s), (TimeRange{start, end}));
}

void TimetableLayoutTest::hourLabels_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("twelve");
    QTest::addColumn<QString>("texts");
    QTest::newRow("one hour at midnight") << 0 << 1 << true << "00";
    QTest::newRow("24 hour") << 8 << 17 << false << "08 09 10 11 12 13 14 15 16";
    // The end hour gets no label, so 8 to 17 gives nine. In twelve-hour form 12 stays 12 and 13
    // becomes 01, while midnight in the row above stays 00.
    QTest::newRow("12 hour") << 8 << 17 << true << "08 09 10 11 12 01 02 03 04";
    QTest::newRow("late") << 22 << 24 << true << "10 11";
    QTest::newRow("reversed") << 18 << 8 << true << "";
}

void TimetableLayoutTest::hourLabels()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, twelve);
    QFETCH(QString, texts);
    TimetableLayout layout(Portrait, 5, {Hours(start), Hours(end)});
    // 11 is the height of a label's cell, which is why the first rectangle below runs from 10 to
    // 21.
    const auto labels = layout.HourLabels(twelve, 11);
    QStringList got;
    for (const auto &l : labels)
        got << l.text;
    QCOMPARE(got.join(u' '), texts);
    // A reversed axis yields no labels, and the first and last elements may not be read then.
    if (!labels.empty()) {
        QCOMPARE(labels[0].rect, (TimetableRect{0, 10, 13, 21}));
        const int span = Hours(end) - Hours(start);
        const int k = int(labels.size()) - 1;
        // The row comes from the whole offset, truncated once. For 8 to 17 the last label has k =
        // 8: 7488000 / 32400 gives 231, plus 10 is 241. Adding up truncated steps of 28 would
        // reach only 224 + 10.
        QCOMPARE(labels.back().y, int(qint64(k) * 3600 * 260 / span) + 10);
    }
}

void TimetableLayoutTest::toDeviceFromDevice_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QPoint>("timetable");
    QTest::addColumn<QPoint>("device");
    QTest::newRow("portrait") << int(Portrait) << QPoint(66, 29) << QPoint(66, 29);
    // In this orientation (x, y) goes to (y + 1, 266 - x), so (66, 29) gives (30, 200). The other
    // landscape uses (239 - y, x + 5), which can go negative, as -3 in its far corner shows.
    QTest::newRow("left tap example") << int(LandscapeLeft) << QPoint(66, 29) << QPoint(30, 200);
    QTest::newRow("left origin") << int(LandscapeLeft) << QPoint(0, 0) << QPoint(1, 266);
    QTest::newRow("left far corner") << int(LandscapeLeft) << QPoint(266, 242) << QPoint(243, 0);
    QTest::newRow("right origin") << int(LandscapeRight) << QPoint(0, 0) << QPoint(239, 5);
    QTest::newRow("right far corner") << int(LandscapeRight) << QPoint(266, 242) << QPoint(-3, 271);
    QTest::newRow("right inside") << int(LandscapeRight) << QPoint(100, 50) << QPoint(189, 105);
}

void TimetableLayoutTest::toDeviceFromDevice()
{
    QFETCH(int, orientation);
    QFETCH(QPoint, timetable);
    QFETCH(QPoint, device);
    TimetableLayout layout(orientation, 5);
    QCOMPARE(layout.ToDevice(timetable), device);
    QCOMPARE(layout.FromDevice(device), timetable);
    // Inverse over a spread of points, negative ones included.
    for (int x = -20; x <= 280; x += 37)
        for (int y = -15; y <= 280; y += 41) {
            // Both orders are checked, because the two mappings have to undo each other whichever
            // is applied first.
            QCOMPARE(layout.FromDevice(layout.ToDevice(QPoint(x, y))), QPoint(x, y));
            QCOMPARE(layout.ToDevice(layout.FromDevice(QPoint(x, y))), QPoint(x, y));
        }
}

void TimetableLayoutTest::deviceRectangleIsNormalised()
{
    TimetableLayout left(LandscapeLeft, 5);
    // Monday's body 12..58 x 10..242
    QCOMPARE(left.ToDevice(left.BodyRect(0)), (TimetableRect{11, 208, 243, 254}));
    TimetableLayout right(LandscapeRight, 5);
    QCOMPARE(right.ToDevice(right.BodyRect(0)), (TimetableRect{-3, 17, 229, 63}));
}

void TimetableLayoutTest::hitTestFirstMatchWins()
{
    TestDatabase db;
    Lecture *a = db.AddLecture(Monday, 8, 9);
    Lecture *b = db.AddLecture(Monday, 9, 10);
    Lecture *c = db.AddLecture(Tuesday, 9, 10);
    Lecture *d = db.AddLecture(Tuesday, 9, 10);
    auto blocks = LaidOut(db, FixedLayout());
    // The blocks span rows 10..37 and 36..63, so both contain row 36 and the one earlier in the
    // list is returned.
    QCOMPARE(HitTestBlock(blocks, {20, 36}), a); // shared border row
    QCOMPARE(HitTestBlock(blocks, {20, 35}), a);
    QCOMPARE(HitTestBlock(blocks, {20, 37}), b);
    QCOMPARE(HitTestBlock(blocks, {20, 62}), b);
    QCOMPARE(HitTestBlock(blocks, {20, 63}), nullptr); // bottom is exclusive
    // After a split into halves (60..81 and 80..101) the shared column is the left one's.
    QCOMPARE(blocks[2].rect.right, 81);
    QCOMPARE(blocks[3].rect.left, 80);
    QCOMPARE(HitTestBlock(blocks, {80, 40}), c);
    QCOMPARE(HitTestBlock(blocks, {81, 40}), d);
    QCOMPARE(HitTestBlock(blocks, {100, 40}), d);
    QCOMPARE(HitTestBlock(blocks, {101, 40}), nullptr); // right is exclusive
    QCOMPARE(HitTestBlock(blocks, {56, 40}), nullptr);  // gap between columns
    QCOMPARE(HitTestBlock(blocks, {5, 40}), nullptr);   // time column

    // Reversed list order: the other block of the shared row wins.
    std::reverse(db.lectures.begin(), db.lectures.end());
    blocks = LaidOut(db, FixedLayout());
    QCOMPARE(HitTestBlock(blocks, {20, 36}), b);
}

void TimetableLayoutTest::buildBlocksFiltersAndLabels()
{
    TestDatabase first;
    TestDatabase inactive;
    TestDatabase second;
    // Lectures of an inactive database are left out altogether, so four blocks come from five
    // lectures.
    inactive.active = false;
    Course *current = first.AddCourse(QStringLiteral("Algebra"), QStringLiteral("ALG"));
    current->startDate = 1000;
    current->endDate = 2000;
    Course *past = first.AddCourse(QStringLiteral("History"));
    past->startDate = 100;
    past->endDate = 999;
    Lecture *l1 = first.AddLecture(Monday, 8, 9, QStringLiteral("Algebra"), 10);
    l1->location = QStringLiteral("Room 1");
    l1->annotation = QStringLiteral("bring notes");
    Lecture *l2 = first.AddLecture(Monday, 9, 10, QStringLiteral("History"));
    Lecture *l3 = first.AddLecture(Monday, 9, 10, QStringLiteral("algebra")); // no course: case matters
    inactive.AddLecture(Monday, 8, 9);
    Lecture *l4 = second.AddLecture(Friday, 8, 9, QStringLiteral("Algebra")); // courses of other databases not searched

    auto blocks = BuildBlocks({&first, &inactive, &second}, false, 1500);
    QCOMPARE(blocks.size(), size_t(4));
    QCOMPARE(blocks[0].lecture, l1);
    QCOMPARE(blocks[0].line1, QStringLiteral("ALG"));
    QCOMPARE(blocks[0].line2, QStringLiteral("Room 1"));
    QCOMPARE(blocks[0].line3, QStringLiteral("bring notes"));
    // Colour 10 on the lecture gives the same palette entry as 2.
    QCOMPARE(blocks[0].colour, LecturePalette::Entry(2));
    QCOMPARE(blocks[1].line1, QStringLiteral("History")); // empty abbreviation
    QCOMPARE(blocks[2].line1, QStringLiteral("algebra"));
    QCOMPARE(blocks[3].lecture, l4);
    QCOMPARE(blocks[3].line1, QStringLiteral("Algebra"));

    blocks = BuildBlocks({&first, &inactive, &second}, true, 1500);
    QCOMPARE(blocks.size(), size_t(3));
    QCOMPARE(blocks[0].lecture, l1);
    // The course that ended at 999 takes its lecture out at 1500. Lectures that match no course
    // have no dates to fail and stay in.
    QCOMPARE(blocks[1].lecture, l3);
    QCOMPARE(blocks[2].lecture, l4);
    Q_UNUSED(l2);
    // The term's ends are inclusive.
    QCOMPARE(BuildBlocks({&first}, true, 2000).size(), size_t(2));
    // One second past the end the ALG lecture goes too, leaving only the one without a course.
    QCOMPARE(BuildBlocks({&first}, true, 2001).size(), size_t(1));
}

// No window system is needed, since nothing here paints. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TimetableLayoutTest)
#include "tst_timetablelayout.moc"
