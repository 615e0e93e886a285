#pragma once
#include <QStringList>

// The last ten typed URLs: "XMLURLCache0" to "XMLURLCache9", and
// "XMLURLCacheP", the slot written last.

// The stored URLs of slots 0 to 9 that are not empty, in slot order.
QStringList UrlHistoryEntries();
// Writes url to the slot before the one written last, (P - 1) mod 10 in
// 0..9, and records that slot.
void AddUrlToHistory(const QString &url);
