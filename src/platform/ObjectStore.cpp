/*
 * Keeps numbered records, each an ordered list of typed properties, in one SQLite file. Create
 * builds an empty store under a temporary name and moves it into place; Open accepts a file only
 * once its marks and tables match, and changes its journal mode only after that. Reading goes
 * through a position shared by SeekFirst, SeekTo, ReadNext and ReadAhead, while Write and Delete
 * each run in a transaction of their own that is rolled back on failure. Methods report failure by
 * their return value and put the reason into an optional error string.
 */
#include "platform/ObjectStore.h"

#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Marks the file as ours ("QLWS") and fixes the layout of the tables.
constexpr int kApplicationId = 0x514C5753;
// Must equal the user_version written out in kSchema, which no assertion ties to it. IsOurStore
// refuses a file with another number.
constexpr int kSchemaVersion = 1;

// Encoding and page size take effect only while the file is still empty, so they come before the
// first table. AUTOINCREMENT keeps the id of a deleted record from being given out again. The
// value column has no declared type, so integers and text are stored just as they are bound.
const char *const kSchema =
    "PRAGMA encoding = 'UTF-16le';"
    // Documents are large text values: big pages keep their overflow chains short.
    "PRAGMA page_size = 65536;"
    "PRAGMA application_id = 1363957587;"
    "PRAGMA user_version = 1;"
    "BEGIN;"
    "CREATE TABLE records(id INTEGER PRIMARY KEY AUTOINCREMENT);"
    "CREATE TABLE properties("
    "  record INTEGER NOT NULL REFERENCES records(id) ON DELETE CASCADE,"
    "  seq INTEGER NOT NULL,"
    "  propid INTEGER NOT NULL,"
    "  value,"
    "  PRIMARY KEY(record, seq));"
    "COMMIT;";
// The schema text has to spell the id in decimal, since a string literal cannot use the constant;
// this stops the build if the two drift apart.
static_assert(kApplicationId == 1363957587);

// One prepared statement, finalised on scope exit.
class Statement {
public:
    // A failed prepare is not reported here: the statement stays null, bind then gives false and
    // step SQLITE_ERROR, so callers need to check only those.
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalise the same statement twice.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt *get() const { return stmt_; }
    bool bind(int index, qint64 value) { return ok() && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK; }
    // The text must outlive the statement's steps.
    bool bindText(int index, const QString &text)
    {
        // The length is in bytes, two for each UTF-16 unit, so 5 units give 10. SQLITE_STATIC
        // makes SQLite keep the pointer instead of copying the text.
        return ok() && sqlite3_bind_text16(stmt_, index, text.utf16(), int(text.size() * 2), SQLITE_STATIC) == SQLITE_OK;
    }
    int step() { return ok() ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    // Also gives false when the last step failed, because sqlite3_reset returns that step's error
    // again. Bound values survive a reset.
    bool reset() { return ok() && sqlite3_reset(stmt_) == SQLITE_OK; }

private:
    sqlite3_stmt *stmt_ = nullptr;
};

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString SqliteError(sqlite3 *db)
{
    return QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(db)));
}

// Gives 0 when there is no row, which is also a possible result, so callers must look at ok.
int QueryInt(sqlite3 *db, const char *sql, bool *ok)
{
    Statement s(db, sql);
    *ok = s.step() == SQLITE_ROW;
    return *ok ? sqlite3_column_int(s.get(), 0) : 0;
}

// Read-only checks that the file is a store of ours; writes nothing.
bool IsOurStore(sqlite3 *db)
{
    bool ok = false;
    // The call on the left sets ok before the right side reads it. As SQLite does not read a file
    // on opening it, this first query is also where a file that is no database fails.
    if (QueryInt(db, "PRAGMA application_id", &ok) != kApplicationId || !ok)
        return false;
    if (QueryInt(db, "PRAGMA user_version", &ok) != kSchemaVersion || !ok)
        return false;
    const int tables = QueryInt(db,
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('records', 'properties')", &ok);
    return ok && tables == 2;
}

QVariant ColumnValue(sqlite3_stmt *stmt, int column, quint32 propertyId)
{
    // The type sits in the low 16 bits of the id; ids that differ only above them are read alike.
    switch (propertyId & 0xFFFF) {
    case ObjectStore::Int32:
        return sqlite3_column_int(stmt, column);
    case ObjectStore::String: {
        // The text must be fetched before its length: the first call converts to UTF-16 if needed,
        // and the second then counts the bytes of that form. Halved, 10 bytes are 5 units. The
        // pointer lasts only until the next step, so the string takes a copy.
        const void *text = sqlite3_column_text16(stmt, column);
        const int bytes = sqlite3_column_bytes16(stmt, column);
        return QString::fromUtf16(static_cast<const char16_t *>(text), bytes / 2);
    }
    // Any other type is handed out as raw bytes, although BindValue refuses to write one.
    default: {
        const void *blob = sqlite3_column_blob(stmt, column);
        return QByteArray(static_cast<const char *>(blob), sqlite3_column_bytes(stmt, column));
    }
    }
}


QString QueryText(sqlite3 *db, const char *sql)
{
    Statement s(db, sql);
    if (s.step() != SQLITE_ROW)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0)));
}

