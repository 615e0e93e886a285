/*
 * Moves whole calendars between the databases and iCalendar text, and holds the save helper that
 * the editing commands share. Export selects databases, turns them into text and writes that to a
 * file. Import reads its source into memory, finds or makes the target database, fills it and
 * saves it. Problems go to the error stream, with 2 for wrong usage and 1 for a failure.
 */
#include "cli/CliCommandsImpl.h"

#include "cli/CliCommand.h"
#include "cli/CliSchedule.h"
#include "ical/IcsExport.h"
#include "ical/IcsImport.h"
#include "model/Clock.h"
#include "model/ScheduleDatabase.h"
#include "platform/net/UrlReader.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/FileDatabase.h"

#include <QFile>
#include <QUrl>
#include <QSaveFile>

// Turns the result of a save into an exit code: 0, or 1 after a message that starts with the given
// command name.
int SaveOrReport(ScheduleDatabase &db, const char *command, QTextStream &err)
{
    if (Succeeded(db.Save()))
        return 0;
    err << "quillow-cli " << command << ": the database \"" << db.GetDisplayName() << "\" could not be saved\n";
    return 1;
}

int RunExport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const CliArgs a(args, {});
    const QString file = a.Value(QStringLiteral("ics"));
    if (!a.Error().isEmpty() || file.isEmpty()) {
        err << "quillow-cli export: --ics FILE is needed\n";
        return 2;
    }
    CliSchedule schedule;
    QString error;
    std::vector<ScheduleDatabase *> dbs;
    IcsExportResult result;
    // The steps run from left to right and stop at the first that fails, so the error text printed
    // is that step's.
    if (!schedule.Open(false, &error) || !schedule.Select(a.Values(QStringLiteral("db")), &dbs, &error) ||
        !ExportIcs(dbs, Clock::Now(), &result, &error)) {
        err << "quillow-cli export: " << error << "\n";
        return 1;
    }
    // QSaveFile writes to a temporary file and renames it in commit(), so a failed export leaves
    // an existing file of that name as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(result.text) != result.text.size() || !f.flush() || !f.commit()) {
        err << "quillow-cli export: " << file << ": " << f.errorString() << "\n";
        return 1;
    }
    out << ExportSummary(result) << "\n";
    return 0;
}

namespace {

// In bytes: 64 * 1048576 = 67108864.
constexpr qint64 kMaxCalendar = 64 << 20;

// A file, or an http, https or ftp address fetched the way downloads are.
bool ReadSource(const QString &source, QByteArray *text, QString *error)
{
    const QUrl url(source);
    const QString scheme = url.scheme().toLower();
    // Whatever has another scheme or none is treated as a file path further down.
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https") || scheme == QStringLiteral("ftp")) {
        UrlReader reader;
        if (!reader.Open(source)) {
            *error = reader.ServerRefused() ? reader.LastResponseText() : reader.ErrorText();
            return false;
        }
        char buffer[UrlReader::kMaxRead];
        for (;;) {
            const qint64 n = reader.Read(buffer, sizeof buffer);
            if (n < 0) {
                *error = reader.ErrorText();
                return false;
            }
            if (n == 0)
                return true;
            text->append(buffer, n);
            // Tested after each piece, so the text outgrows the limit by less than one buffer
            // before the download is given up.
            if (text->size() > kMaxCalendar) {
                *error = QStringLiteral("larger than 64 MiB");
                return false;
            }
        }
    }
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    *text = f.read(kMaxCalendar + 1);
    // The read asks for one byte more than the limit: a file of exactly 64 MiB passes, while a
    // larger one is noticed without loading the rest.
    if (text->size() > kMaxCalendar) {
        *error = QStringLiteral("larger than 64 MiB");
        return false;
    }
    return true;
}

} // namespace

int RunImport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const CliArgs a(args, {});
    const QString source = a.Positional().value(0);
    QString error;
    if (!a.Error().isEmpty() || source.isEmpty()) {
        err << "quillow-cli import: say which .ics file to import\n";
        return 2;
    }
    QByteArray text;
    // Read before the store is opened, so an unreachable address or a missing file ends the
    // command with the schedule untouched.
    if (!ReadSource(source, &text, &error)) {
        err << "quillow-cli import: " << source << ": " << error << "\n";
        return 1;
    }
    CliSchedule schedule;
    if (!schedule.Open(true, &error)) {
        err << "quillow-cli import: " << error << "\n";
        return 1;
    }
    const QString name = a.Value(QStringLiteral("db"));
    ScheduleDatabase *db = name.isEmpty() ? schedule.Catalogue().DefaultDatabase() : schedule.Catalogue().FindDatabase(name);
    // Owns a newly made database until the function ends; db is just a pointer to it, or to one
    // from the catalogue.
    std::unique_ptr<FileDatabase> created;
    if (!db) {
        // An empty name gets here when there is no default database, and then there is nothing to
        // call a new one.
        if (name.isEmpty() || DatabaseCatalogue::HasInvalidNameCharacters(name) ||
            schedule.Catalogue().NameInUse(name, true)) {
            err << "quillow-cli import: cannot make a database named \"" << name << "\"\n";
            return 1;
        }
        created = std::make_unique<FileDatabase>(name); // a new file in the documents folder
        db = created.get();
    }
    IcsImportReport report;
    // On failure the command returns before SaveOrReport, so a partial import is not saved from
    // here.
    if (!ImportIcs(text, *db, &report, &error)) {
        err << "quillow-cli import: " << error << "\n";
        return 1;
    }
    if (const int rc = SaveOrReport(*db, "import", err))
        return rc;
    out << ImportSummary(report) << "\n";
    return 0;
}
