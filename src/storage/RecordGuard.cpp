/*
 * Keeps a save from overwriting a record that another process has changed since it was last read
 * or written here. A table shared by the whole process holds, for each store, the hash and data
 * version of its noted records. NoteRecordRead and successful writes fill it; WriteRecordChecked
 * consults it and, on a conflict, writes to a new record under another name, to which later saves
 * of the old id then go.
 */
#include "storage/RecordGuard.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/ConflictCopy.h"
#include "storage/FileStamp.h"

#include <QHash>
#include <QMutex>
#include <QRecursiveMutex>

namespace {

using RecordId = ObjectStore::RecordId;

struct Seen {
    quint64 hash = 0;     // of the name and text
    qint64 version = -1;  // the store's data version when the hash was last confirmed
    // The copy that takes this record's saves after a conflict; 0 while there is none.
    RecordId divertedTo = 0;
    QString divertedName;
};

struct StoreState {
    std::weak_ptr<ObjectStore> owner; // a state outlived by its store is dropped
    QHash<RecordId, Seen> records;
};

// Stores are read and written from several threads (each on its own store),
// and callers hold references into the table across a call: one lock per call.
QRecursiveMutex &StatesLock()
{
    // Recursive because WriteRecordChecked calls RecordChangedElsewhere, which locks again.
    static QRecursiveMutex lock;
    return lock;
}

QHash<const ObjectStore *, StoreState> &States()
{
    static QHash<const ObjectStore *, StoreState> states;
    return states;
}

StoreState &StateOf(const std::shared_ptr<ObjectStore> &store)
{
    StoreState &state = States()[store.get()];
    // A new store can get the address of a destroyed one; the owner then no longer matches, and
    // the stale records go.
    if (state.owner.lock() != store) {
        state = StoreState();
        state.owner = store;
    }
    return state;
}

quint64 RecordHash(const QString &name, const QString &text)
{
    const QByteArrayView nameBytes(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
    const QByteArrayView textBytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // The factor makes the order count, so that swapped name and text show; the low bit keeps the
    // result from being 0, which stands for unknown.
    return (ContentHash(nameBytes) * 31 + ContentHash(textBytes)) | 1;
}

quint64 HashOf(const ObjectStore::Properties &properties)
{
    return properties.size() == 3 ? RecordHash(properties[1].value.toString(), properties[2].value.toString()) : 0;
}

// The record's current hash, 0 when it is gone or cannot be read.
quint64 CurrentHash(ObjectStore &store, RecordId recordId)
{
    RecordId id = 0;
    ObjectStore::Properties properties;
    if (!store.SeekTo(recordId) || !store.ReadNext(&id, &properties) || id != recordId)
        return 0;
    return HashOf(properties);
}

// A database name no noted record uses yet.
QString FreeConflictName(const StoreState &state, const QString &name)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int number = 1;; ++number) {
        const QString candidate = ConflictName(name, now, number);
        bool taken = false;
        for (const Seen &seen : state.records)
            taken = taken || seen.divertedName == candidate;
        if (!taken)
            return candidate;
    }
}

ObjectStore::Properties Renamed(ObjectStore::Properties properties, const QString &name)
{
    properties[1].value = name;
    return properties;
}

RecordId WriteAndNote(const std::shared_ptr<ObjectStore> &store, RecordId recordId,
                      const ObjectStore::Properties &properties, QString *error)
{
    const RecordId id = store->Write(recordId, properties, error);
    if (id != 0) {
        // Only hash and version are set, so a diversion already noted for this id survives.
        Seen &seen = StateOf(store).records[id];
        seen.hash = HashOf(properties);
        seen.version = store->DataVersion();
    }
    return id;
}

} // namespace

void NoteRecordRead(const std::shared_ptr<ObjectStore> &store, RecordId recordId,
                    const ObjectStore::Properties &properties)
{
    const QMutexLocker locked(&StatesLock());
    if (!store || recordId == 0)
        return;
    // A whole new entry: reading a record again ends its diversion.
    Seen fresh;
    fresh.hash = HashOf(properties);
    fresh.version = store->DataVersion();
    StateOf(store).records[recordId] = fresh;
}

bool RecordChangedElsewhere(const std::shared_ptr<ObjectStore> &store, RecordId recordId)
{
    const QMutexLocker locked(&StatesLock());
    if (!store || recordId == 0)
        return false;
    StoreState &state = StateOf(store);
    const auto it = state.records.find(recordId);
    if (it == state.records.end())
        return false;
    const qint64 version = store->DataVersion();
    if (it->version == version)
        return false; // no other process has written the store since
    const quint64 now = CurrentHash(*store, recordId);
    // A moved version only says that the store was written; the hash tells whether this record
    // was. On a change the entry stays as it was, so later calls still compare with the old hash.
    if (now == 0 || (it->hash != 0 && now != it->hash))
        return true;
    it->hash = now;
    it->version = version;
    return false;
}

RecordId WriteRecordChecked(const std::shared_ptr<ObjectStore> &store, RecordId recordId,
                            const ObjectStore::Properties &properties, QString *error)
{
    const QMutexLocker locked(&StatesLock());
    if (recordId == 0 || properties.size() != 3)
        return WriteAndNote(store, recordId, properties, error);
    StoreState &state = StateOf(store);
    // A record never noted gets an entry with hash 0 here, so its present content is accepted and
    // only a missing or unreadable one counts as changed.
    Seen &seen = state.records[recordId];
    // If record 7 was diverted to 12, its save goes to 12 but returns 7, so the caller keeps its
    // id.
    if (seen.divertedTo != 0 && !RecordChangedElsewhere(store, seen.divertedTo)) {
        const QString name = seen.divertedName;
        return WriteAndNote(store, seen.divertedTo, Renamed(properties, name), error) ? recordId : 0;
    }
    if (!RecordChangedElsewhere(store, recordId))
        return WriteAndNote(store, recordId, properties, error);
    const QString original = properties[1].value.toString();
    const QString name = FreeConflictName(state, original);
    const RecordId copy = WriteAndNote(store, 0, Renamed(properties, name), error);
    if (copy == 0)
        return 0;
    // Looked up again: noting the copy inserted into the hash, which can invalidate the earlier
    // reference.
    Seen &diverted = StateOf(store).records[recordId];
    diverted.divertedTo = copy;
    diverted.divertedName = name;
    NoteConflictCopy(original, name);
    ShowMessage(FormatString(IDS_CONFLICT_RECORD_WRITTEN, {original, original, name}), MsgIcon::Warning);
    return recordId;
}
