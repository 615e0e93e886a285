#pragma once
#include "platform/HResult.h"

class DatabaseCatalogue;
class ScheduleItem;

// Items travel through the clipboard as the XML text of a schedule document.

// Puts the item on the clipboard; true only when the clipboard took the text
// (a Cut may then delete the item).
bool CopyItemToClipboard(ScheduleItem *item);
// Adds a copy of the items on the clipboard to the default database and saves
// it. Fails, changing nothing, when the text is not a schedule document or
// there is no default database; S_FALSE when the clipboard holds no text.
// merged, when given, tells whether the items went in (they then stay, and
// are to be shown, even when the save failed).
HRESULT PasteFromClipboard(DatabaseCatalogue &catalogue, bool *merged = nullptr);
