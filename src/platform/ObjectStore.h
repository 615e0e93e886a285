#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;

// The device object store "QuillowXMLStore" on SQLite: numbered records of
// typed properties kept in order. Reads auto-advance, so successive ReadNext
// calls after SeekFirst enumerate every record in record order.
class ObjectStore {
public:
    // Property identifier = id * 65536 + value type.
    enum PropertyType : quint32 { Int32 = 3, String = 31 };
    static constexpr quint32 PropertyId(quint32 id, PropertyType type) { return id * 65536 + type; }

    struct Property {
        quint32 id;     // id * 65536 + type
        QVariant value; // int for Int32, QString for String
    };
    using Properties = QList<Property>;

    // Error codes of Open.
    enum OpenError { NoError = 0, NotFound = 2, NotAStore = 13 };

    // Opens an existing store; on failure *error is NotFound when the file is
    // missing, NotAStore when it is not a store of ours. A file that is
    // rejected is left byte-identical.
    static std::unique_ptr<ObjectStore> Open(const QString &path, int *error = nullptr);
    // A new, empty store; fails when the file exists.
    static bool Create(const QString &path);
    // Removes the store file with its journal files.
    static bool Destroy(const QString &path);

    ~ObjectStore();
    ObjectStore(const ObjectStore &) = delete;
    ObjectStore &operator=(const ObjectStore &) = delete;

    QString Path() const { return path_; }

    void SeekFirst();
    // Positions at recordId; false when there is no such record.
    bool SeekTo(quint32 recordId);
    // Reads the record at the current position and moves past it; false when
    // there is no further record or the read fails.
    bool ReadNext(quint32 *recordId, Properties *properties);
    // Replaces the properties of recordId, or creates a record when recordId
    // is 0. Returns the record's id, 0 on failure (nothing changed then).
    quint32 Write(quint32 recordId, const Properties &properties);
    bool Delete(quint32 recordId);
    int RecordCount() const;

private:
    ObjectStore(sqlite3 *db, const QString &path);
    bool Exec(const char *sql);
    bool WriteProperties(quint32 recordId, const Properties &properties);
    int PropertyCount(quint32 recordId) const;

    sqlite3 *db_;
    QString path_;
    qint64 position_ = 0; // smallest record id the next read may return
};

// QuillowXMLStore.sqlite in the application data folder, which is created
// when missing.
QString ObjectStorePath();
