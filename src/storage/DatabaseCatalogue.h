#pragma once
#include "model/DatabaseHost.h"
#include "storage/DeferredLoads.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CatalogueDialogs;
class FileDatabase;
class ObjectStore;
class QObject;
class ScheduleDatabase;
class StoredDatabase;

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

    // Destroys every database and loads them all again from the stores. The
    // files are read and parsed on worker threads while the store's records
    // load; the list, the skipped entries and every message come out as a
    // load one after the other would make them.
    void BuildCatalogue();
    // The documents folder's files, listed on this thread and loading on
    // workers before anything else of the program is ready; the build that
    // is handed them waits for them while the store's records load, instead
    // of listing the folder itself. Destroying it unused waits only for the
    // files already being read.
    class FilesAhead;
    static std::shared_ptr<FilesAhead> StartLoadingFiles();
    void BuildCatalogue(std::shared_ptr<FilesAhead> ahead);
    // How many threads read the files (0: one per core; 1: this thread
    // alone, after the store's records). For tests that compare the two.
    void SetLoadThreads(unsigned threads) { loadThreads_ = threads; }

    // A build loads the files of the databases in use and of the default at
    // once (and, with no default, the first files until one loads); the
    // others' files are loaded later, and any call that could hand out one
    // of those or tell what did not load first waits for them (a few
    // milliseconds on workers for hundreds of files). Nothing outside ever
    // sees a database before it is loaded, and the list, the skipped
    // entries and every message come out as if all had loaded at the build.
    // Starts loading them on workers, now and after every later build;
    // done is called on a worker once all are loaded (the caller then calls
    // FinishLoadingOthers on this thread). Without it they load at the
    // first call that needs them.
    void StartLoadingOthers(Callback done);
    void FinishLoadingOthers() const;
    bool OthersLoading() const { return loads_ != nullptr; }

    std::vector<ScheduleDatabase *> Databases() const;
    // The databases in use, in order, all loaded by the build: for what
    // shows them, while the others may still be loading.
    std::vector<ScheduleDatabase *> ActiveDatabases() const;
    ScheduleDatabase *FindDatabase(const QString &displayName) const;
    QString ActiveDatabaseNames() const;
    QString ActiveCourseNames() const;
    QString UsedList() const { return usedList_; }

    // What the last build left out, and why: files and records that do not
    // load (each left untouched), an unreadable folder or store.
    struct SkippedEntry {
        QString what; // a file's path, or a record and its name
        QString why;
        QString key; // the key the database would have had, when known
    };
    const std::vector<SkippedEntry> &Skipped() const
    {
        FinishLoadingOthers();
        return skipped_;
    }
    // One message listing every skipped entry; nothing when none was.
    void ReportSkipped() const;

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
    // NameInUse, telling the user what is in the way: a database of that
    // name (65035) or a file that is not a schedule database. True when the
    // name is refused.
    bool RefuseName(const QString &name, bool asFile) const;

private:
    void Clear();
    struct PendingFile;
    void LoadDeviceDatabases();
    // The *.xml files of folder (the documents folder), not yet loaded;
    // false with *error set when it cannot be listed (ENOENT: not made yet,
    // no error).
    static bool ListFileDatabases(const QString &folder, std::vector<PendingFile> *files, int *error);
    void AdoptFileDatabases(std::vector<PendingFile> &files);
    void Skip(const QString &what, const QString &why, const QString &key = QString());
    // The one way into the list: takes ownership and appends.
    StoredDatabase *Adopt(std::unique_ptr<StoredDatabase> database);
    StoredDatabase *Stored(const ScheduleDatabase *database) const;
    void Mark(ScheduleDatabase *database);
    void ChooseDefault();
    void CreateDefaultDatabase();
    std::unique_ptr<StoredDatabase> MakeDatabase(const QString &name, bool asFile);
    // Saves a new database and appends it in use; false (with 40002) on failure.
    bool AddNewDatabase(std::unique_ptr<StoredDatabase> database, const QString &name);
    // The message that a file stands where a file database would go, or 0.
    int FileConflict(const QString &path, const ScheduleDatabase *self) const;
    void Refresh() const;
    // The files left unread by the build.
    void LoadOthersNow();
    void LoadNow(FileDatabase *file);
    // Drops what did not load, as skipped entries in the folder's order.
    void TakeLoads(std::vector<DeferredLoads::Load> &loads);
    bool Unread(const ScheduleDatabase *database) const;
    // Loads the others first when database is one of them; false when it
    // then did not load, and is gone.
    bool EnsureLoaded(const ScheduleDatabase *database);
    // With no default yet, the list's first database must be one that loads.
    void LoadFirstUntilOneLoads();

    std::shared_ptr<ObjectStore> store_;
    std::vector<std::unique_ptr<StoredDatabase>> databases_;
    std::vector<SkippedEntry> skipped_;
    QString defaultKey_; // "DefaultDB" as read by the last build
    ScheduleDatabase *default_ = nullptr;
    QString usedList_;
    QSet<QString> usedKeys_; // its pieces, as the build marks the databases by them
    Callback refreshView_;
    Callback beforeRebuild_;
    Callback deleteStoreAndQuit_;
    CatalogueDialogs *dialogs_ = nullptr;
    unsigned loadThreads_ = 0;
    bool othersOnWorkers_ = false; // after each build, once StartLoadingOthers was called
    Callback othersDone_;
    std::vector<FileDatabase *> unread_; // in the list but not loaded yet, in order
    std::unique_ptr<DeferredLoads> loads_;
    QStringList fileOrder_; // the paths of the build's files, as the folder lists them
    std::size_t fileSkipsFrom_ = 0; // the first skipped entry of a file
};
