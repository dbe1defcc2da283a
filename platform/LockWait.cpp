/*
 * Builds a wait callback whose time starts at its first call, not when it is made.
 */
#include "platform/LockWait.h"

#include <chrono>
#include <memory>
#include <optional>

namespace ulv {

LockWait lockWaitOf(double seconds)
{
    using Clock = std::chrono::steady_clock;
    // Shared, so that copies of the callback count from the same start.
    auto started = std::make_shared<std::optional<Clock::time_point>>();
    return [started, seconds](const std::string&) {
        if (!*started)
            *started = Clock::now();
        return std::chrono::duration<double>(Clock::now() - **started).count() < seconds;
    };
}

} // namespace ulv
