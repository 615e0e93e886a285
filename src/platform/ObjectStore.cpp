#include "platform/ObjectStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

namespace {

// Marks the file as ours ("QLWS") and fixes the layout of the tables.
constexpr int kApplicationId = 0x514C5753;
constexpr int kSchemaVersion = 1;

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
static_assert(kApplicationId == 1363957587);

// One prepared statement, finalised on scope exit.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt *get() const { return stmt_; }
    bool bind(int index, qint64 value) { return ok() && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK; }
    // The text must outlive the statement's steps.
    bool bindText(int index, const QString &text)
    {
        return ok() && sqlite3_bind_text16(stmt_, index, text.utf16(), int(text.size() * 2), SQLITE_STATIC) == SQLITE_OK;
    }
    int step() { return ok() ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    bool reset() { return ok() && sqlite3_reset(stmt_) == SQLITE_OK; }

private:
    sqlite3_stmt *stmt_ = nullptr;
};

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
    switch (propertyId & 0xFFFF) {
    case ObjectStore::Int32:
        return sqlite3_column_int(stmt, column);
    case ObjectStore::String: {
        const void *text = sqlite3_column_text16(stmt, column);
        const int bytes = sqlite3_column_bytes16(stmt, column);
        return QString::fromUtf16(static_cast<const char16_t *>(text), bytes / 2);
    }
    default: {
        const void *blob = sqlite3_column_blob(stmt, column);
        return QByteArray(static_cast<const char *>(blob), sqlite3_column_bytes(stmt, column));
    }
    }
}

} // namespace

ObjectStore::ObjectStore(sqlite3 *db, const QString &path) : db_(db), path_(path) {}

ObjectStore::~ObjectStore()
{
    sqlite3_close_v2(db_);
}

std::unique_ptr<ObjectStore> ObjectStore::Open(const QString &path, int *error)
{
    auto fail = [error](int code) {
        if (error) *error = code;
        return nullptr;
    };
    if (!QFileInfo(path).isFile())
        return fail(QFileInfo::exists(path) ? NotAStore : NotFound);
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return fail(NotAStore);
    }
    sqlite3_busy_timeout(db, 5000);
    if (!IsOurStore(db)) {
        sqlite3_close_v2(db);
        return fail(NotAStore);
    }
    std::unique_ptr<ObjectStore> store(new ObjectStore(db, path));
    // Only now that the file is known to be ours may anything write to it.
    store->Exec("PRAGMA journal_mode = WAL");
    store->Exec("PRAGMA synchronous = NORMAL");
    store->Exec("PRAGMA foreign_keys = ON");
    // Old documents need not be zeroed page by page; free pages are reused.
    store->Exec("PRAGMA secure_delete = FAST");
    if (error) *error = NoError;
    return store;
}

bool ObjectStore::Create(const QString &path)
{
    if (QFileInfo::exists(path))
        return false;
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const bool ok = rc == SQLITE_OK && sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    if (!ok)
        Destroy(path);
    return ok;
}

bool ObjectStore::Destroy(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QFile::remove(path);
    return !QFileInfo::exists(path);
}

bool ObjectStore::Exec(const char *sql)
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void ObjectStore::SeekFirst()
{
    position_ = 0;
}

bool ObjectStore::SeekTo(quint32 recordId)
{
    Statement s(db_, "SELECT 1 FROM records WHERE id = ?");
    if (!s.bind(1, recordId) || s.step() != SQLITE_ROW)
        return false;
    position_ = recordId;
    return true;
}

bool ObjectStore::ReadNext(quint32 *recordId, Properties *properties)
{
    Statement next(db_, "SELECT id FROM records WHERE id >= ? ORDER BY id LIMIT 1");
    if (!next.bind(1, position_) || next.step() != SQLITE_ROW)
        return false;
    const qint64 id = sqlite3_column_int64(next.get(), 0);
    Statement props(db_, "SELECT propid, value FROM properties WHERE record = ? ORDER BY seq");
    if (!props.bind(1, id))
        return false;
    Properties read;
    int rc;
    while ((rc = props.step()) == SQLITE_ROW) {
        const quint32 propertyId = quint32(sqlite3_column_int64(props.get(), 0));
        read.append({propertyId, ColumnValue(props.get(), 1, propertyId)});
    }
    if (rc != SQLITE_DONE)
        return false;
    position_ = id + 1;
    if (recordId) *recordId = quint32(id);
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
    case ObjectStore::String:
        *text = p.value.toString();
        return p.value.canConvert<QString>() && s.bindText(index, *text);
    default:
        return false;
    }
}

} // namespace

int ObjectStore::PropertyCount(quint32 recordId) const
{
    Statement s(db_, "SELECT count(*) FROM properties WHERE record = ?");
    return s.bind(1, recordId) && s.step() == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
}

bool ObjectStore::WriteProperties(quint32 recordId, const Properties &properties)
{
    // A record keeping its number of properties is updated in place, which
    // rewrites a large text's pages instead of freeing and reallocating them.
    const bool inPlace = PropertyCount(recordId) == properties.size();
    if (!inPlace) {
        Statement clear(db_, "DELETE FROM properties WHERE record = ?");
        if (!clear.bind(1, recordId) || clear.step() != SQLITE_DONE)
            return false;
    }
    Statement write(db_, inPlace ? "UPDATE properties SET propid = ?3, value = ?4 WHERE record = ?1 AND seq = ?2"
                                 : "INSERT INTO properties(record, seq, propid, value) VALUES(?1, ?2, ?3, ?4)");
    for (int seq = 0; seq < properties.size(); ++seq) {
        QString text; // outlives the step of a bound string
        const bool bound = write.bind(1, recordId) && write.bind(2, seq) && write.bind(3, properties[seq].id)
                           && BindValue(write, 4, properties[seq], &text);
        if (!bound || write.step() != SQLITE_DONE || !write.reset())
            return false;
    }
    return true;
}

quint32 ObjectStore::Write(quint32 recordId, const Properties &properties)
{
    if (!Exec("BEGIN IMMEDIATE"))
        return 0;
    qint64 id = recordId;
    bool ok = true;
    if (id == 0) {
        Statement insert(db_, "INSERT INTO records DEFAULT VALUES");
        ok = insert.step() == SQLITE_DONE;
        id = sqlite3_last_insert_rowid(db_);
        ok = ok && id > 0 && id <= 0xFFFFFFFFLL;
    } else {
        Statement exists(db_, "SELECT 1 FROM records WHERE id = ?");
        ok = exists.bind(1, id) && exists.step() == SQLITE_ROW;
    }
    ok = ok && WriteProperties(quint32(id), properties);
    if (!ok || !Exec("COMMIT")) {
        Exec("ROLLBACK");
        return 0;
    }
    return quint32(id);
}

bool ObjectStore::Delete(quint32 recordId)
{
    if (!Exec("BEGIN IMMEDIATE"))
        return false;
    Statement props(db_, "DELETE FROM properties WHERE record = ?");
    Statement record(db_, "DELETE FROM records WHERE id = ?");
    const bool ok = props.bind(1, recordId) && props.step() == SQLITE_DONE && record.bind(1, recordId)
                    && record.step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
    if (!ok || !Exec("COMMIT")) {
        Exec("ROLLBACK");
        return false;
    }
    return true;
}

int ObjectStore::RecordCount() const
{
    bool ok = false;
    return QueryInt(db_, "SELECT count(*) FROM records", &ok);
}

QString ObjectStorePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/QuillowXMLStore.sqlite");
}
