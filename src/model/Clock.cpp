/*
 * Returns the fixed time while one is set, else the system clock; SetFixed with nullopt returns to
 * the clock.
 */
#include "model/Clock.h"

#include <algorithm>
#include <ctime>

namespace {
std::optional<DateTime> &Fixed()
{
    static std::optional<DateTime> fixed;
    return fixed;
}
} // namespace

namespace Clock {

DateTime Now()
{
    if (Fixed())
        return *Fixed();
    // Clamped to DateTime's range, not wrapped.
    return static_cast<DateTime>(std::clamp<long long>(std::time(nullptr), 0, 0xFFFFFFFFLL));
}

void SetFixed(std::optional<DateTime> fixed)
{
    Fixed() = fixed;
}

} // namespace Clock
