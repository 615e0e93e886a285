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
#include "storage/DeferredLoads.h"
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
#include <latch>
#include <optional>
#include <system_error>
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
    loads_.reset(); // no worker may still fill a database that goes
    unread_.clear();
    fileOrder_.clear();
    default_ = nullptr;
    databases_.clear();
}

void DatabaseCatalogue::StartLoadingOthers(Callback done)
{
    othersOnWorkers_ = true;
    othersDone_ = std::move(done);
    if (!loads_ && !unread_.empty())
        loads_ = std::make_unique<DeferredLoads>(unread_, othersDone_, loadThreads_);
}

void DatabaseCatalogue::FinishLoadingOthers() const
{
    // What the catalogue holds does not change for its callers: every
    // database they may see was loaded as the build would have loaded it.
    const_cast<DatabaseCatalogue *>(this)->LoadOthersNow();
}

void DatabaseCatalogue::LoadOthersNow()
{
    if (unread_.empty())
        return;
    if (!loads_)
        loads_ = std::make_unique<DeferredLoads>(unread_, nullptr, loadThreads_);
    std::vector<DeferredLoads::Load> loads = loads_->Finish();
    loads_.reset();
    unread_.clear();
    TakeLoads(loads);
}

void DatabaseCatalogue::LoadNow(FileDatabase *file)
{
    unread_.erase(std::find(unread_.begin(), unread_.end(), file));
    DeferredLoads::Load load{file, S_OK, {}};
    load.hr = file->LoadStore(&load.why);
    std::vector<DeferredLoads::Load> loads{std::move(load)};
    TakeLoads(loads);
}

void DatabaseCatalogue::TakeLoads(std::vector<DeferredLoads::Load> &loads)
{
    bool skipped = false;
    for (DeferredLoads::Load &load : loads) {
        if (Succeeded(load.hr))
            continue;
        const QString path = load.database->key;
        Skip(path, load.why, path);
        skipped = true;
        std::erase_if(databases_, [&](const auto &db) { return db.get() == load.database; });
    }
    if (!skipped)
        return;
    // As a build that loaded every file in turn lists them: in the folder's order.
    QHash<QString, qsizetype> order;
    for (qsizetype i = 0; i < fileOrder_.size(); ++i)
        order.insert(fileOrder_[i], i);
    std::stable_sort(skipped_.begin() + qsizetype(fileSkipsFrom_), skipped_.end(),
                     [&](const SkippedEntry &a, const SkippedEntry &b) {
                         return order.value(a.what, -1) < order.value(b.what, -1);
                     });
}

bool DatabaseCatalogue::Unread(const ScheduleDatabase *database) const
{
    return std::find(unread_.begin(), unread_.end(), database) != unread_.end();
}

bool DatabaseCatalogue::EnsureLoaded(const ScheduleDatabase *database)
{
    if (!Unread(database))
        return true;
    LoadOthersNow();
    return Stored(database) != nullptr; // one that did not load is gone from the list
}

void DatabaseCatalogue::LoadFirstUntilOneLoads()
{
    while (!default_ && !databases_.empty()) {
        auto *front = dynamic_cast<FileDatabase *>(databases_.front().get());
        if (!front || !Unread(front))
            return;
        LoadNow(front);
    }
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
    FinishLoadingOthers();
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
    database->active = usedKeys_.contains(database->key);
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

    bool later = false; // left unread for the build to load later

    // Touches nothing outside this entry: runs alongside the others.
    void Load(QByteArray *buffer)
    {
        if (db)
            hr = db->LoadStore(&why, buffer);
    }
};

bool DatabaseCatalogue::ListFileDatabases(const QString &folder, std::vector<PendingFile> *files, int *error)
{
    QList<QByteArray> names;
    if (!ListXmlNames(folder, &names, error))
        return false;
    files->reserve(size_t(names.size()));
    for (const QByteArray &name : names) {
        PendingFile &file = files->emplace_back();
        file.path = folder + QDir::separator() + QFile::decodeName(name);
        file.badName = !IsUtf8(name);
        // The full path: a worker must not ask for the documents folder.
        if (!file.badName)
            file.db = std::make_unique<FileDatabase>(file.path);
    }
    return true;
}

void DatabaseCatalogue::AdoptFileDatabases(std::vector<PendingFile> &files)
{
    fileSkipsFrom_ = skipped_.size();
    fileOrder_.reserve(qsizetype(files.size()));
    databases_.reserve(databases_.size() + files.size());
    for (PendingFile &file : files) {
        fileOrder_ << file.path;
        if (file.badName) {
            Skip(file.path, LoadString(IDS_REASON_BAD_FILE_NAME));
            continue;
        }
        if (file.later && (usedKeys_.contains(file.path) || file.path == defaultKey_)) {
            // In use by the settings as this build reads them, though not
            // when the files began loading.
            file.hr = file.db->LoadStore(&file.why);
            file.later = false;
        }
        if (file.later)
            unread_.push_back(file.db.get());
        if (Failed(file.hr))
            Skip(file.path, file.why, file.path);
        else
            Mark(Adopt(std::move(file.db))); // one not read is never in use
    }
}

