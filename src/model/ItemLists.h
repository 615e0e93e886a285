#pragma once
#include "model/ScheduleDatabase.h"

#include <algorithm>

// The list operations shared by the three item kinds, by the kind's own list.
namespace ItemLists {

template <class T> std::vector<T *> &ListOf(ScheduleDatabase &db);
template <> inline std::vector<Course *> &ListOf<Course>(ScheduleDatabase &db) { return db.courses; }
template <> inline std::vector<Lecture *> &ListOf<Lecture>(ScheduleDatabase &db) { return db.lectures; }
template <> inline std::vector<Task *> &ListOf<Task>(ScheduleDatabase &db) { return db.tasks; }

template <class T> void MoveToDatabase(T *item, ScheduleDatabase *target)
{
    // Without a target the item would belong to no database and be lost.
    if (!target || target == item->database)
        return;
    if (item->database) {
        auto &list = ListOf<T>(*item->database);
        auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end())
            list.erase(it);
    }
    item->previousDatabase = item->database;
    item->database = target;
    ListOf<T>(*target).push_back(item);
}

template <class T> void AddToDatabase(T *item, ScheduleDatabase *target)
{
    if (target)
        ListOf<T>(*target).push_back(item);
}

template <class T> void Delete(T *item)
{
    if (item->database)
        std::erase(ListOf<T>(*item->database), item);
    delete item;
}

} // namespace ItemLists
