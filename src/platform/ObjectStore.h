#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;

// The device object store "QuillowXMLStore" on SQLite: numbered records of
// typed properties kept in order. Reads auto-advance, so successive ReadNext
// calls after SeekFirst enumerate every record in record order.
//
// Every operation that can fail takes an optional QString *error that
// receives the reason: SQLite's own message or the system's.
class ObjectStore {
public:
    // Property identifier = id * 65536 + value type.
    enum PropertyType : quint32 { Int32 = 3, String = 31 };
    static constexpr quint32 PropertyId(quint32 id, PropertyType type) { return id * 65536 + type; }

    // Record ids are SQLite's row ids, kept whole: a file written by another
    // program may hold any 64-bit id.
    using RecordId = qint64;

    struct Property {
        quint32 id;     // id * 65536 + type
        QVariant value; // int for Int32, QString for String
    };
    using Properties = QList<Property>;

    // Error codes of Open.
    enum OpenError { NoError = 0, NotFound = 2, NotAStore = 13 };

    // Opens an existing store; on failure *code is NotFound when the file is
    // missing or empty (a 0-byte file holds nothing: a creation that was cut
    // short), NotAStore otherwise. A file that is rejected is left
    // byte-identical. A store that cannot be written (read-only file or
    // folder) opens read-only: see ReadOnly().
    static std::unique_ptr<ObjectStore> Open(const QString &path, int *code = nullptr, QString *error = nullptr);
    // A new, empty store, built aside and moved into place only when
    // complete; fails when anything but an empty file is at the path. Never
    // removes what it did not make.
    static bool Create(const QString &path, QString *error = nullptr);
    // Removes the store file with its journal files.
    static bool Destroy(const QString &path, QString *error = nullptr);

    ~ObjectStore();
    ObjectStore(const ObjectStore &) = delete;
    ObjectStore &operator=(const ObjectStore &) = delete;

    QString Path() const { return path_; }
    bool ReadOnly() const { return readOnly_; }

    void SeekFirst();
    // Reads every record once and forgets it, so that a later pass over the
    // records (on any thread) finds their pages in the connection's cache.
    void ReadAhead();
    // Positions at recordId; false when there is no such record.
    bool SeekTo(RecordId recordId, QString *error = nullptr);
    // Reads the record at the current position and moves past it. False when
    // there is no further record (*error empty) or the read fails (*error set).
    bool ReadNext(RecordId *recordId, Properties *properties, QString *error = nullptr);
    // Replaces the properties of recordId, or creates a record when recordId
    // is 0, in one transaction. Returns the record's id, 0 on failure
    // (nothing changed then).
    RecordId Write(RecordId recordId, const Properties &properties, QString *error = nullptr);
    bool Delete(RecordId recordId, QString *error = nullptr);
    int RecordCount() const;
    // Changes whenever another connection (another process) has committed a
    // change to the store since the last call; never for this one's writes.
    qint64 DataVersion() const;

    // How long a write waits for another process's lock before it fails: a
    // moment, never long enough to freeze the window.
    static constexpr int kBusyTimeoutMs = 250;

private:
    ObjectStore(sqlite3 *db, const QString &path, bool readOnly);
    bool Exec(const char *sql, QString *error = nullptr);
    bool WriteProperties(RecordId recordId, const Properties &properties);
    int PropertyCount(RecordId recordId) const;
    QString LastError() const;

    struct ReadStatements;
    ReadStatements &Reads();

    sqlite3 *db_;
    std::unique_ptr<ReadStatements> reads_; // prepared once: every pass over the records uses them
    QString path_;
    bool readOnly_;
    qint64 position_ = 0; // smallest record id the next read may return
};

// QuillowXMLStore.sqlite in the application data folder, which is created
// when missing.
QString ObjectStorePath();