// Opens the file and checks that it is ours; null with the reason otherwise.
sqlite3 *OpenOurs(const QByteArray &name, int flags, QString *error)
{
    // SQLite usually sets the handle even when opening fails, so that the message can be read from
    // it; it stays null only when memory ran out.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(name.constData(), &db, flags, nullptr) == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, ObjectStore::kBusyTimeoutMs);
        if (IsOurStore(db))
            return db;
        const int rc = sqlite3_errcode(db);
        // A failed query says why; a query that worked found another file.
        SetError(error, rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE
                            ? SqliteError(db)
                            : LoadString(IDS_REASON_NOT_OUR_STORE));
    } else {
        SetError(error, db ? SqliteError(db) : LoadString(IDS_REASON_OUT_OF_MEMORY));
    }
    // Reached on both failures. The message was copied before this, since its memory belongs to
    // the connection.
    sqlite3_close_v2(db);
    return nullptr;
}

// A store that may not be written: the file or its folder is not writable.
bool Unwritable(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    // The folder counts too, because SQLite creates its journal, log and index files beside the
    // store.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::access(file.constData(), W_OK) != 0 || ::access(folder.constData(), W_OK) != 0;
}

} // namespace

// The two queries ReadNext runs for every record, kept prepared between calls. The first finds the
// smallest id not below the position, so gaps left by deleted records are skipped.
struct ObjectStore::ReadStatements {
    explicit ReadStatements(sqlite3 *db)
        : next(db, "SELECT id FROM records WHERE id >= ? ORDER BY id LIMIT 1"),
          properties(db, "SELECT propid, value FROM properties WHERE record = ? ORDER BY seq") {}
    Statement next;
    Statement properties;
};

ObjectStore::ObjectStore(sqlite3 *db, const QString &path, bool readOnly)
    : db_(db), path_(path), readOnly_(readOnly) {}

ObjectStore::~ObjectStore()
{
    // The statements go first: sqlite3_close_v2 would otherwise put off the real closing until the
    // last of them is finalised.
    reads_.reset();
    sqlite3_close_v2(db_);
}

ObjectStore::ReadStatements &ObjectStore::Reads()
{
    // Prepares both anew if either failed last time, so one passing error does not disable reading
    // for good.
    if (!reads_ || !reads_->next.ok() || !reads_->properties.ok())
        reads_ = std::make_unique<ReadStatements>(db_);
    return *reads_;
}

QString ObjectStore::LastError() const
{
    return SqliteError(db_);
}

