#include "storage/FolderWatcher.h"

#include "model/ScheduleDatabase.h"
#include "platform/ObjectStore.h"
#include "storage/DatabaseCatalogue.h"
#include "storage/DocumentsFolder.h"
#include "storage/FileDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

ScheduleDatabase *WithKey(const DatabaseCatalogue &catalogue, const QString &key)
{
    for (ScheduleDatabase *db : catalogue.Databases())
        if (db->key == key)
            return db;
    return nullptr;
}

// The folder itself or, while it is not there yet, the nearest folder above
// it that is: its creation is a change too.
QString ExistingFolder(QString folder)
{
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return QString();
        folder = parent;
    }
    return folder;
}

qint64 StoreVersion(const DatabaseCatalogue &catalogue)
{
    return catalogue.Store() ? catalogue.Store()->DataVersion() : -1;
}

} // namespace

FolderWatcher::FolderWatcher(DatabaseCatalogue &catalogue, std::function<void()> rebuild, QObject *parent,
                             bool filesLater)
    : QObject(parent), catalogue_(catalogue), rebuild_(std::move(rebuild)), filesLater_(filesLater)
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] { CheckNow(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatcher::Schedule);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FolderWatcher::Schedule);
    storeVersion_ = StoreVersion(catalogue_);
    // What the build skipped is known once the databases not in use have
    // loaded: with the files. Watching a folder costs the kernel a walk of
    // its entries: that waits for the files too.
    if (!filesLater_) {
        RememberSkipped();
        Rewatch();
    }
}

void FolderWatcher::RememberSkipped()
{
    skippedKnown_ = true;
    // Only the files the build skipped need their stamps now: the loaded
    // ones are the catalogue's, which keeps its own.
    QHash<QString, FileStamp> skipped;
    if (!catalogue_.Skipped().empty()) {
        const QStringList files = FolderFiles();
        for (const DatabaseCatalogue::SkippedEntry &entry : catalogue_.Skipped())
            if (files.contains(entry.what))
                skipped.insert(entry.what, StatFile(entry.what));
    }
    Remember(skipped, storeVersion_);
}

void FolderWatcher::WatchFiles()
{
    if (!filesLater_)
        return;
    filesLater_ = false;
    if (!skippedKnown_)
        RememberSkipped();
    Rewatch();
    // A change made before the watch began: to a file, the folder or the store.
    if (StoreVersion(catalogue_) != storeVersion_ || FilesChanged())
        Schedule();
}

void FolderWatcher::Schedule()
{
    settle_.start(); // every further change restarts the wait
}

bool FolderWatcher::CheckNow()
{
    if (busy_ && busy_()) {
        settle_.start();
        return false;
    }
    if (!skippedKnown_)
        RememberSkipped(); // as the build left them, before any rebuild
    copies_ += TakeConflictCopies();
    // Taken before the rebuild: a change during it shows as one next time.
    const QHash<QString, FileStamp> before = FolderStamps();
    const qint64 version = StoreVersion(catalogue_);
    const bool rebuild = NeedsRebuild();
    if (rebuild && rebuild_)
        rebuild_();
    PutCopiesInUse();
    Remember(before, version);
    Rewatch();
    return rebuild;
}

bool FolderWatcher::NeedsRebuild()
{
    for (const ConflictCopyNote &note : std::as_const(copies_))
        if (!WithKey(catalogue_, note.copyKey))
            return true;
    if (StoreVersion(catalogue_) != storeVersion_)
        return true;
    return FilesChanged();
}

bool FolderWatcher::FilesChanged()
{
    QSet<QString> held;
    for (ScheduleDatabase *db : catalogue_.Databases()) {
        auto *file = dynamic_cast<FileDatabase *>(db);
        if (!file)
            continue;
        if (!file->UnchangedOnDisk())
            return true;
        held.insert(file->key);
    }
    const QHash<QString, FileStamp> stamps = FolderStamps();
    for (auto it = stamps.begin(); it != stamps.end(); ++it) {
        if (held.contains(it.key()))
            continue;
        // A file that did not load last time rebuilds only once it changes.
        const auto skipped = skipped_.constFind(it.key());
        if (skipped == skipped_.constEnd() || !skipped->SameMetadata(*it))
            return true;
    }
    return false;
}

void FolderWatcher::PutCopiesInUse()
{
    // A copy of a database in use stays in use: the user's changes stay in view.
    for (const ConflictCopyNote &note : std::as_const(copies_)) {
        ScheduleDatabase *copy = WithKey(catalogue_, note.copyKey);
        const ScheduleDatabase *original = WithKey(catalogue_, note.originalKey);
        if (copy && !copy->active && (!original || original->active))
            catalogue_.SetDatabaseActive(copy, true);
    }
    copies_.clear();
}

void FolderWatcher::Remember(const QHash<QString, FileStamp> &before, qint64 storeVersion)
{
    storeVersion_ = storeVersion;
    skipped_.clear();
    for (const DatabaseCatalogue::SkippedEntry &entry : catalogue_.Skipped())
        if (const auto it = before.constFind(entry.what); it != before.constEnd())
            skipped_.insert(entry.what, *it);
}

QStringList FolderWatcher::FolderFiles()
{
    const QString folder = DocumentsFolder();
    QStringList paths = QDir(folder).entryList({QStringLiteral("*.xml")},
                                               QDir::Files | QDir::System | QDir::CaseSensitive);
    for (QString &name : paths)
        name = folder + QDir::separator() + name;
    return paths;
}

QHash<QString, FileStamp> FolderWatcher::FolderStamps() const
{
    QHash<QString, FileStamp> stamps;
    for (const QString &path : FolderFiles())
        stamps.insert(path, StatFile(path));
    return stamps;
}

void FolderWatcher::Rewatch()
{
    // Files are watched afresh each time: one replaced by a rename is a new
    // file, which the old watch does not see.
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    const QString folder = ExistingFolder(DocumentsFolder());
    const QStringList directories = watcher_.directories();
    if (directories != QStringList{folder}) {
        if (!directories.isEmpty())
            watcher_.removePaths(directories);
        if (!folder.isEmpty())
            watcher_.addPath(folder);
    }
    // Listed once the folder is watched: a file added meanwhile is seen.
    QStringList files = filesLater_ ? QStringList() : FolderFiles();
    if (const auto &store = catalogue_.Store()) {
        // Another process's commit lands in the write-ahead log first.
        for (const QString &path : {store->Path(), store->Path() + QStringLiteral("-wal")})
            if (QFileInfo::exists(path))
                files << path;
    }
    if (!files.isEmpty())
        watcher_.addPaths(files);
}
