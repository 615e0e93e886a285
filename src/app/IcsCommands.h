#pragma once

class DatabaseCatalogue;
class ScheduleView;
class QWidget;

// "Export to iCalendar...": every lecture, task and course of the databases
// in use, written to a file the user picks (replaced whole, or not at all).
void ExportToIcalendar(QWidget *parent, const DatabaseCatalogue &catalogue);

// "Import iCalendar...": the items of a file the user picks, added to the
// default database, which is then saved and shown. A file that is not
// iCalendar changes nothing.
void ImportIcalendar(QWidget *parent, DatabaseCatalogue &catalogue, ScheduleView *view);