std::unique_ptr<ObjectStore> ObjectStore::Open(const QString &path, int *code, QString *error)
{
    auto fail = [code, error](int c, const QString &why) {
        if (code) *code = c;
        SetError(error, why);
        return nullptr;
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Only a missing file or folder is NotFound. Other failures, such as a folder that may not be
    // searched, are NotAStore, so the caller can tell an absent store from an unreachable one.
    if (::stat(name.constData(), &st) != 0)
        return fail(errno == ENOENT || errno == ENOTDIR ? NotFound : NotAStore, SystemError(errno));
    if (!S_ISREG(st.st_mode))
        return fail(NotAStore, LoadString(IDS_REASON_NOT_REGULAR));
    // SQLite would take an empty file for a new database. It counts as NotFound here, in keeping
    // with Create, which may replace such a file.
    if (st.st_size == 0)
        return fail(NotFound, LoadString(IDS_REASON_EMPTY_FILE));

    const bool readOnly = Unwritable(path);
    QString why;
    // Neither set of flags includes SQLITE_OPEN_CREATE, so a file that vanished since the check
    // above is not made anew.
    sqlite3 *db = OpenOurs(name, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, &why);
    if (!db && readOnly) {
        // A write-ahead log store in a folder that cannot take its index
        // file opens only as immutable; nothing writes it here anyway.
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
        // Passing no error string keeps the reason from the first attempt, which is the one
        // reported if this fails too.
        db = OpenOurs(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    if (!db)
        return fail(NotAStore, why);
    // From here the store owns the connection, so each failure below closes it on return.
    std::unique_ptr<ObjectStore> store(new ObjectStore(db, path, readOnly));
    if (!readOnly) {
        // Only now that the file is known to be ours may anything write to it.
        if (QueryText(db, "PRAGMA journal_mode = WAL").compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return fail(NotAStore, FormatString(IDS_REASON_NO_WAL, {store->LastError()}));
        QString pragmaError;
        // WAL mode is remembered in the file, but these settings belong to the connection and must
        // be made at every opening. Without foreign_keys, the schema's REFERENCES and cascade
        // would have no effect.
        if (!store->Exec("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;"
                         // Old documents need not be zeroed page by page; free pages are reused.
                         "PRAGMA secure_delete = FAST;", &pragmaError))
            return fail(NotAStore, pragmaError);
    }
    if (code) *code = NoError;
    return store;
}

namespace {

// Moves the finished store into place without replacing anything but an
// empty file that `emptyTarget` says was there.
bool PlaceStore(const QByteArray &temp, const QByteArray &target, bool emptyTarget, QString *error)
{
    if (emptyTarget) {
        struct stat st {};
        // Looks again just before the move, as rename replaces what it finds: a file that has
        // gained content since Create looked is kept. If the empty file has gone, the move still
        // goes ahead.
        if (::stat(target.constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size != 0)) {
            SetError(error, SystemError(EEXIST));
            return false;
        }
        if (::rename(temp.constData(), target.constData()) != 0) {
            SetError(error, SystemError(errno));
            return false;
        }
        return true;
    }
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes mean that the flag or the call is not supported, and lead to the fallback
    // below. Others, such as EEXIST for a name taken meanwhile, are final.
    if (errno != EINVAL && errno != ENOSYS) {
        SetError(error, SystemError(errno));
        return false;
    }
    // A file system without RENAME_NOREPLACE: a hard link fails on an existing name too.
    if (::link(temp.constData(), target.constData()) != 0) {
        SetError(error, SystemError(errno));
        return false;
    }
    ::unlink(temp.constData());
    return true;
}

} // namespace

bool ObjectStore::Create(const QString &path, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat st {};
    bool emptyTarget = false;
    if (::stat(target.constData(), &st) == 0) {
        emptyTarget = S_ISREG(st.st_mode) && st.st_size == 0;
        if (!emptyTarget) {
            SetError(error, SystemError(EEXIST));
            return false;
        }
    }
    // The temporary file lies in the target's own folder, since neither a rename nor a hard link
    // can cross file systems.
    QByteArray temp = target + ".new-XXXXXX";
    // Writes the chosen letters over the X's in temp, so temp then holds the real name. The file
    // it creates is empty, which SQLite opens as a new database without needing the create flag.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        SetError(error, SystemError(errno));
        return false;
    }
    ::close(fd);
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(temp.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
              && sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        SetError(error, db ? SqliteError(db) : LoadString(IDS_REASON_OUT_OF_MEMORY));
    // Closed before the move, so that SQLite has finished with the temporary name.
    sqlite3_close_v2(db);
    ok = ok && PlaceStore(temp, target, emptyTarget, error);
    // Only the file made here is removed; whatever is at the path stays.
    if (!ok) {
        ::unlink(temp.constData());
        ::unlink((temp + "-journal").constData());
    }
    return ok;
}

bool ObjectStore::Destroy(const QString &path, QString *error)
{
    bool ok = true;
    // The main file goes last: a journal or log left behind without it could be taken for part of
    // a new store at the same path. The loop goes on after a failure but reports the first one,
    // and files that do not exist count as removed.
    for (const char *suffix : {"-journal", "-wal", "-shm", ""}) {
        const QByteArray name = QFile::encodeName(path + QLatin1String(suffix));
        if (::unlink(name.constData()) != 0 && errno != ENOENT) {
            if (ok)
                SetError(error, SystemError(errno));
            ok = false;
        }
    }
    return ok;
}

bool ObjectStore::Exec(const char *sql, QString *error)
{
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    SetError(error, LastError());
    return false;
}

void ObjectStore::SeekFirst()
{
    // Ids start at 1, so 0 lies before every record.
    position_ = 0;
}

void ObjectStore::ReadAhead()
{
    // Reads the whole store without keeping anything, only to bring its pages into the cache. The
    // walk uses the shared position, which is put back afterwards; an error just ends it early.
    const RecordId kept = position_;
    SeekFirst();
    while (ReadNext(nullptr, nullptr)) {
    }
    position_ = kept;
}

bool ObjectStore::SeekTo(RecordId recordId, QString *error)
{
    Statement s(db_, "SELECT 1 FROM records WHERE id = ?");
    const int rc = s.bind(1, recordId) ? s.step() : SQLITE_ERROR;
    if (rc != SQLITE_ROW) {
        SetError(error, rc == SQLITE_DONE ? LoadString(IDS_REASON_NO_RECORD) : LastError());
        return false;
    }
    // Set only once the record is found, so a failed seek leaves the position alone. The next
    // ReadNext returns this record, or the one after it if it has been deleted meanwhile.
    position_ = recordId;
    return true;
}

bool ObjectStore::ReadNext(RecordId *recordId, Properties *properties, QString *error)
{
    // Clearing the text lets callers tell the two false results apart: empty means no more
    // records, anything else is a failure.
    SetError(error, QString());
    ReadStatements &reads = Reads();
    // Reset when done: a statement left stepped holds its read transaction open.
    const auto done = qScopeGuard([&reads] {
        reads.next.reset();
        reads.properties.reset();
    });
    Statement &next = reads.next;
    const int found = next.bind(1, position_) ? next.step() : SQLITE_ERROR;
    if (found != SQLITE_ROW) {
        if (found != SQLITE_DONE)
            SetError(error, LastError());
        return false;
    }
    const qint64 id = sqlite3_column_int64(next.get(), 0);
    // The first statement is still on its row here and holds the read transaction open, so the
    // properties come from the same state of the store as the id, even if another connection
    // commits in between.
    Statement &props = reads.properties;
    if (!props.bind(1, id)) {
        SetError(error, LastError());
        return false;
    }
    // Collected apart, so that a failure halfway leaves the caller's list untouched.
    Properties read;
    int rc;
    while ((rc = props.step()) == SQLITE_ROW) {
        if (!properties)
            continue; // stepped through all the same, so that its pages are read
        const quint32 propertyId = quint32(sqlite3_column_int64(props.get(), 0));
        read.append({propertyId, ColumnValue(props.get(), 1, propertyId)});
    }
    if (rc != SQLITE_DONE) {
        SetError(error, LastError());
        return false;
    }
    // Moves on only after the whole record was read, so a failed call can be repeated. With
    // records 3 and 7 and position 4, the call returns 7 and leaves 8.
    position_ = id + 1;
    if (recordId) *recordId = id;
    if (properties) *properties = std::move(read);
    return true;
}

namespace {

// Binds one property's value; false when it does not fit the property's type.
bool BindValue(Statement &s, int index, const ObjectStore::Property &p, QString *text)
{
    switch (p.id & 0xFFFF) {
    case ObjectStore::Int32: {
        bool isInt = false;
        const int value = p.value.toInt(&isInt);
        return isInt && s.bind(index, value);
    }
    // The caller owns the text because SQLite reads it during the step, after this function has
    // returned.
    case ObjectStore::String:
        *text = p.value.toString();
        return p.value.canConvert<QString>() && s.bindText(index, *text);
    default:
        return false;
    }
}

} // namespace

int ObjectStore::PropertyCount(RecordId recordId) const
{
    Statement s(db_, "SELECT count(*) FROM properties WHERE record = ?");
    // Gives -1 on failure, which never equals a list's size, so WriteProperties then takes the
    // path that deletes and inserts. An unknown record gives 0.
    return s.bind(1, recordId) && s.step() == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
}

bool ObjectStore::WriteProperties(RecordId recordId, const Properties &properties)
{
    // A record keeping its number of properties is updated in place, which
    // rewrites a large text's pages instead of freeing and reallocating them.
    const bool inPlace = PropertyCount(recordId) == properties.size();
    // Updating in place relies on seq running from 0 without gaps, as the inserts below number it.
    // With 3 stored and 3 given, rows 0 to 2 are updated; with 3 stored and 2 given, all are
    // deleted and 0 and 1 inserted. This needs the caller's transaction, or a failure would leave
    // the record half written.
    if (!inPlace) {
        Statement clear(db_, "DELETE FROM properties WHERE record = ?");
        if (!clear.bind(1, recordId) || clear.step() != SQLITE_DONE)
            return false;
    }
    // Numbered parameters let both forms share the bindings below, although they name the columns
    // in a different order.
    Statement write(db_, inPlace ? "UPDATE properties SET propid = ?3, value = ?4 WHERE record = ?1 AND seq = ?2"
                                 : "INSERT INTO properties(record, seq, propid, value) VALUES(?1, ?2, ?3, ?4)");
    for (int seq = 0; seq < properties.size(); ++seq) {
        QString text; // outlives the step of a bound string
        const bool bound = write.bind(1, recordId) && write.bind(2, seq) && write.bind(3, properties[seq].id)
                           && BindValue(write, 4, properties[seq], &text);
        // Without the reset, the bindings of the next round would be refused.
        if (!bound || write.step() != SQLITE_DONE || !write.reset())
            return false;
    }
    return true;
}

ObjectStore::RecordId ObjectStore::Write(RecordId recordId, const Properties &properties, QString *error)
{
    if (readOnly_) {
        SetError(error, LoadString(IDS_REASON_STORE_READ_ONLY));
        return 0;
    }
    // Takes the write lock at once, so that waiting for another writer happens here, within the
    // busy timeout, and not after part of the work is done.
    if (!Exec("BEGIN IMMEDIATE", error))
        return 0;
    qint64 id = recordId;
    bool ok = true;
    QString why;
    // Id 0 asks for a new record. Any other id must already exist and is not created.
    if (id == 0) {
        Statement insert(db_, "INSERT INTO records DEFAULT VALUES");
        ok = insert.step() == SQLITE_DONE;
        id = sqlite3_last_insert_rowid(db_);
        // The row id is that of the last successful insert on this connection, so it counts only
        // if this insert worked.
        ok = ok && id > 0;
    } else {
        Statement exists(db_, "SELECT 1 FROM records WHERE id = ?");
        const int rc = exists.bind(1, id) ? exists.step() : SQLITE_ERROR;
        ok = rc == SQLITE_ROW;
        if (rc == SQLITE_DONE)
            why = LoadString(IDS_REASON_NO_RECORD);
    }
    ok = ok && WriteProperties(id, properties);
    if (ok)
        ok = Exec("COMMIT", &why);
    else if (why.isEmpty())
        why = sqlite3_errcode(db_) == SQLITE_OK || sqlite3_errcode(db_) == SQLITE_DONE
                  ? LoadString(IDS_REASON_BAD_PROPERTY)
                  : LastError();
    // Also reached when COMMIT itself failed, which can leave the transaction open. The reason was
    // saved beforehand, because the rollback replaces the connection's last error.
    if (!ok) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        SetError(error, why);
        return 0;
    }
    return id;
}

bool ObjectStore::Delete(RecordId recordId, QString *error)
{
    if (readOnly_) {
        SetError(error, LoadString(IDS_REASON_STORE_READ_ONLY));
        return false;
    }
    if (!Exec("BEGIN IMMEDIATE", error))
        return false;
    Statement props(db_, "DELETE FROM properties WHERE record = ?");
    Statement record(db_, "DELETE FROM records WHERE id = ?");
    bool ok = props.bind(1, recordId) && props.step() == SQLITE_DONE && record.bind(1, recordId)
              && record.step() == SQLITE_DONE;
    QString why = ok ? QString() : LastError();
    // Counts the rows of the last statement, the one on records, without cascaded deletions: 0
    // means there was no such record, while one without properties still gives 1.
    if (ok && sqlite3_changes(db_) != 1) {
        ok = false;
        why = LoadString(IDS_REASON_NO_RECORD);
    }
    if (ok)
        ok = Exec("COMMIT", &why);
    if (!ok) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        SetError(error, why);
    }
    return ok;
}

int ObjectStore::RecordCount() const
{
    bool ok = false;
    // A failed query also gives 0, so the count alone does not prove the store empty.
    return QueryInt(db_, "SELECT count(*) FROM records", &ok);
}

qint64 ObjectStore::DataVersion() const
{
    // The number changes when another connection commits, not through this store's own writes.
    // Only values taken from the same open store can be compared; -1 means the query failed.
    Statement s(db_, "PRAGMA data_version");
    return s.step() == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : -1;
}

QString ObjectStorePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Create makes only the file, so its folder has to exist beforehand.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/QuillowXMLStore.sqlite");
}
