#pragma once
#include "platform/HResult.h"

#include <QString>

namespace pugi {
class xml_node;
class xml_document;
} // namespace pugi

class ScheduleDatabase;

// The colour of a list row's text: red for what needs attention, otherwise
// the system's text colour for a selected or an unselected row.
enum class RowTextColor { Red, HighlightText, WindowText };

// Base of courses, lectures and tasks: ties an item to the database whose
// list holds (and owns) it, and carries its free-text notes.
class ScheduleItem {
public:
    explicit ScheduleItem(ScheduleDatabase *owner) : database(owner) {}
    ScheduleItem(const ScheduleItem &) = delete;
    ScheduleItem &operator=(const ScheduleItem &) = delete;

    // Leaves the current database's list for the end of target's list;
    // remembers the database left so that SaveDatabases saves both.
    virtual void MoveToDatabase(ScheduleDatabase *target) = 0;
    // Lists the item in target too, without changing its owner (clipboard copy).
    virtual void AddToDatabase(ScheduleDatabase *target) = 0;
    // Removes every entry of the item from its database and destroys it.
    virtual void Delete() = 0;
    virtual HRESULT ReadXml(const pugi::xml_node &element) = 0;
    virtual HRESULT WriteXml(pugi::xml_document &document, pugi::xml_node &parent) = 0;
    virtual ~ScheduleItem() = default;

    // Saves database, then previousDatabase; results are not examined, each
    // store reports its own failures.
    void SaveDatabases();

    ScheduleDatabase *database = nullptr;
    ScheduleDatabase *previousDatabase = nullptr;
    QString notes;
};
