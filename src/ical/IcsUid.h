#pragma once
#include <QHash>
#include <QString>

class Course;
class Lecture;
class Task;

// UIDs that stay the same from one export to the next: drawn from what
// identifies an item in its database (a lecture's course, day and start; a
// task's course, type and subject; a course's name), counted when two items
// share it.
class IcsUid {
public:
    void SetDatabase(const QString &key) { database_ = key; }
    QString ForLecture(const Lecture &l);
    QString ForTask(const Task &t);
    QString ForCourse(const Course &c);

private:
    QString Make(const QString &kind, const QString &identity);

    QString database_;
    QHash<QString, int> seen_;
};
