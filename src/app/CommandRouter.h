#pragma once
#include <QList>

class CommandTarget;

// Routes a command id along the chain (view, frame, application): the first
// target that handles it decides whether it is enabled and runs it. A
// command nobody handles is disabled and does nothing.
class CommandRouter {
public:
    void SetTargets(QList<CommandTarget *> targets) { targets_ = std::move(targets); }

    bool IsHandled(int id) const { return Handler(id) != nullptr; }
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;
    // Runs the command when it is handled and enabled; true when it ran.
    bool Execute(int id) const;

private:
    CommandTarget *Handler(int id) const;
    QList<CommandTarget *> targets_;
};
