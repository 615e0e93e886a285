#pragma once
#include "model/ScheduleDatabase.h"

// A database kept as an XML file; its key is the file's path. A bare name
// means a file of that name in DocumentsFolder().
class FileDatabase final : public ScheduleDatabase {
public:
    explicit FileDatabase(const QString &nameOrPath) { key = nameOrPath; }
    ~FileDatabase() override = default;

    HRESULT Load() override;
    // Replaces the file atomically: a failed save leaves the old file as it was.
    HRESULT Save() override;
    HRESULT DeleteStore() override;
    HRESULT Rename(const QString &newKey) override;
    QString GetStoreKindName() const override;
    QString GetDisplayName() const override;

    // An absolute path stays as it is; anything else goes into DocumentsFolder().
    static QString NormalisedPath(const QString &key);
    // NormalisedPath, plus ".xml" when the last path element has no ".".
    static QString SavePath(const QString &key);

private:
    // A file is only written over when this object read or wrote it; a file of
    // the same name that failed to load (or belongs to no database) is kept.
    bool MayWrite(const QString &path) const;

    QString ownPath_; // the file this object last loaded or saved
};
