#pragma once
#include "model/DateTime.h"

#include <optional>

// The one source of the current time. Tests fix it; the program reads the
// system clock.
namespace Clock {
DateTime Now();
void SetFixed(std::optional<DateTime> fixed);
} // namespace Clock
