/*
 * Saves and renames a database through the subclass's WriteStore and turns a returned reason into
 * one message. Rename writes the new copy before it changes the key or drops the old copy, so a
 * failed write returns with both untouched.
 */
#include "storage/StoredDatabase.h"

#include "model/DatabaseHost.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <cstring>
#include <pugixml.hpp>

namespace {

void ReportFailedSave(const QString &name, const QString &reason)
{
    if (reason.isEmpty())
        return; // already shown where it happened
    ShowMessage(FormatString(IDS_ERR_SAVE_DATABASE, {LoadString(IDS_ERR_SAVE), name, reason}), MsgIcon::Stop);
}

} // namespace

HRESULT StoredDatabase::Save()
{
    QString error;
    const HRESULT hr = SaveQuietly(&error);
    if (Failed(hr))
        ReportFailedSave(GetDisplayName(), error);
    return hr;
}

HRESULT StoredDatabase::Rename(const QString &newKey)
{
    const QString oldKey = key;
    // Normalised before the comparison below, so another spelling of the same place does not count
    // as a new key.
    const QString target = NormalisedKey(newKey);
    QString error;
    const HRESULT hr = WriteStore(target, &error);
    if (Failed(hr)) {
        ReportFailedSave(GetDisplayName(), error);
        return hr;
    }
    key = target;
    // With equal keys the write replaced the old copy, and dropping it would delete the data just
    // saved.
    if (target != oldKey)
        DropOldCopy(oldKey);
    // The pointer is unchanged, but setting it again after the key lets the host take up the new
    // key.
    if (host && host->DefaultDatabase() == this)
        host->SetDefaultDatabase(this);
    return hr;
}

bool IsScheduleDocument(const pugi::xml_document &document)
{
    const pugi::xml_node root = document.document_element();
    return root && std::strcmp(root.name(), "schedule") == 0;
}
