#pragma once
// The program's test seams in one shape: a guard sets a seam in its
// constructor and puts it back in its destructor, so a failing test cannot
// leave a seam set for the next one. Guards are neither copied nor moved.
#include "model/Clock.h"
#include "platform/MessageBox.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Shell.h"
#include "storage/CatalogueDialogs.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace Seams {

// Runs undo when it goes out of scope.
class Guard {
public:
    explicit Guard(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~Guard()
    {
        if (undo_)
            undo_();
    }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;

private:
    std::function<void()> undo_;
};

// Message boxes are recorded, not shown; each is answered with the next
// queued answer, else Ok or No.
class Messages : Guard {
public:
    Messages() : Guard([] { MessageSeam::Enable(false); }) { MessageSeam::Enable(true); }
    void Answer(MsgAnswer answer) { MessageSeam::QueueAnswer(answer); }
    // What was shown since the last Take, oldest first.
    QList<MessageSeam::Shown> Take() { return MessageSeam::Take(); }
    QStringList TakeTexts()
    {
        QStringList texts;
        for (const MessageSeam::Shown &shown : MessageSeam::Take())
            texts << shown.text;
        return texts;
    }
};

// Pop-up menus return queued choices without being shown.
class Popups : Guard {
public:
    Popups() : Guard([] { PopupSeam::Reset(); }) { PopupSeam::Reset(); }
    void Choose(int commandId) { PopupSeam::QueueChoice(commandId); }
    bool TakeLast(PopupSeam::Tracked *tracked = nullptr) { return PopupSeam::TakeLast(tracked); }
};

// Tap-and-hold is decided by recognizer instead of the held button.
class HoldRecognizer : Guard {
public:
    explicit HoldRecognizer(std::function<bool(QWidget *, QPoint)> recognizer)
        : Guard([] { Shell::SetHoldRecognizer({}); })
    {
        Shell::SetHoldRecognizer(std::move(recognizer));
    }
};

// The clock reads now until it is set again; the system clock afterwards.
class FixedClock : Guard {
public:
    explicit FixedClock(DateTime now) : Guard([] { Clock::SetFixed(std::nullopt); }) { Set(now); }
    void Set(DateTime now) { Clock::SetFixed(now); }
};

// A posted quit runs handler instead of ending the event loop. App is the
// application object (a template so that core tests need not link it).
template <class App> class QuitHandler : Guard {
public:
    QuitHandler(App *app, std::function<void()> handler) : Guard([app] { app->SetQuitHandler({}); })
    {
        app->SetQuitHandler(std::move(handler));
    }
};

// The catalogue's three dialogs answered with queued choices; an empty queue
// answers Cancel.
class ScriptedCatalogueDialogs : public CatalogueDialogs {
public:
    std::deque<std::optional<NewChoice>> newChoices;
    std::deque<std::optional<CopyChoice>> copyChoices;
    std::deque<std::optional<QString>> names;
    const ScheduleDatabase *propertiesOf = nullptr; // the database of the last properties dialog

    std::optional<NewChoice> AskNewDatabase(QObject *, const DatabaseCatalogue &) override { return Next(newChoices); }
    std::optional<CopyChoice> AskCopyDatabase(QObject *, const DatabaseCatalogue &) override
    {
        return Next(copyChoices);
    }
    std::optional<QString> AskDatabaseProperties(QObject *, const DatabaseCatalogue &,
                                                 const ScheduleDatabase &database) override
    {
        propertiesOf = &database;
        return Next(names);
    }

private:
    template <class T> static T Next(std::deque<T> &queue)
    {
        if (queue.empty())
            return T();
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

// Installs dialogs (scripted or real) into a catalogue and takes them out
// again; the catalogue must outlive the guard.
template <class Catalogue> class CatalogueDialogsGuard : Guard {
public:
    CatalogueDialogsGuard(Catalogue *catalogue, CatalogueDialogs *dialogs)
        : Guard([catalogue] { catalogue->SetDialogs(nullptr); })
    {
        catalogue->SetDialogs(dialogs);
    }
};

} // namespace Seams
