/*
 * Implements what databases share whatever their store: giving up, detaching and merging item
 * lists, passing XML documents on, and the summary line. Lectures and tasks refer to a course by
 * its name, not by pointer, so the two functions at the end search and rewrite those names across
 * the active databases.
 */
#include "model/ScheduleDatabase.h"

#include "model/DatabaseHost.h"
#include "model/ItemDisposal.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/xml/DatabaseXml.h"

#include <pugixml.hpp>

ScheduleDatabase::~ScheduleDatabase()
{
    ItemDisposal::Destroy(std::move(courses), std::move(lectures), std::move(tasks));
}

HRESULT ScheduleDatabase::Rename(const QString &newKey)
{
    // Set first, so that the host is handed this database with its new key already in place.
    key = newKey;
    if (host && host->DefaultDatabase() == this)
        host->SetDefaultDatabase(this);
    return Save();
}

HRESULT ScheduleDatabase::LoadDocument(const pugi::xml_document &document)
{
    return LoadScheduleDocument(*this, document);
}

std::unique_ptr<pugi::xml_document> ScheduleDatabase::BuildDocument(HRESULT *result)
{
    return BuildScheduleDocument(*this, result);
}

// Forgets the pointers without deleting anything, which leaves the destructor no items to destroy.
void ScheduleDatabase::DetachAll()
{
    lectures.clear();
    courses.clear();
    tasks.clear();
}

// Until the caller detaches source, both databases list the same items, and destroying source
// would free them under this one. Source must be another database, as the loops append to this
// one's lists while reading source's.
void ScheduleDatabase::MergeFrom(ScheduleDatabase &source)
{
    for (Course *c : source.courses) {
        c->database = this;
        courses.push_back(c);
    }
    for (Lecture *l : source.lectures) {
        l->database = this;
        lectures.push_back(l);
    }
    for (Task *t : source.tasks) {
        t->database = this;
        tasks.push_back(t);
    }
}

QString ScheduleDatabase::GetSummaryText() const
{
    // A printf format of three %d.
    QString text = LoadString(IDS_DATABASE_SUMMARY);
    const qsizetype counts[3] = {qsizetype(courses.size()), qsizetype(lectures.size()),
                                 qsizetype(tasks.size())};
    qsizetype pos = 0;
    for (qsizetype n : counts) {
        pos = text.indexOf(QStringLiteral("%d"), pos);
        // A text with fewer placeholders leaves the remaining counts out.
        if (pos < 0) break;
        const QString number = QString::number(n);
        text.replace(pos, 2, number);
        // Goes on after the digits just inserted: "%d/%d/%d" with 3, 12 and 5 becomes "3/12/5".
        pos += number.size();
    }
    return text;
}

bool HasCourseReferences(const std::vector<ScheduleDatabase *> &databases, const QString &courseName)
{
    for (const ScheduleDatabase *db : databases) {
        if (!db->active) continue;
        for (const Lecture *l : db->lectures)
            if (l->course == courseName) return true;
        for (const Task *t : db->tasks)
            if (t->course == courseName) return true;
    }
    return false;
}

void RenameCourseReferences(const std::vector<ScheduleDatabase *> &databases,
                            const QString &oldName, const QString &newName)
{
    for (ScheduleDatabase *db : databases) {
        if (!db->active) continue;
        bool changed = false;
        for (Lecture *l : db->lectures)
            if (l->course == oldName) { l->course = newName; changed = true; }
        for (Task *t : db->tasks)
            if (t->course == oldName) { t->course = newName; changed = true; }
        // Saves once per database, and only where a name was replaced.
        if (changed)
            db->Save();
    }
}
