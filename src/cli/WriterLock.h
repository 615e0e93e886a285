#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

// The program's single-writer lock, taken by commands that change the
// schedule: while Quillow runs they refuse, and while they write Quillow does
// not start behind their back.
class WriterLock {
public:
    bool Acquire();
    QString Reason() const { return reason_; }

private:
    std::unique_ptr<QLockFile> lock_;
    QString reason_;
};
