#include "storage/DatabaseCatalogue.h"

#include "model/LocalTimeMemo.h"
#include "model/ScheduleDatabase.h"
#include "platform/HeapGrowth.h"
#include "platform/MessageBox.h"
#include "platform/ObjectStore.h"
#include "platform/SettingsTable.h"
#include "platform/TimeZonePin.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/DeferredItems.h"
#include "storage/DeviceDatabase.h"
#include "storage/DocumentsFolder.h"
#include "storage/FileDatabase.h"
#include "storage/ParallelLoad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>
#include <dirent.h>

namespace {

// Workers while the program starts. Each one's page faults wait for the
// address space whenever the starting thread maps a library, and it for
// them, so a few suit a few files; a folder of hundreds gains more from
// every core but the starting thread's and the display server's.
constexpr unsigned kFewEarlyWorkers = 4;
constexpr std::size_t kFilesPerEarlyWorker = 32;

QStringList InUseKeys(const QString &usedList, const QString &defaultKey)
{
    QStringList keys = usedList.split(u',');
    keys << defaultKey;
    return keys;
}

unsigned EarlyWorkers(std::size_t files)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned most = std::max(kFewEarlyWorkers, cores > 2 ? cores - 2 : 1);
    return unsigned(std::clamp<std::size_t>(files / kFilesPerEarlyWorker, kFewEarlyWorkers, most));
}

} // namespace

DatabaseCatalogue::DatabaseCatalogue(std::shared_ptr<ObjectStore> store) : store_(std::move(store)) {}

DatabaseCatalogue::~DatabaseCatalogue()
{
    Clear();
}

void DatabaseCatalogue::Clear()
{
    laterItems_.reset(); // no worker may still fill a database that goes
    default_ = nullptr;
    databases_.clear();
}

std::vector<FileDatabase *> DatabaseCatalogue::WithItemsLater() const
{
    std::vector<FileDatabase *> later;
    for (const auto &db : databases_)
        if (auto *file = dynamic_cast<FileDatabase *>(db.get()); file && file->ItemsLater())
            later.push_back(file);
    return later;
}

void DatabaseCatalogue::StartLoadingItems(Callback done)
{
    itemsOnWorkers_ = true;
    itemsDone_ = std::move(done);
    if (laterItems_)
        return;
    std::vector<FileDatabase *> later = WithItemsLater();
    if (!later.empty())
        laterItems_ = std::make_unique<DeferredItems>(std::move(later), itemsDone_, loadThreads_);
}

void DatabaseCatalogue::FinishLoadingItems() const
{
    if (!laterItems_) {
        std::vector<FileDatabase *> later = WithItemsLater();
        if (later.empty())
            return;
        laterItems_ = std::make_unique<DeferredItems>(std::move(later), nullptr, loadThreads_);
    }
    laterItems_->Finish();
    laterItems_.reset();
}

void DatabaseCatalogue::LoadItemsOf(ScheduleDatabase *database) const
{
    auto *file = dynamic_cast<FileDatabase *>(database);
    if (!file || !file->ItemsLater())
        return;
    if (laterItems_)
        FinishLoadingItems(); // the workers may have begun it
    else
        file->LoadItemsNow();
}

void DatabaseCatalogue::LoadItemsInUse()
{
    std::vector<FileDatabase *> now;
    for (FileDatabase *file : WithItemsLater())
        if (file->active || file == default_)
            now.push_back(file);
    if (now.size() == 1)
        now.front()->LoadItemsNow();
    else if (!now.empty())
        DeferredItems(std::move(now), nullptr, loadThreads_).Finish();
}

void DatabaseCatalogue::Refresh() const
{
    if (refreshView_)
        refreshView_();
}

std::vector<ScheduleDatabase *> DatabaseCatalogue::ActiveDatabases() const
{
    std::vector<ScheduleDatabase *> out;
    for (const auto &db : databases_)
        if (db->active)
            out.push_back(db.get());
    return out;
}

std::vector<ScheduleDatabase *> DatabaseCatalogue::Databases() const
{
    FinishLoadingItems();
    std::vector<ScheduleDatabase *> out;
    out.reserve(databases_.size());
    for (const auto &db : databases_)
        out.push_back(db.get());
    return out;
}

