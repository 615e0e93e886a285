#pragma once
#include "model/DatabaseHost.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CatalogueDialogs;
class ObjectStore;
class QObject;
class ScheduleDatabase;

// Every schedule database on the machine: the object store's records, then
// the XML files of the documents folder, then databases added while running.
// Owns the databases; records the default one ("DefaultDB") and those in use
// ("UsedDatabases") in the settings.
class DatabaseCatalogue final : public DatabaseHost {
public:
    using Callback = std::function<void()>;

    explicit DatabaseCatalogue(std::shared_ptr<ObjectStore> store = nullptr);
    ~DatabaseCatalogue() override;
    DatabaseCatalogue(const DatabaseCatalogue &) = delete;
    DatabaseCatalogue &operator=(const DatabaseCatalogue &) = delete;

    void SetObjectStore(std::shared_ptr<ObjectStore> store) { store_ = std::move(store); }
    const std::shared_ptr<ObjectStore> &Store() const { return store_; }
    void SetRefreshView(Callback refresh) { refreshView_ = std::move(refresh); }
    // Called before the databases are destroyed, so that nothing keeps an item.
    void SetBeforeRebuild(Callback callback) { beforeRebuild_ = std::move(callback); }
    void SetDialogs(CatalogueDialogs *dialogs) { dialogs_ = dialogs; }
    // Deletes the object store and ends the program (command 32806).
    void SetDeleteStoreAndQuit(Callback callback) { deleteStoreAndQuit_ = std::move(callback); }

    // Destroys every database and loads them all again from the stores.
    void BuildCatalogue();

    const std::vector<ScheduleDatabase *> &Databases() const { return databases_; }
    ScheduleDatabase *FindDatabase(const QString &displayName) const;
    QString ActiveDatabaseNames() const;
    QString ActiveCourseNames() const;
    QString UsedList() const { return usedList_; }

    ScheduleDatabase *DefaultDatabase() const override { return default_; }
    void SetDefaultDatabase(ScheduleDatabase *database) override;
    void SetDatabaseActive(ScheduleDatabase *database, bool on);

    void NewDatabase(QObject *parentWindow = nullptr);
    void CopyDatabase(QObject *parentWindow = nullptr);
    void DeleteDatabase(ScheduleDatabase *database);
    void EditDatabaseProperties(QObject *parentWindow, ScheduleDatabase *database);
    // Asks, then deletes every local database and quits.
    void DeleteEverything();

    // Checks of the names typed for a new or copied database.
    static bool HasInvalidNameCharacters(const QString &name);
    // A database of that display name exists, or (for a file) a file of that
    // name that no database holds, which a new database must not replace.
    bool NameInUse(const QString &name, bool asFile) const;

private:
    void Clear();
    void Mark(ScheduleDatabase *database, const QString &defaultKey);
    void CreateDefaultDatabase();
    std::unique_ptr<ScheduleDatabase> MakeDatabase(const QString &name, bool asFile);
    // Saves a new database and appends it in use; false (with 40002) on failure.
    bool AddNewDatabase(std::unique_ptr<ScheduleDatabase> database, const QString &name);
    void Refresh() const;

    std::shared_ptr<ObjectStore> store_;
    std::vector<ScheduleDatabase *> databases_; // owned
    ScheduleDatabase *default_ = nullptr;
    QString usedList_;
    Callback refreshView_;
    Callback beforeRebuild_;
    Callback deleteStoreAndQuit_;
    CatalogueDialogs *dialogs_ = nullptr;
};
