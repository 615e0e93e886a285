/*
 * Moves items between databases and the clipboard by way of a temporary MemoryDatabase, the
 * carrier, whose xmlText is the text exchanged. The carrier takes the items it still holds with it
 * when it goes, so both functions detach them once they have another owner.
 */
#include "view/Clipboard.h"

#include "model/ScheduleItem.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/MemoryDatabase.h"

#include <QClipboard>
#include <QGuiApplication>

bool CopyItemToClipboard(ScheduleItem *item)
{
    if (!item)
        return false;
    MemoryDatabase carrier;
    item->AddToDatabase(&carrier);
    bool copied = false;
    if (Succeeded(carrier.Save())) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(carrier.xmlText);
        // Reading the text back is the test of success, since setText reports nothing.
        copied = clipboard->text() == carrier.xmlText;
    }
    carrier.DetachAll(); // the item stays its own database's
    return copied;
}

HRESULT PasteFromClipboard(DatabaseCatalogue &catalogue, bool *merged)
{
    if (merged)
        *merged = false;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return S_FALSE;
    MemoryDatabase carrier(text);
    if (Failed(carrier.Load()))
        return E_FAIL;
    ScheduleDatabase *target = catalogue.DefaultDatabase();
    if (!target)
        return E_FAIL; // the carrier's items go with it
    target->MergeFrom(carrier);
    // Only after the merge: the target has the items now.
    carrier.DetachAll();
    if (merged)
        *merged = true;
    return target->Save();
}