StoredDatabase *DatabaseCatalogue::Adopt(std::unique_ptr<StoredDatabase> database)
{
    database->host = this;
    databases_.push_back(std::move(database));
    return databases_.back().get();
}

StoredDatabase *DatabaseCatalogue::Stored(const ScheduleDatabase *database) const
{
    for (const auto &db : databases_)
        if (db.get() == database)
            return db.get();
    return nullptr;
}

void DatabaseCatalogue::Skip(const QString &what, const QString &why, const QString &key)
{
    skipped_.push_back({what, why, key});
}

void DatabaseCatalogue::Mark(ScheduleDatabase *database)
{
    if (!defaultKey_.isEmpty() && defaultKey_ == database->key)
        default_ = database;
    database->active = usedList_.split(u',').contains(database->key);
}

void DatabaseCatalogue::LoadDeviceDatabases()
{
    if (!store_)
        return;
    store_->SeekFirst();
    for (;;) {
        auto db = std::make_unique<DeviceDatabase>(store_);
        QString error;
        const DeviceDatabase::Next next = db->LoadNext(&error);
        if (next == DeviceDatabase::Next::End) {
            if (!error.isEmpty())
                Skip(store_->Path(), error);
            return;
        }
        if (next == DeviceDatabase::Next::Broken) {
            // Left as it is in the store; the records after it still count.
            Skip(FormatString(IDS_SKIPPED_RECORD, {QString::number(db->recordId), db->key}), error, db->key);
            continue;
        }
        Mark(Adopt(std::move(db)));
    }
}

namespace {

// The *.xml names of a folder as the file system lists them, as raw bytes:
// a name that is not UTF-8 must be seen to be reported.
bool ListXmlNames(const QString &folder, QList<QByteArray> *names, int *error)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        *error = errno;
        return false;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith('.') && name.endsWith(".xml"))
            names->append(name);
    }
    ::closedir(dir);
    return true;
}

bool IsUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

// A file found in the documents folder; loaded on a worker thread, adopted
// or skipped on the catalogue's.
struct DatabaseCatalogue::PendingFile {
    QString path;
    bool badName = false;
    std::unique_ptr<FileDatabase> db;
    HRESULT hr = S_OK;
    QString why;

    // Touches nothing outside this entry: runs alongside the others.
    void Load(QByteArray *buffer, bool itemsLater)
    {
        if (db)
            hr = db->LoadStore(&why, buffer, itemsLater);
    }
};

bool DatabaseCatalogue::ListFileDatabases(std::vector<PendingFile> *files, QString *folder, int *error)
{
    *folder = DocumentsFolder();
    QList<QByteArray> names;
    if (!ListXmlNames(*folder, &names, error))
        return false;
    files->reserve(size_t(names.size()));
    for (const QByteArray &name : names) {
        PendingFile &file = files->emplace_back();
        file.path = *folder + QDir::separator() + QFile::decodeName(name);
        file.badName = !IsUtf8(name);
        // The full path: a worker must not ask for the documents folder.
        if (!file.badName)
            file.db = std::make_unique<FileDatabase>(file.path);
    }
    return true;
}

void DatabaseCatalogue::AdoptFileDatabases(std::vector<PendingFile> &files)
{
    for (PendingFile &file : files) {
        if (file.badName)
            Skip(file.path, LoadString(IDS_REASON_BAD_FILE_NAME));
        else if (Failed(file.hr))
            Skip(file.path, file.why, file.path);
        else
            Mark(Adopt(std::move(file.db)));
    }
}

