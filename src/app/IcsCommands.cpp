/*
 * Moves calendar data between the schedule databases and a file the user picks. Export builds the
 * whole text in memory before it touches the file; import reads the whole file before it changes
 * the default database. A failed step shows its message and ends the command, except the save
 * after an import, which lets the refresh and summary go ahead. An empty path from the dialog ends
 * either command silently.
 */
#include "app/IcsCommands.h"

#include "app/FileDialogs.h"
#include "ical/IcsExport.h"
#include "ical/IcsImport.h"
#include "model/Clock.h"
#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"
#include "view/ScheduleView.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// More than any calendar of lectures; a bigger file is not read into memory.
constexpr qint64 kMaxImportBytes = qint64(64) << 20;

QString StartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool WriteWhole(const QString &path, const QByteArray &text, QString *error)
{
    // QSaveFile writes to a temporary file that commit() renames over the target, so a short write
    // or a full disk leaves an existing file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

bool ReadWhole(const QString &path, QByteArray *text, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    *text = file.read(kMaxImportBytes + 1);
    // One byte more than the limit was asked for: a file of exactly 67108864 bytes passes, and a
    // larger one is refused without reading the rest.
    if (text->size() > kMaxImportBytes) {
        *error = LoadString(IDS_ICS_TOO_LARGE);
        return false;
    }
    // read() hands back what it got before an error, so without this check a cut-off calendar
    // would pass as complete.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

void ExportToIcalendar(QWidget *parent, const DatabaseCatalogue &catalogue)
{
    const QString path = AskSaveFileName(parent, LoadString(IDS_ICS_EXPORT_CAPTION),
                                         QDir(StartFolder()).filePath(LoadString(IDS_ICS_DEFAULT_FILE)),
                                         LoadString(IDS_ICS_FILE_FILTER));
    if (path.isEmpty())
        return;
    // Null entries and inactive databases are left out, so the exporter gets an empty list when
    // none is active.
    std::vector<ScheduleDatabase *> inUse;
    for (ScheduleDatabase *db : catalogue.Databases())
        if (db && db->active)
            inUse.push_back(db);
    IcsExportResult result;
    QString error;
    if (!ExportIcs(inUse, Clock::Now(), &result, &error)) {
        ShowMessage(FailureText(IDS_ERR_ICS_EXPORT, QString(), error), MsgIcon::Stop);
        return;
    }
    if (!WriteWhole(path, result.text, &error)) {
        ShowMessage(FailureText(IDS_ERR_ICS_WRITE, path, error), MsgIcon::Stop);
        return;
    }
    ShowMessage(ExportSummary(result), MsgIcon::Information);
}

void ImportIcalendar(QWidget *parent, DatabaseCatalogue &catalogue, ScheduleView *view)
{
    ScheduleDatabase *target = catalogue.DefaultDatabase();
    // Checked before the dialog, so that nobody picks a file that has nowhere to go.
    if (!target) {
        ShowMessage(IDS_ERR_ICS_NO_DEFAULT, MsgIcon::Warning);
        return;
    }
    const QString path = AskOpenFileName(parent, LoadString(IDS_ICS_IMPORT_CAPTION), StartFolder(),
                                         LoadString(IDS_ICS_FILE_FILTER));
    if (path.isEmpty())
        return;
    QByteArray text;
    QString error;
    if (!ReadWhole(path, &text, &error)) {
        ShowMessage(FailureText(IDS_ERR_ICS_READ, path, error), MsgIcon::Stop);
        return;
    }
    IcsImportReport report;
    if (!ImportIcs(text, *target, &report, &error)) {
        ShowMessage(FormatString(IDS_ERR_ICS_NOT_ICALENDAR, {QDir::toNativeSeparators(path)}), MsgIcon::Warning);
        return;
    }
    // A failed save has told the user already; the items stay shown.
    target->Save();
    if (view)
        view->RefreshView();
    ShowMessage(ImportSummary(report), MsgIcon::Information);
}
