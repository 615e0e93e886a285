#pragma once
#include <QString>
#include <QStringList>

class DatabaseCatalogue;
class ScheduleApp;

// Files handed to Quillow from outside (its command line, a file manager, a
// second start): a schedule file is copied into the documents folder and
// joins the catalogue in use; a calendar file is imported.
class FileOpener {
public:
    enum class Result {
        Opened,   // in the catalogue (copied, or already there)
        Declined, // the user kept the file of that name in the documents folder
        Refused,  // not something Quillow opens; the user was told why
        Failed,   // could not be stored; the user was told why
    };

    explicit FileOpener(DatabaseCatalogue &catalogue) : catalogue_(catalogue) {}

    // By the file's suffix: .ics (or .ical) is a calendar, anything else a schedule.
    Result Open(const QString &path);
    Result OpenSchedule(const QString &path);
    Result OpenCalendar(const QString &path);

    static bool IsCalendarFile(const QString &path);
    // The name the file is given in the documents folder: its own last path
    // element, with ".xml", and with nothing that could place it elsewhere,
    // hide it or break the list of databases in use (separators, commas,
    // control characters, leading dots), shortened to what file systems take.
    static QString DocumentFileName(const QString &path);

private:
    QString FreeName(const QString &fileName) const;
    bool PutInPlace(const QByteArray &bytes, const QString &target, bool replace, QString *error) const;
    Result JoinCatalogue(const QString &target);

    DatabaseCatalogue &catalogue_;
};

// Opens each path (absolute, or relative to this process's current folder;
// "file:" URLs are taken too) in turn, asking and telling through message
// boxes. Does nothing before the catalogue exists.
void OpenFilesFromCommandLine(ScheduleApp &app, const QStringList &paths);