// The files of one build: listed, then loading while the scopes the workers
// need are held. Each worker takes the next file not yet taken.
class DatabaseCatalogue::FilesAhead {
public:
    // threads: 0 for one worker per core, else as Add counts them; none
    // gives the number by how many files there are to load. inUse: the keys
    // of the databases in use and of the default, whose files load now; the
    // others are left for the build to load later. onLead: when files of the
    // folder are in use, a worker lists the folder and then loads them with
    // the others, and the caller goes on at once.
    FilesAhead(std::optional<unsigned> threads, const QStringList &inUse, bool onLead = false)
        : folder(DocumentsFolder()), now_(inUse.begin(), inUse.end())
    {
        if (onLead && NamesFileInFolder()) {
            HoldScopes();
            try {
                lead_ = std::thread([this, threads] {
                    workers_ = 1; // this one
                    List(threads);
                    LoadFiles();
                });
                return;
            } catch (const std::system_error &) {
                // No thread to spare: listed here.
            }
        }
        List(threads);
    }
    ~FilesAhead()
    {
        listed_.wait();
        next_.store(nowFiles_.size(), std::memory_order_relaxed); // what is not begun is left
        if (lead_.joinable())
            lead_.join();
        loading_.clear();
    }
    // Workers up to what threads asks for (as BackgroundFor counts them: the
    // waiting thread included, 0 for one worker per core), one a file at most.
    void Add(unsigned threads)
    {
        listed_.wait();
        AddWorkers(threads);
    }
    void Wait()
    {
        listed_.wait();
        LoadFiles();
        if (lead_.joinable())
            lead_.join();
        loading_.clear();
    }

    // Set once listed: Add and Wait wait for that.
    std::vector<PendingFile> files;
    QString folder;
    int listError = 0;
    bool listed = false;

private:
    bool NamesFileInFolder() const
    {
        const QString prefix = folder + QDir::separator();
        return std::any_of(now_.begin(), now_.end(), [&prefix](const QString &key) { return key.startsWith(prefix); });
    }
    void HoldScopes()
    {
        if (zone_)
            return;
        zone_.emplace(); // the workers convert dates side by side
        growth_.emplace(); // and allocate side by side
        memo_.emplace();
    }
    void List(std::optional<unsigned> threads)
    {
        listed = ListFileDatabases(folder, &files, &listError);
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (files[i].db && now_.contains(files[i].path))
                nowFiles_.push_back(i);
            else
                files[i].later = true;
        }
        if (!nowFiles_.empty()) {
            HoldScopes();
            AddWorkers(threads ? *threads : EarlyWorkers(nowFiles_.size()) + 1);
        }
        listed_.count_down();
    }
    void AddWorkers(unsigned threads)
    {
        if (next_.load(std::memory_order_relaxed) >= nowFiles_.size())
            return; // nothing left: not even the cores need counting
        const unsigned wanted = unsigned(std::min<std::size_t>(
            nowFiles_.size(), threads == 0 ? std::max(1u, std::thread::hardware_concurrency()) : threads - 1));
        if (wanted <= workers_)
            return;
        const unsigned more = wanted - workers_;
        loading_.emplace_back(std::make_unique<BackgroundFor>(more, [this](std::size_t) { LoadFiles(); }, more + 1));
        workers_ = wanted;
    }
    void LoadFiles()
    {
        QByteArray buffer; // each file is read into the one before's
        for (std::size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < nowFiles_.size();)
            files[nowFiles_[i]].Load(&buffer);
    }

    const QSet<QString> now_; // the keys whose files load now
    std::vector<std::size_t> nowFiles_; // those files
    std::optional<ScopedTimeZonePin> zone_;
    std::optional<ScopedHeapGrowth> growth_;
    std::optional<ScopedLocalTimeMemo> memo_;
    std::latch listed_{1};
    std::thread lead_;
    std::atomic<std::size_t> next_{0};
    unsigned workers_ = 0;
    std::vector<std::unique_ptr<BackgroundFor>> loading_;
};

std::shared_ptr<DatabaseCatalogue::FilesAhead> DatabaseCatalogue::StartLoadingFiles()
{
    // Only which files load at once depends on the settings read here: the
    // build marks the databases by its own reading.
    return std::make_shared<FilesAhead>(std::nullopt, InUseKeys(ReadTextSetting(Setting::UsedDatabases),
                                                                ReadTextSetting(Setting::DefaultDB)),
                                        /*onLead=*/true);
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
    const QStringList used = usedList_.split(u',');
    usedKeys_ = QSet<QString>(used.begin(), used.end());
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
    LoadFirstUntilOneLoads();
    if (databases_.empty())
        CreateDefaultDatabase();
    ChooseDefault();
    if (othersOnWorkers_)
        StartLoadingOthers(othersDone_);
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
    FinishLoadingOthers();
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
    if (!database || !EnsureLoaded(database))
        return;
    default_ = database;
    WriteTextSetting(Setting::DefaultDB, database->key);
    SetDatabaseActive(database, true);
}

void DatabaseCatalogue::SetDatabaseActive(ScheduleDatabase *database, bool on)
{
    if (!database)
        return;
    if (!EnsureLoaded(database))
        return;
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
