// One edit of a 10,000-item "Device local" database: DeviceDatabase::Save
// against its floor in the same rounds, pugixml serialising the document
// plus one raw SQLite transaction writing the same text into a store of the
// same schema and PRAGMAs.
#include "../xml/BenchSupport.h"
#include "../xml/ScheduleGenerator.h"
#include "platform/ObjectStore.h"
#include "platform/Registry.h"
#include "storage/DeviceDatabase.h"
#include "storage/xml/XmlDocumentIO.h"

#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <pugixml.hpp>
#include <sqlite3.h>
#include <vector>

namespace {

using bench::Median;
using bench::Milliseconds;
using bench::StringWriter;

// A bare SQLite file laid out like the object store, written without it.
class RawStore {
public:
    explicit RawStore(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &db_);
        // The encoding and page size only take effect while the database is still empty, so they
        // precede the tables, and the page size must also come before WAL mode. The inserts leave
        // one record with three properties; the one with seq 2 holds the text that Write replaces.
        Exec("PRAGMA encoding = 'UTF-16le'; PRAGMA page_size = 65536;"
             "CREATE TABLE records(id INTEGER PRIMARY KEY AUTOINCREMENT);"
             "CREATE TABLE properties(record INTEGER NOT NULL REFERENCES records(id) ON DELETE CASCADE,"
             " seq INTEGER NOT NULL, propid INTEGER NOT NULL, value, PRIMARY KEY(record, seq));"
             "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;"
             "PRAGMA secure_delete = FAST;"
             "INSERT INTO records DEFAULT VALUES;"
             "INSERT INTO properties VALUES(1, 0, 1, 0), (1, 1, 2, 'big'), (1, 2, 3, '');");
        // Prepared once, so that Write does not pay for compiling the SQL each time.
        sqlite3_prepare_v2(db_, "UPDATE properties SET value = ?1 WHERE record = 1 AND seq = 2", -1, &update_,
                           nullptr);
    }
    ~RawStore()
    {
        // sqlite3_close refuses to close while a statement is still open, so the statement goes
        // first.
        sqlite3_finalize(update_);
        sqlite3_close(db_);
    }
    void Write(const QString &text)
    {
        // IMMEDIATE takes the write lock at the start instead of at the first change.
        Exec("BEGIN IMMEDIATE");
        // The length is in bytes, two for each UTF-16 unit: 3 units give 6. SQLITE_STATIC makes
        // SQLite use the string in place, so it must stay alive and unchanged through the step.
        sqlite3_bind_text16(update_, 1, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
        sqlite3_step(update_);
        // Without the reset, binding the next text to a statement already stepped would fail.
        sqlite3_reset(update_);
        Exec("COMMIT");
    }

private:
    void Exec(const char *sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *update_ = nullptr;
};

} // namespace

int main()
{
    QTemporaryDir dir;
    // Both point into the temporary directory before any store or database is made, to keep the
    // user's own settings out of the run.
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    qputenv("HOME", dir.path().toLocal8Bit());
    const QString path = dir.filePath("store.sqlite");
    if (!ObjectStore::Create(path))
        return 1;
    std::shared_ptr<ObjectStore> store = ObjectStore::Open(path);
    DeviceDatabase db(store);
    db.key = QStringLiteral("big");
    FillSchedule(db, 3334); // about 10,000 items
    // The first save is not timed; the rounds measure saving again after one edit.
    if (db.Save() != S_OK)
        return 1;
    RawStore raw(dir.filePath("raw.sqlite"));
    // Built once from the unedited schedule. The floor thus leaves out the cost of turning the
    // items into a document.
    const auto document = db.BuildDocument();
    raw.Write(SerializeDocumentText(*document));

    std::vector<double> floors, saves, ratios;
    for (int round = 0; round < 31; ++round) {
        // The floor covers serialising to UTF-8, converting that to UTF-16 and one transaction.
        const double floor = Milliseconds([&] {
            StringWriter out;
            document->save(out, PUGIXML_TEXT(""), pugi::format_raw, pugi::encoding_utf8);
            raw.Write(QString::fromUtf8(out.text.data(), qsizetype(out.text.size())));
        });
        // The text differs in each round, so every timed save has a real change to write. The edit
        // itself is outside the timing.
        db.lectures[0]->annotation = QStringLiteral("edit %1").arg(round);
        const double save = Milliseconds([&] { db.Save(); });
        floors.push_back(floor);
        saves.push_back(save);
        // Taken per round, so that a slow spell affects both sides of the division. The median of
        // these need not equal the quotient of the printed medians: saves 15, 20, 80 over floors
        // 10, 20, 40 give ratios 1.5, 1, 2 with median 1.5, while the medians 20 and 20 give 1.
        ratios.push_back(save / floor);
    }
    const std::size_t items = db.lectures.size() + db.courses.size() + db.tasks.size();
    std::printf("device save of one edit: %zu items; 31 rounds, medians; %d cores\n", items,
                QThread::idealThreadCount());
    const double ratio = Median(ratios);
    std::printf("%-26s %9.2f ms   floor %9.2f ms   ratio %.2f (target <= 2.0) %s\n", "DeviceDatabase::Save",
                Median(saves), Median(floors), ratio, ratio <= 2.0 ? "ok" : "MISSED");
    return 0;
}
