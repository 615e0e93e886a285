#include "app/OpenFiles.h"

#include "app/ScheduleApp.h"
#include "ical/IcsImport.h"
#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/DocumentsFolder.h"
#include "storage/FileDatabase.h"
#include "storage/FileIO.h"
#include "storage/StoredDatabase.h"
#include "storage/xml/XmlDocumentIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include <pugixml.hpp>


namespace {

// NAME_MAX of the usual Linux file systems, in bytes of the encoded name.
constexpr qsizetype kMaxNameBytes = 255;
const QString kSuffix = QStringLiteral(".xml");

bool IsUnsafe(QChar c)
{
    // Separators, and the characters that split the list of databases in use.
    static const QString unsafe = QStringLiteral("/\\,;:");
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || unsafe.contains(c);
}

// Why the bytes are no schedule document, or empty when they are one.
QString WhyNotSchedule(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return LoadString(IDS_REASON_EMPTY_FILE);
    pugi::xml_document document;
    if (!ParseDocumentBytes(bytes, document))
        return LoadString(IDS_REASON_NOT_WELL_FORMED);
    if (!IsScheduleDocument(document))
        return LoadString(IDS_REASON_NOT_SCHEDULE);
    return {};
}

QString LocalPath(const QString &argument)
{
    if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return QUrl(argument).toLocalFile();
    return QFileInfo(argument).absoluteFilePath();
}

bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

} // namespace

bool FileOpener::IsCalendarFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"ics" || suffix == u"ical";
}

QString FileOpener::DocumentFileName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = path.mid(cut + 1);
    if (name.endsWith(kSuffix, Qt::CaseInsensitive))
        name.chop(kSuffix.size());
    for (QChar &c : name)
        if (IsUnsafe(c))
            c = u'_';
    name = name.trimmed();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    name = name.trimmed();
    if (name.isEmpty()) {
        name = LoadString(IDS_DL_UNTITLED_FILE);
        name.chop(kSuffix.size());
    }
    // Shortened by whole characters, never inside a surrogate pair.
    while (QFile::encodeName(name + kSuffix).size() > kMaxNameBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name + kSuffix;
}

FileOpener::Result FileOpener::Open(const QString &path)
{
    return IsCalendarFile(path) ? OpenCalendar(path) : OpenSchedule(path);
}

FileOpener::Result FileOpener::OpenSchedule(const QString &path)
{
    QByteArray bytes;
    QString why;
    if (!ReadRegularFile(path, kMaxDocumentBytes, &bytes, &why) || !(why = WhyNotSchedule(bytes)).isEmpty()) {
        ShowMessage(FailureText(IDS_ERR_OPEN_NOT_SCHEDULE, path, why), MsgIcon::Stop);
        return Result::Refused;
    }
    if (!EnsureDocumentsFolder()) {
        ShowMessage(FailureText(IDS_ERR_OPEN_COPY, DocumentsFolder(), qt_error_string(errno)), MsgIcon::Stop);
        return Result::Failed;
    }
    const QString name = FreeName(DocumentFileName(path));
    const QString target = DocumentsFolder() + QDir::separator() + name;
    if (SameFile(path, target))
        return JoinCatalogue(target); // opened from the documents folder itself
    const QFileInfo existing(target);
    const bool replace = existing.exists() || existing.isSymLink();
    if (replace
        && ShowMessage(FormatString(IDS_ASK_REPLACE_OPENED, {name}), MsgIcon::Warning, MsgButtons::YesNoDefaultNo)
            != MsgAnswer::Yes)
        return Result::Declined;
    if (!PutInPlace(bytes, target, replace, &why)) {
        ShowMessage(FailureText(IDS_ERR_OPEN_COPY, target, why), MsgIcon::Stop);
        return Result::Failed;
    }
    return JoinCatalogue(target);
}

// A database of another store may go by the name already; the copy then takes
// the first "name (n)" that none does, so that every name stays one database.
QString FileOpener::FreeName(const QString &fileName) const
{
    const QString stem = fileName.chopped(kSuffix.size());
    const auto taken = [this](const QString &candidate) {
        const ScheduleDatabase *db = catalogue_.FindDatabase(candidate);
        return db && !dynamic_cast<const FileDatabase *>(db);
    };
    if (!taken(stem))
        return fileName;
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(stem).arg(n);
        if (!taken(candidate))
            return DocumentFileName(candidate + kSuffix);
    }
}

// Written beside the target under a name the catalogue never lists, then
// renamed over it: the file of that name is replaced whole or not at all, and
// a symbolic link there is replaced itself, never followed out of the folder.
bool FileOpener::PutInPlace(const QByteArray &bytes, const QString &target, bool replace, QString *error) const
{
    QTemporaryFile temp(DocumentsFolder() + QDir::separator() + QStringLiteral(".open-XXXXXX.part"));
    if (!temp.open()) {
        *error = temp.errorString();
        return false;
    }
    if (!WriteAll(temp, bytes, error))
        return false;
    if (::fsync(temp.handle()) != 0) {
        *error = qt_error_string(errno);
        return false;
    }
    temp.close();
    if (replace) {
        if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
            *error = qt_error_string(errno);
            return false;
        }
    } else if (!temp.rename(target)) { // never over a file that appeared meanwhile
        *error = temp.errorString();
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

FileOpener::Result FileOpener::JoinCatalogue(const QString &target)
{
    catalogue_.BuildCatalogue();
    for (ScheduleDatabase *db : catalogue_.Databases()) {
        if (SameFile(db->key, target)) {
            catalogue_.SetDatabaseActive(db, true);
            return Result::Opened;
        }
    }
    ShowMessage(FailureText(IDS_ERR_OPEN_NOT_SCHEDULE, target, QString()), MsgIcon::Stop);
    return Result::Failed;
}

// The calendar import: its items go into the default database.
FileOpener::Result FileOpener::OpenCalendar(const QString &path)
{
    QByteArray text;
    QString why;
    if (!ReadRegularFile(path, kMaxDocumentBytes, &text, &why)) {
        ShowMessage(FailureText(IDS_ERR_OPEN_CALENDAR, path, why), MsgIcon::Stop);
        return Result::Refused;
    }
    ScheduleDatabase *target = catalogue_.DefaultDatabase();
    IcsImportReport report;
    if (!target || !ImportIcs(text, *target, &report, &why)) {
        ShowMessage(FailureText(IDS_ERR_OPEN_CALENDAR, path, why), MsgIcon::Stop);
        return Result::Refused;
    }
    if (Failed(target->Save()))
        return Result::Failed; // the database has told why
    catalogue_.SetDatabaseActive(target, true);
    ShowMessage(ImportSummary(report), MsgIcon::Information);
    return Result::Opened;
}

void OpenFilesFromCommandLine(ScheduleApp &app, const QStringList &paths)
{
    DatabaseCatalogue *catalogue = app.Catalogue();
    if (!catalogue)
        return;
    FileOpener opener(*catalogue);
    for (const QString &path : paths)
        if (!path.isEmpty())
            opener.Open(LocalPath(path));
}
