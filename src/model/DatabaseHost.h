#pragma once

class ScheduleDatabase;

// What a database needs of the catalogue that holds it: a rename of the
// default database must record the new key as the default.
class DatabaseHost {
public:
    virtual ~DatabaseHost() = default;
    virtual ScheduleDatabase *DefaultDatabase() const = 0;
    virtual void SetDefaultDatabase(ScheduleDatabase *database) = 0;
};
