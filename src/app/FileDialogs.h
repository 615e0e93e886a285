#pragma once
#include <QList>
#include <QString>

class QWidget;

// The standard file dialogs, asked modally; an empty path means the user
// cancelled.
QString AskSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter);
QString AskOpenFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter);

// The seam for tests: while answers are queued, no dialog is shown; each
// question takes the next answer (an empty one cancels) and is recorded.
namespace FileDialogSeam {
struct Asked {
    bool save;
    QString caption;
    QString suggested; // the proposed file or folder
    QString filter;
};
void Answer(const QString &path);
QList<Asked> Take(); // what was asked since the last Take, oldest first
void Reset();        // forgets queued answers and what was asked
} // namespace FileDialogSeam
