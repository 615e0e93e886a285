#include "app/CommandRouter.h"

#include "platform/gui/CommandTarget.h"

CommandTarget *CommandRouter::Handler(int id) const
{
    for (CommandTarget *t : targets_)
        if (t && t->HandlesCommand(id))
            return t;
    return nullptr;
}

bool CommandRouter::IsEnabled(int id) const
{
    const CommandTarget *t = Handler(id);
    return t && t->IsCommandEnabled(id);
}

bool CommandRouter::IsChecked(int id) const
{
    const CommandTarget *t = Handler(id);
    return t && t->IsCommandChecked(id);
}

bool CommandRouter::Execute(int id) const
{
    CommandTarget *t = Handler(id);
    // The rule is asked again on arrival: a key or a posted command may come
    // after the state that enabled it has gone.
    if (!t || !t->IsCommandEnabled(id))
        return false;
    t->RunCommand(id);
    return true;
}
