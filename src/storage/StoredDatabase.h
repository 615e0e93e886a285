#pragma once
#include "model/ScheduleDatabase.h"

// A database kept in a lasting store (a file or an object-store record).
// Every failure carries its reason; Save reports a failed save to the user
// once, with the database's name and that reason, and keeps every item in
// memory so the change stays on screen.
class StoredDatabase : public ScheduleDatabase {
public:
    HRESULT Load() final { return LoadStore(nullptr); }
    HRESULT DeleteStore() final { return DeleteCopy(nullptr); }
    HRESULT Save() final;
    // Saves under the new key first; the key and the recorded default change
    // only once that save has succeeded, so a failure leaves all as it was.
    HRESULT Rename(const QString &newKey) final;

    // Load with the reason of a failure in *error.
    virtual HRESULT LoadStore(QString *error) = 0;
    // Save without a message: the reason of a failure goes to *error, empty
    // when the failure has already been shown (a document that could not be
    // built). For callers that report in their own words.
    HRESULT SaveQuietly(QString *error) { return WriteStore(key, error); }
    // Removes the stored copy, with the reason of a failure in *error.
    virtual HRESULT DeleteCopy(QString *error) = 0;
    // Where the data lives, for messages: a file's path, the store's path.
    virtual QString StoreLocation() const = 0;

protected:
    // Writes every item under storeKey (this database's key, or the key it is
    // being renamed to). A successful save under the database's own key
    // leaves that key in its normalised form.
    virtual HRESULT WriteStore(const QString &storeKey, QString *error) = 0;
    // The form a key takes in the store (a file's full path).
    virtual QString NormalisedKey(const QString &newKey) const { return newKey; }
    // After a successful write under a new key: drops the copy under the old one.
    virtual void DropOldCopy(const QString &) {}
};

// A document that may be a schedule database: its root element is
// "schedule". Anything else is never loaded as one, so never written over.
bool IsScheduleDocument(const pugi::xml_document &document);