// The files of one build: listed, then loading while the scopes the workers
// need are held. Each worker takes the next file not yet taken.
class DatabaseCatalogue::FilesAhead {
public:
    // threads: 0 for one worker per core, else as Add counts them; none
    // gives the number by how many files there are. inUse: the keys of the
    // databases in use and of the default, whose items are read at once;
    // the other files are only checked.
    FilesAhead(std::optional<unsigned> threads, const QStringList &inUse) : inUse_(inUse.begin(), inUse.end())
    {
        listed = ListFileDatabases(&files, &folder, &listError);
        if (files.empty())
            return;
        zone_.emplace(); // the workers convert dates side by side
        growth_.emplace(); // and allocate side by side
        memo_.emplace();
        Add(threads ? *threads : EarlyWorkers(files.size()) + 1);
    }
    ~FilesAhead()
    {
        next_.store(files.size(), std::memory_order_relaxed); // what is not begun is left
        loading_.clear();
    }
    // Workers up to what threads asks for (as BackgroundFor counts them: the
    // waiting thread included, 0 for one worker per core).
    void Add(unsigned threads)
    {
        if (next_.load(std::memory_order_relaxed) >= files.size())
            return; // nothing left: not even the cores need counting
        const unsigned wanted = threads == 0 ? std::max(1u, std::thread::hardware_concurrency()) : threads - 1;
        if (wanted <= workers_)
            return;
        const unsigned more = wanted - workers_;
        loading_.emplace_back(std::make_unique<BackgroundFor>(more, [this](std::size_t) { LoadFiles(); }, more + 1));
        workers_ = wanted;
    }
    void Wait()
    {
        LoadFiles();
        loading_.clear();
    }

    std::vector<PendingFile> files;
    QString folder;
    int listError = 0;
    bool listed = false;

private:
    void LoadFiles()
    {
        QByteArray buffer; // each file is read into the one before's
        for (std::size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < files.size();)
            files[i].Load(&buffer, !inUse_.contains(files[i].path));
    }

    const QSet<QString> inUse_;
    std::optional<ScopedTimeZonePin> zone_;
    std::optional<ScopedHeapGrowth> growth_;
    std::optional<ScopedLocalTimeMemo> memo_;
    std::atomic<std::size_t> next_{0};
    unsigned workers_ = 0;
    std::vector<std::unique_ptr<BackgroundFor>> loading_;
};

std::shared_ptr<DatabaseCatalogue::FilesAhead> DatabaseCatalogue::StartLoadingFiles()
{
    // Only which files' items are read at once depends on the settings read
    // here: the build marks the databases by its own reading.
    return std::make_shared<FilesAhead>(std::nullopt, InUseKeys(ReadTextSetting(Setting::UsedDatabases),
                                                                ReadTextSetting(Setting::DefaultDB)));
}

void DatabaseCatalogue::BuildCatalogue()
{
    BuildCatalogue(nullptr);
}

void DatabaseCatalogue::BuildCatalogue(std::shared_ptr<FilesAhead> ahead)
{
    if (beforeRebuild_)
        beforeRebuild_();
    Clear();
    skipped_.clear();
    defaultKey_ = ReadTextSetting(Setting::DefaultDB);
    usedList_ = ReadTextSetting(Setting::UsedDatabases);
    // The files are independent of each other and of the store: they load
    // meanwhile, and join the list after its records, in order.
    if (!ahead)
        ahead = std::make_shared<FilesAhead>(loadThreads_, InUseKeys(usedList_, defaultKey_));
    else
        ahead->Add(loadThreads_);
    {
        const ScopedTimeZonePin zone; // as the files' loads, the records' convert dates
        const ScopedHeapGrowth growth;
        const ScopedLocalTimeMemo memo;
        LoadDeviceDatabases();
        ahead->Wait();
    }
    if (!ahead->listed && ahead->listError != ENOENT) // not made yet: nothing to list
        Skip(ahead->folder, qt_error_string(ahead->listError));
    AdoptFileDatabases(ahead->files);
    ahead.reset();
    if (databases_.empty())
        CreateDefaultDatabase();
    ChooseDefault();
    LoadItemsInUse();
    if (itemsOnWorkers_)
        StartLoadingItems(itemsDone_);
    Refresh();
}

void DatabaseCatalogue::ChooseDefault()
{
    if (default_ || databases_.empty())
        return;
    // A recorded default that is only skipped this time (a broken record or
    // file) stays recorded: the first database stands in without rewriting
    // "DefaultDB" and "UsedDatabases" away from it.
    for (const SkippedEntry &s : skipped_) {
        if (!defaultKey_.isEmpty() && s.key == defaultKey_) {
            default_ = databases_.front().get();
            default_->active = true;
            return;
        }
    }
    SetDefaultDatabase(databases_.front().get());
}

