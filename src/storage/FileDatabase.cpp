#include "storage/FileDatabase.h"

#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/DocumentsFolder.h"
#include "storage/xml/XmlDocumentIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <pugixml.hpp>

namespace {

qsizetype LastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(QDir::separator()));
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

HRESULT FileDatabase::Load()
{
    key = NormalisedPath(key);
    pugi::xml_document document;
    if (!LoadDocumentFile(key, document))
        return E_FAIL;
    const HRESULT hr = LoadDocument(document);
    if (Succeeded(hr))
        ownPath_ = key;
    return hr;
}

HRESULT FileDatabase::Save()
{
    if (key.isEmpty())
        return E_INVALIDARG;
    key = SavePath(key);
    if (!MayWrite(key))
        return E_FAIL;
    HRESULT hr = S_OK;
    const std::unique_ptr<pugi::xml_document> document = BuildDocument(&hr);
    if (!document)
        return Failed(hr) ? hr : E_FAIL;
    const QByteArray bytes = SerializeDocumentBytes(*document);
    if (bytes.isEmpty())
        return E_FAIL;
    if (key.startsWith(FolderPrefix()))
        EnsureDocumentsFolder();
    QSaveFile file(key);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return E_FAIL;
    ownPath_ = key;
    return S_OK;
}

HRESULT FileDatabase::DeleteStore()
{
    if (key.isEmpty() || !QFile::remove(key))
        return E_FAIL;
    ownPath_.clear();
    return S_OK;
}

HRESULT FileDatabase::Rename(const QString &newKey)
{
    const QString path = SavePath(newKey);
    if (!MayWrite(path))
        return E_FAIL; // another file lives there: renaming would overwrite it
    // A failed move is not fatal: the save below writes the file at the new
    // path and the old file stays.
    if (!key.isEmpty() && key != path && QFile::rename(key, path) && key == ownPath_)
        ownPath_ = path;
    return ScheduleDatabase::Rename(path);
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
