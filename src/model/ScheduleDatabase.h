#pragma once
#include "model/Course.h"
#include "model/Lecture.h"
#include "model/Task.h"
#include "platform/HResult.h"

#include <QString>
#include <memory>
#include <vector>

class DatabaseHost;

// One named collection of courses, lectures and tasks, held whole in memory
// and kept in one store (the derived classes). Lists keep insertion order and
// own their items, except in a temporary database emptied with DetachAll.
class ScheduleDatabase {
public:
    ScheduleDatabase() = default;
    ScheduleDatabase(const ScheduleDatabase &) = delete;
    ScheduleDatabase &operator=(const ScheduleDatabase &) = delete;

    virtual HRESULT Load() = 0;
    virtual HRESULT Save() = 0;
    virtual HRESULT DeleteStore() = 0;
    // Sets key, re-records the default database when this is it, then saves.
    virtual HRESULT Rename(const QString &newKey);
    virtual QString GetStoreKindName() const = 0;
    virtual QString GetDisplayName() const { return key; }
    virtual ~ScheduleDatabase();

    // Appends the items of an XML schedule document (lists are not emptied).
    HRESULT LoadDocument(const pugi::xml_document &document);
    // A new document of all items, or null with the failure in *result.
    std::unique_ptr<pugi::xml_document> BuildDocument(HRESULT *result = nullptr);

    void DetachAll();
    // Appends source's courses, lectures, then tasks and takes ownership of
    // them; the caller saves this database and detaches source.
    void MergeFrom(ScheduleDatabase &source);
    QString GetSummaryText() const;

    std::vector<Lecture *> lectures;
    std::vector<Course *> courses;
    std::vector<Task *> tasks;
    QString key;
    bool active = true;
    DatabaseHost *host = nullptr; // the catalogue holding this database, if any
};

// Over the active databases of `databases`, in order.
bool HasCourseReferences(const std::vector<ScheduleDatabase *> &databases, const QString &courseName);
void RenameCourseReferences(const std::vector<ScheduleDatabase *> &databases,
                            const QString &oldName, const QString &newName);
