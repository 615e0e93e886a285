#pragma once
#include <span>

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

// One command of a target: its id, the rule that enables it (none: always
// enabled), the rule that checks its button (none: never checked) and what
// it does.
template <class T> struct CommandRow {
    int id;
    bool (T::*enabled)() const;
    bool (T::*checked)() const;
    void (T::*run)();
};

// A target whose commands are the rows of one table; T derives from it and
// hands out its table.
template <class T> class TableCommandTarget : public CommandTarget {
public:
    bool HandlesCommand(int id) const override { return Row(id) != nullptr; }
    bool IsCommandEnabled(int id) const override
    {
        const CommandRow<T> *row = Row(id);
        return row && (!row->enabled || (Self()->*row->enabled)());
    }
    bool IsCommandChecked(int id) const override
    {
        const CommandRow<T> *row = Row(id);
        return row && row->checked && (Self()->*row->checked)();
    }
    void RunCommand(int id) override
    {
        if (const CommandRow<T> *row = Row(id); row && row->run)
            (static_cast<T *>(this)->*row->run)();
    }

protected:
    virtual std::span<const CommandRow<T>> CommandRows() const = 0;

private:
    const T *Self() const { return static_cast<const T *>(this); }
    const CommandRow<T> *Row(int id) const
    {
        for (const CommandRow<T> &row : CommandRows())
            if (row.id == id)
                return &row;
        return nullptr;
    }
};
