/*
 * Routes each message to the first of three that applies: the enabled test seam, the installed
 * handler, or a default answer. Seam and handler are process-wide state without a lock, so all
 * calls belong on one thread.
 */
#include "platform/MessageBox.h"

#include "platform/StringTable.h"

#include <QQueue>

namespace {

struct SeamState {
    bool enabled = false;
    QQueue<MsgAnswer> answers;
    QList<MessageSeam::Shown> shown;
};

// Built on first use, so static initialisers elsewhere may already call in.
SeamState &Seam()
{
    static SeamState state;
    return state;
}

MessageHandler &Handler()
{
    static MessageHandler handler;
    return handler;
}

MsgAnswer DefaultAnswer(MsgButtons buttons)
{
    // Both Yes/No forms fall back to No.
    return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
}

} // namespace

MsgAnswer ShowMessage(const QString &text, MsgIcon icon, MsgButtons buttons)
{
    SeamState &seam = Seam();
    if (seam.enabled) {
        seam.shown.append({text, icon, buttons});
        return seam.answers.isEmpty() ? DefaultAnswer(buttons) : seam.answers.dequeue();
    }
    if (Handler())
        return Handler()(text, icon, buttons);
    return DefaultAnswer(buttons);
}

MsgAnswer ShowMessage(int stringId, MsgIcon icon, MsgButtons buttons)
{
    return ShowMessage(LoadString(stringId), icon, buttons);
}

void SetMessageHandler(MessageHandler handler)
{
    Handler() = std::move(handler);
}

namespace MessageSeam {

void Enable(bool on)
{
    Seam().enabled = on;
    // Leftover answers and records are dropped, so the next Enable starts empty.
    if (!on) {
        Seam().answers.clear();
        Seam().shown.clear();
    }
}

bool IsEnabled()
{
    return Seam().enabled;
}

void QueueAnswer(MsgAnswer answer)
{
    Seam().answers.enqueue(answer);
}

QList<Shown> Take()
{
    QList<Shown> out;
    out.swap(Seam().shown);
    return out;
}

} // namespace MessageSeam
