#pragma once
#include "platform/ObjectStore.h"

#include <memory>

// What this process last read or wrote of each database record of a store:
// a record that another process has written since is never written over.
// Instead the new version goes to a new record, named as a conflict copy,
// and the user is told; later saves of that database go there too.

// Records the properties of a record just read from the store.
void NoteRecordRead(const std::shared_ptr<ObjectStore> &store, ObjectStore::RecordId recordId,
                    const ObjectStore::Properties &properties);

// ObjectStore::Write of a database record (the zero, name and text
// properties), checked first. Returns recordId (or the new record's id) on
// success, also when the write went to a conflict copy; 0 on failure.
ObjectStore::RecordId WriteRecordChecked(const std::shared_ptr<ObjectStore> &store, ObjectStore::RecordId recordId,
                                         const ObjectStore::Properties &properties, QString *error);

// Whether the record holds something else than this process last read or
// wrote there (or is gone). False for a record this process never read.
bool RecordChangedElsewhere(const std::shared_ptr<ObjectStore> &store, ObjectStore::RecordId recordId);
