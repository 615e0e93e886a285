/*
 * Both questions look for a queued answer first and open Qt's own dialog only when the queue is
 * empty, so callers get a plain path either way. Queued answers and recorded questions share one
 * process-wide state.
 */
#include "app/FileDialogs.h"

#include <QFileDialog>
#include <QQueue>

namespace {

struct SeamState {
    QQueue<QString> answers;
    QList<FileDialogSeam::Asked> asked;
};

SeamState &Seam()
{
    static SeamState state;
    return state;
}

// The queued answer when a test has queued one.
bool Answered(const FileDialogSeam::Asked &asked, QString *path)
{
    SeamState &seam = Seam();
    // With nothing queued the question is not recorded either, so Take() lists only questions that
    // a queued answer met.
    if (seam.answers.isEmpty())
        return false;
    seam.asked.append(asked);
    *path = seam.answers.dequeue();
    return true;
}

} // namespace

QString AskSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter)
{
    QString path;
    if (Answered({true, caption, suggested, filter}, &path))
        return path;
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

QString AskOpenFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
{
    QString path;
    if (Answered({false, caption, directory, filter}, &path))
        return path;
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

namespace FileDialogSeam {

void Answer(const QString &path)
{
    Seam().answers.enqueue(path);
}

QList<Asked> Take()
{
    QList<Asked> asked;
    // The swap leaves an empty record behind; answers still queued are untouched.
    asked.swap(Seam().asked);
    return asked;
}

void Reset()
{
    Seam() = SeamState{};
}

} // namespace FileDialogSeam
