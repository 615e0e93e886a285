/*
 * Loads, saves and deletes a schedule database kept as a single record of the object store.
 * Reading goes from the store's current position through a check of the record's shape to the
 * parser, and writing turns the whole database into text for one record. recordId links the object
 * to its record: 0 means none yet, and loading, writing and deleting keep it up to date. The store
 * and its read position are shared with whoever else holds the store.
 */
#include "storage/DeviceDatabase.h"

#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/RecordGuard.h"
#include "storage/xml/ScheduleWriter.h"
#include "storage/xml/XmlDocumentIO.h"

#include <pugixml.hpp>

namespace {

// Must pass before LoadRecord, which indexes the properties without checking their number. The ids
// carry the type as well, so a name that is not a string (131103 = 2 * 65536 + 31) is refused too.
bool IsDatabaseRecord(const ObjectStore::Properties &p)
{
    return p.size() == 3 && p[0].id == DeviceDatabase::kZeroProperty && p[1].id == DeviceDatabase::kNameProperty
           && p[2].id == DeviceDatabase::kTextProperty;
}

bool Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

HRESULT FailHr(QString *error, const QString &why)
{
    Fail(error, why);
    return E_FAIL;
}

} // namespace

bool DeviceDatabase::LoadRecord(const ObjectStore::Properties &properties, QString *error)
{
    // Set before anything can fail, so that a broken record can still be reported by its key.
    key = properties[1].value.toString();
    NoteRecordRead(store_, recordId, properties);
    const QString text = properties[2].value.toString();
    pugi::xml_document document;
    // An empty text is a record just created: a database with no items.
    if (!text.isEmpty()) {
        if (!ParseDocumentText(text, document))
            return Fail(error, LoadString(IDS_REASON_NOT_WELL_FORMED));
        if (!IsScheduleDocument(document))
            return Fail(error, LoadString(IDS_REASON_NOT_SCHEDULE));
    }
    return Succeeded(LoadDocument(document));
}

DeviceDatabase::Next DeviceDatabase::LoadNext(QString *error)
{
    // Cleared first, so that a reason found at End means a failed read and not simply the last
    // record.
    if (error)
        error->clear();
    if (!store_) {
        Fail(error, LoadString(IDS_REASON_NO_STORE));
        return Next::End;
    }
    for (;;) {
        RecordId id = 0;
        ObjectStore::Properties properties;
        if (!store_->ReadNext(&id, &properties, error))
            return Next::End;
        if (!IsDatabaseRecord(properties))
            continue; // not a database: not ours to list
        // Kept even when the load fails, since Broken promises a recordId.
        recordId = id;
        return LoadRecord(properties, error) ? Next::Loaded : Next::Broken;
    }
}

HRESULT DeviceDatabase::LoadStore(QString *error)
{
    if (!store_)
        return FailHr(error, LoadString(IDS_REASON_NO_STORE));
    if (recordId == 0)
        return LoadNext(error) == Next::Loaded ? S_OK : E_FAIL;
    // This moves the shared store's position, so it must not come between the LoadNext steps of an
    // enumeration.
    if (!store_->SeekTo(recordId, error))
        return E_FAIL;
    RecordId id = 0;
    ObjectStore::Properties properties;
    if (!store_->ReadNext(&id, &properties, error))
        return E_FAIL;
    if (!IsDatabaseRecord(properties))
        return FailHr(error, LoadString(IDS_REASON_NO_RECORD));
    return LoadRecord(properties, error) ? S_OK : E_FAIL;
}

HRESULT DeviceDatabase::WriteStore(const QString &storeKey, QString *error)
{
    if (!store_)
        return FailHr(error, LoadString(IDS_REASON_NO_STORE));
    // The text is made before anything is written, so that a new database
    // gets its record complete in one transaction or not at all.
    const QString text = ScheduleWriter::Text(*this);
    // Ids and order must match IsDatabaseRecord, or the record would be passed over at the next
    // load.
    const ObjectStore::Properties properties = {
        {kZeroProperty, 0}, {kNameProperty, storeKey}, {kTextProperty, text}};
    const RecordId id = WriteRecordChecked(store_, recordId, properties, error);
    // An id of 0 means failure; recordId then keeps its old value.
    if (id == 0)
        return E_FAIL;
    recordId = id;
    return S_OK;
}

HRESULT DeviceDatabase::DeleteCopy(QString *error)
{
    if (!store_)
        return FailHr(error, LoadString(IDS_REASON_NO_STORE));
    if (recordId == 0)
        return FailHr(error, LoadString(IDS_REASON_NO_RECORD));
    if (!store_->Delete(recordId, error))
        return E_FAIL;
    // With the id cleared, a second DeleteCopy stops at the check above.
    recordId = 0;
    return S_OK;
}

QString DeviceDatabase::GetStoreKindName() const
{
    return LoadString(IDS_STORE_DEVICE);
}

QString DeviceDatabase::StoreLocation() const
{
    return store_ ? store_->Path() : QString();
}
