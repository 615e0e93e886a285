#pragma once
#include <QByteArray>
#include <QString>

class ScheduleDatabase;

// What an import took and what it could not represent.
struct IcsImportReport {
    int lectures = 0;
    int courses = 0;
    int tasks = 0;
    int unsupportedRules = 0;   // events with a rule other than every week (skipped)
    int droppedExceptions = 0;  // EXDATE, RDATE and changed occurrences not kept
    int otherEvents = 0;        // single events that are not exams (skipped)
};

// Appends the calendar's items to target: weekly events as lectures (one per
// weekday), a course for every new course name, to-dos and single exam
// events as tasks. The caller saves target. False, with the reason, when the
// text is not an iCalendar document.
bool ImportIcs(const QByteArray &text, ScheduleDatabase &target, IcsImportReport *report, QString *error);

QString ImportSummary(const IcsImportReport &report);
