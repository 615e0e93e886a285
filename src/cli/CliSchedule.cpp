/*
 * Opens the local object store, builds the database catalogue over it and picks databases by name
 * for the commands. Open() has to succeed before Select() or Catalogue(), since both dereference
 * catalogue_.
 */
#include "cli/CliSchedule.h"

#include "model/ScheduleDatabase.h"
#include "platform/ObjectStore.h"
#include "storage/DatabaseCatalogue.h"

CliSchedule::CliSchedule() = default;
CliSchedule::~CliSchedule() = default;

bool CliSchedule::Open(bool writable, QString *error)
{
    const QString path = ObjectStorePath();
    int code = 0;
    std::unique_ptr<ObjectStore> store = ObjectStore::Open(path, &code);
    // Creation is tried just for writing commands; opening again refreshes code.
    if (!store && code == ObjectStore::NotFound && writable && ObjectStore::Create(path))
        store = ObjectStore::Open(path, &code);
    // A store that is merely missing is no error, so a reading command carries on with a null
    // store_.
    if (!store && code != ObjectStore::NotFound) {
        *error = QStringLiteral("cannot open the local store %1").arg(path);
        return false;
    }
    store_ = std::move(store);
    catalogue_ = std::make_unique<DatabaseCatalogue>(store_);
    catalogue_->BuildCatalogue();
    return true;
}

bool CliSchedule::Select(const QStringList &names, std::vector<ScheduleDatabase *> *out, QString *error) const
{
    out->clear();
    if (names.isEmpty()) {
        for (ScheduleDatabase *db : catalogue_->Databases())
            if (db->active)
                out->push_back(db);
        return true;
    }
    // One unknown name fails the whole selection, though *out may already hold earlier matches.
    for (const QString &name : names) {
        ScheduleDatabase *db = catalogue_->FindDatabase(name);
        if (!db) {
            *error = QStringLiteral("no database named \"%1\"").arg(name);
            return false;
        }
        out->push_back(db);
    }
    return true;
}
