#include "cli/CliCommandsImpl.h"

#include "cli/CliCommand.h"
#include "cli/CliSchedule.h"
#include "ical/IcsExport.h"
#include "ical/IcsImport.h"
#include "model/Clock.h"
#include "model/ScheduleDatabase.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/FileDatabase.h"

#include <QFile>
#include <QSaveFile>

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
    if (!schedule.Open(false, &error) || !schedule.Select(a.Values(QStringLiteral("db")), &dbs, &error) ||
        !ExportIcs(dbs, Clock::Now(), &result, &error)) {
        err << "quillow-cli export: " << error << "\n";
        return 1;
    }
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(result.text) != result.text.size() || !f.flush() || !f.commit()) {
        err << "quillow-cli export: " << file << ": " << f.errorString() << "\n";
        return 1;
    }
    out << ExportSummary(result) << "\n";
    return 0;
}

int RunImport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const CliArgs a(args, {});
    const QString source = a.Positional().value(0);
    if (!a.Error().isEmpty() || source.isEmpty()) {
        err << "quillow-cli import: say which .ics file to import\n";
        return 2;
    }
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly)) {
        err << "quillow-cli import: " << source << ": " << f.errorString() << "\n";
        return 1;
    }
    const QByteArray text = f.read(64 << 20);
    CliSchedule schedule;
    QString error;
    if (!schedule.Open(true, &error)) {
        err << "quillow-cli import: " << error << "\n";
        return 1;
    }
    const QString name = a.Value(QStringLiteral("db"));
    ScheduleDatabase *db = name.isEmpty() ? schedule.Catalogue().DefaultDatabase() : schedule.Catalogue().FindDatabase(name);
    std::unique_ptr<FileDatabase> created;
    if (!db) {
        if (name.isEmpty() || DatabaseCatalogue::HasInvalidNameCharacters(name) ||
            schedule.Catalogue().NameInUse(name, true)) {
            err << "quillow-cli import: cannot make a database named \"" << name << "\"\n";
            return 1;
        }
        created = std::make_unique<FileDatabase>(name); // a new file in the documents folder
        db = created.get();
    }
    IcsImportReport report;
    if (!ImportIcs(text, *db, &report, &error)) {
        err << "quillow-cli import: " << error << "\n";
        return 1;
    }
    if (const int rc = SaveOrReport(*db, "import", err))
        return rc;
    out << ImportSummary(report) << "\n";
    return 0;
}
