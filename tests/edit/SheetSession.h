#pragma once
// The guards every edit test holds while it runs: a fixed clock and recorded
// message boxes, put back when the test ends.
#include "common/Seams.h"

#include <optional>

struct SheetSession {
    std::optional<Seams::FixedClock> clock;
    std::optional<Seams::Messages> messages;

    void Begin(DateTime now)
    {
        messages.emplace();
        clock.emplace(now);
    }
    // Drops what the test left unread before the seams go back.
    void End()
    {
        messages->Take();
        messages.reset();
        clock.reset();
    }
};
