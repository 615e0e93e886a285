/*
 * Loads a database by parsing the XML text in xmlText, and saves it by serializing a newly built
 * document back into that string.
 */
#include "storage/MemoryDatabase.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/xml/XmlDocumentIO.h"

#include <pugixml.hpp>

HRESULT MemoryDatabase::Load()
{
    pugi::xml_document document;
    // Empty text is not an error: an empty document is loaded.
    if (!xmlText.isEmpty() && !ParseDocumentText(xmlText, document))
        return E_FAIL;
    return LoadDocument(document);
}

HRESULT MemoryDatabase::Save()
{
    HRESULT hr = S_OK;
    const std::unique_ptr<pugi::xml_document> document = BuildDocument(&hr);
    if (!document)
        return Failed(hr) ? hr : E_FAIL;
    bool ok = false;
    // Held in a local first, so a failed save leaves xmlText as it was.
    QString text = SerializeDocumentText(*document, &ok);
    if (!ok) {
        ShowMessage(IDS_UNABLE_TO_GENERATE_XML, MsgIcon::None);
        return E_FAIL;
    }
    xmlText = std::move(text);
    return S_OK;
}

HRESULT MemoryDatabase::DeleteStore()
{
    xmlText.clear();
    return S_OK;
}

QString MemoryDatabase::GetStoreKindName() const
{
    return LoadString(IDS_STORE_MEMORY);
}
