#pragma once

// One link of the command chain (view, then frame, then application). A
// command goes to the first target that handles it, and runs only when that
// target says it is enabled.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual bool HandlesCommand(int id) const = 0;
    virtual bool IsCommandEnabled(int id) const { (void)id; return true; }
    // Toolbar buttons that show a state (the view mode) ask this.
    virtual bool IsCommandChecked(int id) const { (void)id; return false; }
    virtual void RunCommand(int id) = 0;
};
