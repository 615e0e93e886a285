#include "storage/DeviceDatabase.h"

#include "platform/MessageBox.h"
#include "platform/ObjectStore.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/xml/XmlDocumentIO.h"

#include <pugixml.hpp>

namespace {

bool IsDatabaseRecord(const ObjectStore::Properties &p)
{
    return p.size() == 3 && p[0].id == DeviceDatabase::kZeroProperty && p[1].id == DeviceDatabase::kNameProperty
           && p[2].id == DeviceDatabase::kTextProperty;
}

} // namespace

HRESULT DeviceDatabase::Load()
{
    if (!store_)
        return E_FAIL;
    const bool fixedRecord = recordId != 0;
    if (fixedRecord && !store_->SeekTo(recordId))
        return E_FAIL;
    for (;;) {
        quint32 id = 0;
        ObjectStore::Properties properties;
        if (!store_->ReadNext(&id, &properties))
            return E_FAIL;
        recordId = id;
        if (IsDatabaseRecord(properties)) {
            key = properties[1].value.toString();
            const QString text = properties[2].value.toString();
            pugi::xml_document document;
            if (!text.isEmpty() && !ParseDocumentText(text, document))
                return E_FAIL;
            return LoadDocument(document);
        }
        if (fixedRecord)
            return E_FAIL;
    }
}

HRESULT DeviceDatabase::Save()
{
    if (!store_)
        return E_FAIL;
    // The document is made before anything is written, so that a new
    // database gets its record complete in one transaction or not at all.
    HRESULT hr = S_OK;
    const std::unique_ptr<pugi::xml_document> document = BuildDocument(&hr);
    if (!document)
        return Failed(hr) ? hr : E_FAIL;
    bool ok = false;
    const QString text = SerializeDocumentText(*document, &ok);
    if (!ok) {
        ShowMessage(IDS_UNABLE_TO_GENERATE_XML, MsgIcon::None);
        return E_FAIL;
    }
    const ObjectStore::Properties properties = {
        {kZeroProperty, 0}, {kNameProperty, key}, {kTextProperty, text}};
    const quint32 id = store_->Write(recordId, properties);
    if (id == 0)
        return E_FAIL;
    recordId = id;
    return S_OK;
}

HRESULT DeviceDatabase::DeleteStore()
{
    if (!store_ || recordId == 0 || !store_->Delete(recordId))
        return E_FAIL;
    recordId = 0;
    return S_OK;
}

QString DeviceDatabase::GetStoreKindName() const
{
    return LoadString(IDS_STORE_DEVICE);
}
