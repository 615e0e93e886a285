/*
 * Builds a reproducible random schedule for the benchmarks. One generator, seeded by the caller,
 * feeds every draw, so adding, removing or moving a draw changes all values that follow it.
 * Courses are made first and their names collected; lectures and tasks then pick from those names,
 * so each refers to a course that exists. New items are appended, and whatever the database
 * already holds stays.
 */
#include "ScheduleGenerator.h"

#include <random>

namespace {

const char *const kSubjects[] = {"Linear Algebra", "Organic Chemistry", "Microeconomics", "Operating Systems",
                                 "Medieval History", "Signal Processing", "Thermodynamics", "Molecular Biology",
                                 "Constitutional Law", "Statistics", "Compiler Construction", "Art History",
                                 "Quantum Mechanics", "Cognitive Psychology", "Numerical Analysis",
                                 "Fluid Dynamics"};
const char *const kLevels[] = {"I", "II", "III", "for Engineers", "Seminar", "Lab"};
const char *const kBuildings[] = {"Main Building", "Science Hall", "Library", "Engineering Centre", "Annex B"};
const char *const kAnnotations[] = {"", "", "odd weeks", "even weeks", "tutorial", "exercise class", "lab"};
const int kHours[] = {9, 12, 14, 18, 23};
const char *const kTypes[] = {"Exam", "Project", "Lab", "Assignment"};
// Some notes hold & and angle brackets, so a saved file has characters that XML must escape.
const char *const kNotes[] = {"", "", "Bring the calculator and last week's exercise sheet.",
                              "Office hours Tue 14:00-15:00, room 3.12 & by appointment.",
                              "Reading: chapters 4-6 <before> the lecture.",
                              "Group work with Anna, Jonas and Mei; submit one report per group."};

// The array length N is deduced from the argument. Both bounds of the distribution are inclusive,
// hence N - 1; the result refers into the array itself.
template <class T, std::size_t N> const T &Pick(std::mt19937 &rng, const T (&values)[N])
{
    return values[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

// Both low and high can be drawn; low must not exceed high.
int Between(std::mt19937 &rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

} // namespace

void FillSchedule(ScheduleDatabase &db, int perKind, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<QString> names;
    for (int i = 0; i < perKind; ++i) {
        auto *c = new Course(&db);
        // The number in brackets rises every 16 courses: i = 15 gives 1, i = 16 gives 2. Names may
        // still repeat.
        c->name = QStringLiteral("%1 %2 (%3)").arg(Pick(rng, kSubjects), Pick(rng, kLevels)).arg(i / 16 + 1);
        // For i = 27 this gives B-127. Letter and number repeat together only after 11,700
        // courses.
        c->code = QStringLiteral("%1-%2").arg(QChar(u'A' + i % 26)).arg(100 + i % 900);
        c->url = QStringLiteral("https://courses.example.edu/%1/home.html").arg(c->code.toLower());
        c->abbreviation = QStringLiteral("%1%2").arg(QString::fromLatin1(Pick(rng, kSubjects)).left(3)).arg(i % 10);
        const int year = 2003 + i % 2;
        const bool winter = Between(rng, 0, 1) == 1;
        // A winter term runs from 1 October to 15 February of the next year, a summer term from 1
        // April to 31 July.
        c->startDate = MakeLocalDateTime(year, winter ? 10 : 4, 1, 0, 0, 0);
        c->endDate = MakeLocalDateTime(winter ? year + 1 : year, winter ? 2 : 7, winter ? 15 : 31, 0, 0, 0);
        c->notes = QString::fromLatin1(Pick(rng, kNotes));
        db.courses.push_back(c);
        names.push_back(c->name);
    }
    for (int i = 0; i < perKind; ++i) {
        auto *l = new Lecture(&db);
        l->course = names[static_cast<std::size_t>(Between(rng, 0, perKind - 1))];
        l->location = QStringLiteral("%1, room %2").arg(Pick(rng, kBuildings)).arg(Between(rng, 1, 40) * 10);
        l->annotation = QString::fromLatin1(Pick(rng, kAnnotations));
        l->weekday = Between(rng, 0, 4);
        // Seconds since midnight. The latest start is 17:15 (62100), so with 90 minutes added a
        // lecture ends by 18:45 (67500), within the same day.
        l->start = Between(rng, 8, 17) * 3600 + (Between(rng, 0, 1) ? 900 : 0);
        l->end = l->start + 5400;
        l->colorIndex = Between(rng, 0, 7);
        l->notes = QString::fromLatin1(Pick(rng, kNotes));
        db.lectures.push_back(l);
    }
    for (int i = 0; i < perKind; ++i) {
        auto *t = new Task(&db);
        t->course = names[static_cast<std::size_t>(Between(rng, 0, perKind - 1))];
        t->type = QString::fromLatin1(Pick(rng, kTypes));
        t->subject = QStringLiteral("%1 %2").arg(t->type).arg(Between(rng, 1, 12));
        t->completed = Between(rng, 0, 2) == 0;
        // Days stop at 28 so that the date exists in every month.
        t->dueDate = MakeLocalDateTime(2003 + Between(rng, 0, 1), Between(rng, 1, 12), Between(rng, 1, 28),
                                       Pick(rng, kHours), Between(rng, 0, 1) ? 59 : 0, 0);
        t->notes = QString::fromLatin1(Pick(rng, kNotes));
        db.tasks.push_back(t);
    }
}
