#include "storage/FileDatabase.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/ConflictCopy.h"
#include "storage/DocumentsFolder.h"
#include "storage/FileIO.h"
#include "storage/xml/ScheduleWriter.h"
#include "storage/xml/XmlDocumentIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

qsizetype LastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(QDir::separator()));
}

HRESULT FailHr(QString *error, const QString &why, HRESULT hr = E_FAIL)
{
    if (error)
        *error = why;
    return hr;
}

QString FolderPrefix()
{
    return DocumentsFolder() + QDir::separator();
}

} // namespace

QString FileDatabase::NormalisedPath(const QString &key)
{
    if (QDir::isAbsolutePath(key))
        return key;
    return FolderPrefix() + key;
}

QString FileDatabase::SavePath(const QString &key)
{
    QString path = NormalisedPath(key);
    if (path.indexOf(u'.', LastSeparator(path) + 1) < 0)
        path += QStringLiteral(".xml");
    return path;
}

bool FileDatabase::MayWrite(const QString &path) const
{
    return path == ownPath_ || !QFileInfo::exists(path);
}

HRESULT FileDatabase::LoadStore(QString *error)
{
    QByteArray bytes;
    return LoadStore(error, &bytes);
}

HRESULT FileDatabase::LoadStore(QString *error, QByteArray *buffer)
{
    key = NormalisedPath(key);
    QByteArray &bytes = *buffer;
    if (!ReadRegularFile(key, kMaxDocumentBytes, &bytes, error))
        return E_FAIL;
    if (bytes.isEmpty())
        return FailHr(error, LoadString(IDS_REASON_EMPTY_FILE));
    // Taken before the parse frees the bytes: also the closest to the read.
    const FileStamp stamp = StampOf(key, bytes);
    // Another program's XML is not a schedule: loading it as an empty one
    // would let the next save replace it.
    switch (LoadScheduleBytes(bytes, *this)) {
    case TextLoad::NotWellFormed: return FailHr(error, LoadString(IDS_REASON_NOT_WELL_FORMED));
    case TextLoad::NotSchedule: return FailHr(error, LoadString(IDS_REASON_NOT_SCHEDULE));
    case TextLoad::Loaded: break;
    }
    ownPath_ = key;
    seen_ = stamp;
    return S_OK;
}

HRESULT FileDatabase::WriteStore(const QString &storeKey, QString *error)
{
    if (storeKey.isEmpty())
        return FailHr(error, LoadString(IDS_REASON_NO_NAME), E_INVALIDARG);
    const QString path = SavePath(storeKey);
    if (!MayWrite(path))
        return FailHr(error, LoadString(IDS_REASON_FILE_EXISTS));
    if (path.startsWith(FolderPrefix()) && !EnsureDocumentsFolder())
        return FailHr(error, FormatString(IDS_REASON_NO_FOLDER, {qt_error_string(errno)}));
    QByteArray bytes;
    if (path == ownPath_ && (!divertedTo_.isEmpty() || (QFileInfo::exists(path) && !UnchangedOnDisk()))) {
        bytes = ScheduleWriter::FileBytes(*this);
        if (bytes.isEmpty())
            return FailHr(error, LoadString(IDS_UNABLE_TO_GENERATE_XML));
        return WriteBeside(path, bytes, error);
    }
    // Written out piece by piece while the rest is made; the file form always
    // holds at least its byte-order mark.
    if (!ReplaceFile(
            path, [&](const ByteSink &write) { return ScheduleWriter::FileBytes(*this, write, &bytes); }, error))
        return E_FAIL;
    renamedFrom_ = storeKey == key ? QString() : ownPath_;
    renamedSeen_ = seen_;
    if (path != ownPath_)
        divertedTo_.clear(); // the new file holds this database's own version
    ownPath_ = path;
    seen_ = StampOf(path, bytes);
    if (storeKey == key)
        key = path;
    return S_OK;
}

bool FileDatabase::UnchangedOnDisk()
{
    return StillSame(&seen_, ownPath_);
}

HRESULT FileDatabase::WriteBeside(const QString &path, const QByteArray &bytes, QString *error)
{
    // Saves after the first conflict replace the copy, as long as nobody
    // else has written that too.
    if (!divertedTo_.isEmpty() && StillSame(&divertedSeen_, divertedTo_)) {
        if (!ReplaceFile(divertedTo_, bytes, error))
            return E_FAIL;
        divertedSeen_ = StampOf(divertedTo_, bytes);
        return S_OK;
    }
    QString copy;
    if (!WriteConflictCopy(path, bytes, &copy, error))
        return E_FAIL;
    divertedTo_ = copy;
    divertedSeen_ = StampOf(copy, bytes);
    NoteConflictCopy(path, copy);
    ShowMessage(FormatString(IDS_CONFLICT_COPY_WRITTEN,
                             {QDir::toNativeSeparators(path), QDir::toNativeSeparators(copy)}),
                MsgIcon::Warning);
    return S_OK;
}

HRESULT FileDatabase::DeleteCopy(QString *error)
{
    if (key.isEmpty())
        return FailHr(error, LoadString(IDS_REASON_NO_NAME));
    // What another program wrote since was never seen here: not ours to drop.
    if (key == ownPath_ && QFileInfo::exists(key) && !UnchangedOnDisk())
        return FailHr(error, LoadString(IDS_REASON_CHANGED_ELSEWHERE));
    QFile file(key);
    if (!file.remove())
        return FailHr(error, file.errorString());
    ownPath_.clear();
    return S_OK;
}

void FileDatabase::DropOldCopy(const QString &)
{
    // The data is safe under the new name. Only the file this database read
    // or wrote goes; one that cannot be removed stays, as a failed move
    // would have left it.
    // One that another program has changed since stays too.
    if (!renamedFrom_.isEmpty() && renamedFrom_ != ownPath_ && StillSame(&renamedSeen_, renamedFrom_))
        QFile::remove(renamedFrom_);
    renamedFrom_.clear();
}

QString FileDatabase::GetStoreKindName() const
{
    return LoadString(IDS_STORE_FILE);
}

QString FileDatabase::GetDisplayName() const
{
    QString name = key;
    const QString prefix = FolderPrefix();
    if (name.startsWith(prefix))
        name.remove(0, prefix.size());
    if (name.endsWith(QStringLiteral(".xml")))
        name.chop(4);
    return name;
}
