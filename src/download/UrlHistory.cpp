/*
 * Keeps typed URLs in a ring of numbered slots that is written downwards, so a new entry replaces
 * the one in the slot below the last.
 */
#include "download/UrlHistory.h"

#include "platform/Registry.h"
#include "platform/SettingsTable.h"

QStringList UrlHistoryEntries()
{
    // Slot order is not age order: with P at 3, slot 3 holds the latest URL but slots 0 to 2 come
    // before it.
    QStringList urls;
    for (int slot = 0; slot < kUrlHistorySlots; ++slot) {
        const QString url = RegReadString(UrlHistoryName(slot));
        if (!url.isEmpty())
            urls.append(url);
    }
    return urls;
}

void AddUrlToHistory(const QString &url)
{
    // A stored 3 selects slot 2; a stored 0 gives the remainder -1, which becomes 9.
    const long long last = ReadSetting(Setting::XmlUrlCacheP);
    // Taken in 0..9 whatever the stored number: a negative remainder wraps.
    const int slot = static_cast<int>(((last - 1) % kUrlHistorySlots + kUrlHistorySlots) % kUrlHistorySlots);
    RegWriteString(UrlHistoryName(slot), url);
    WriteSetting(Setting::XmlUrlCacheP, slot);
}
