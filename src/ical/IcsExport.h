#pragma once
#include "model/DateTime.h"

#include <QByteArray>
#include <QString>
#include <vector>

class ScheduleDatabase;

// What an export wrote.
struct IcsExportResult {
    QByteArray text;          // the iCalendar document, UTF-8
    int lectures = 0;
    int tasks = 0;
    int courses = 0;
    int lecturesWithoutTerm = 0; // course not found: the next 16 weeks were used
    QString timeZone;            // the TZID of the times, or "UTC"
};

// Every lecture as a weekly recurring event in the user's time zone, every
// task as a to-do, every course as a journal entry and the category of its
// lectures and tasks. The same item gets the same UID in every export.
bool ExportIcs(const std::vector<ScheduleDatabase *> &databases, DateTime now, IcsExportResult *result,
               QString *error);

// One line for the user: what was exported, and the term used for lectures
// whose course was not found.
QString ExportSummary(const IcsExportResult &result);

inline constexpr int kDefaultTermWeeks = 16;