void DatabaseCatalogue::CreateDefaultDatabase()
{
    auto db = std::make_unique<DeviceDatabase>(store_);
    db->key = LoadString(IDS_DEFAULT_DATABASE_NAME);
    db->host = this;
    QString error;
    if (Failed(db->SaveQuietly(&error))) {
        ShowMessage(FailureText(IDS_ERR_SAVE, db->StoreLocation(), error), MsgIcon::Stop);
        return;
    }
    Adopt(std::move(db));
}

void DatabaseCatalogue::ReportSkipped() const
{
    if (skipped_.empty())
        return;
    QStringList lines;
    for (const SkippedEntry &s : skipped_)
        lines << FormatString(IDS_SKIPPED_ENTRY, {QDir::toNativeSeparators(s.what), s.why});
    ShowMessage(FormatString(IDS_SKIPPED_LIST, {lines.join(u'\n')}), MsgIcon::Warning);
}

ScheduleDatabase *DatabaseCatalogue::FindDatabase(const QString &displayName) const
{
    FinishLoadingItems();
    for (const auto &db : databases_)
        if (db->GetDisplayName() == displayName)
            return db.get();
    return nullptr;
}

QString DatabaseCatalogue::ActiveDatabaseNames() const
{
    QStringList names;
    for (const auto &db : databases_)
        if (db->active)
            names << db->GetDisplayName();
    return names.join(u',');
}

QString DatabaseCatalogue::ActiveCourseNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const auto &db : databases_) {
        if (!db->active)
            continue;
        for (const Course *c : db->courses)
            if (!seen.contains(c->name)) {
                seen.insert(c->name);
                names << c->name;
            }
    }
    return names.join(u',');
}

void DatabaseCatalogue::SetDefaultDatabase(ScheduleDatabase *database)
{
    if (!database)
        return;
    default_ = database;
    WriteTextSetting(Setting::DefaultDB, database->key);
    SetDatabaseActive(database, true);
}

void DatabaseCatalogue::SetDatabaseActive(ScheduleDatabase *database, bool on)
{
    if (!database)
        return;
    LoadItemsOf(database);
    database->active = on;
    QStringList keys;
    for (const auto &db : databases_)
        if (db->active)
            keys << db->key;
    usedList_ = keys.join(u',');
    WriteTextSetting(Setting::UsedDatabases, usedList_);
    Refresh();
}

bool DatabaseCatalogue::HasInvalidNameCharacters(const QString &name)
{
    static const QString invalid = QStringLiteral(",\\/:;.");
    for (QChar c : name)
        if (invalid.contains(c))
            return true;
    return false;
}

bool DatabaseCatalogue::NameInUse(const QString &name, bool asFile) const
{
    if (FindDatabase(name))
        return true;
    return asFile && QFileInfo::exists(FileDatabase::SavePath(name));
}

int DatabaseCatalogue::FileConflict(const QString &path, const ScheduleDatabase *self) const
{
    for (const auto &db : databases_)
        if (db.get() != self && db->key == path)
            return IDS_ERR_FILE_OF_OTHER_DATABASE;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return 0;
    if (self) {
        const auto *file = dynamic_cast<const FileDatabase *>(self);
        if (file && file->MayWrite(path))
            return 0;
    }
    return IDS_ERR_FILE_NOT_SCHEDULE;
}

bool DatabaseCatalogue::RefuseName(const QString &name, bool asFile) const
{
    if (FindDatabase(name)) {
        ShowMessage(IDS_ERR_NAME_EXISTS, MsgIcon::Stop);
        return true;
    }
    if (!asFile)
        return false;
    const QString path = FileDatabase::SavePath(name);
    if (const int message = FileConflict(path, nullptr)) {
        ShowMessage(FormatString(message, {QDir::toNativeSeparators(path)}), MsgIcon::Stop);
        return true;
    }
    return false;
}
