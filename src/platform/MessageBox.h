#pragma once
#include <QList>
#include <QString>
#include <functional>

// Message boxes without a dependency on widgets: the GUI installs a handler
// that shows a real QMessageBox; tests queue answers in advance and read back
// what was shown.
enum class MsgIcon { None, Information, Warning, Question, Stop };
enum class MsgButtons { Ok, YesNo, YesNoDefaultNo };
enum class MsgAnswer { Ok, Yes, No };

MsgAnswer ShowMessage(const QString &text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok);
// The text of string id, with %s / %d filled by the caller beforehand when needed.
MsgAnswer ShowMessage(int stringId, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok);

using MessageHandler = std::function<MsgAnswer(const QString &, MsgIcon, MsgButtons)>;
void SetMessageHandler(MessageHandler handler);

// The seam for tests. While enabled, nothing is shown: each message is recorded
// and answered with the next queued answer, or with Ok / No when none is queued.
namespace MessageSeam {
struct Shown {
    QString text;
    MsgIcon icon;
    MsgButtons buttons;
};
void Enable(bool on = true);
bool IsEnabled();
void QueueAnswer(MsgAnswer answer);
QList<Shown> Take(); // what was shown since the last Take, oldest first
} // namespace MessageSeam
