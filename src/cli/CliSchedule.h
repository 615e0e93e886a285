#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class DatabaseCatalogue;
class ObjectStore;
class ScheduleDatabase;

// The stores and the catalogue as the program builds them, without a window.
class CliSchedule {
public:
    CliSchedule();
    ~CliSchedule();

    // Opens the object store (creating it when writable and missing) and
    // builds the catalogue.
    bool Open(bool writable, QString *error);
    DatabaseCatalogue &Catalogue() { return *catalogue_; }

    // The databases named (by display name), or the databases in use when
    // names is empty; false with the unknown name in *error.
    bool Select(const QStringList &names, std::vector<ScheduleDatabase *> *out, QString *error) const;

private:
    std::shared_ptr<ObjectStore> store_;
    std::unique_ptr<DatabaseCatalogue> catalogue_;
};
