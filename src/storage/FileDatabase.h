#pragma once
#include "storage/FileStamp.h"
#include "storage/StoredDatabase.h"

// A database kept as an XML file; its key is the file's path. A bare name
// means a file of that name in DocumentsFolder().
class FileDatabase final : public StoredDatabase {
public:
    explicit FileDatabase(const QString &nameOrPath) { key = nameOrPath; }
    ~FileDatabase() override = default;

    // Loads only a regular file of at most 256 MiB whose root is "schedule".
    HRESULT LoadStore(QString *error) override;
    // The same, reading into *buffer (see ReadRegularFile) and leaving it
    // for the next file's load: for many files loaded one after the other.
    HRESULT LoadStore(QString *error, QByteArray *buffer);
    HRESULT DeleteCopy(QString *error) override;
    QString GetStoreKindName() const override;
    QString GetDisplayName() const override;
    QString StoreLocation() const override { return key; }

    // An absolute path stays as it is; anything else goes into DocumentsFolder().
    static QString NormalisedPath(const QString &key);
    // NormalisedPath, plus ".xml" when the last path element has no ".".
    static QString SavePath(const QString &key);

    // A file is only written over when this object read or wrote it; a file of
    // the same name that failed to load (or belongs to no database) is kept.
    bool MayWrite(const QString &path) const;

    // Whether the file on disk still holds what this object last read or
    // wrote there; false when another program has changed or removed it.
    bool UnchangedOnDisk();
    // Where this object's saves go since its file was changed by another
    // program (a conflict copy); empty otherwise.
    QString DivertedTo() const { return divertedTo_; }

protected:
    // Replaces the file atomically: a failed save leaves the old file as it was.
    HRESULT WriteStore(const QString &storeKey, QString *error) override;
    QString NormalisedKey(const QString &newKey) const override { return SavePath(newKey); }
    void DropOldCopy(const QString &oldKey) override;

private:
    // Writes bytes beside path as a conflict copy and saves there from now on.
    HRESULT WriteBeside(const QString &path, const QByteArray &bytes, QString *error);

    QString ownPath_;     // the file this object last loaded or saved
    FileStamp seen_;      // what ownPath_ held then
    QString renamedFrom_; // its file before a write under a new name
    FileStamp renamedSeen_;
    QString divertedTo_;  // the conflict copy that takes the saves, when there is one
    FileStamp divertedSeen_;
};
