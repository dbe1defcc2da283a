/*
 * Keeps the reason in a thread-local string, so threads never overwrite each other's; the
 * reference handed out shows later changes on its thread.
 */
#include "platform/LastError.h"

#include "platform/SystemError.h"

#include <utility>

namespace ulv {

namespace {

thread_local std::string t_lastError;

} // namespace

const std::string& lastSystemError()
{
    return t_lastError;
}

void setLastError(std::string reason)
{
    t_lastError = std::move(reason);
}

void setLastErrorNumber(int error)
{
    t_lastError = reasonText(error);
}

void clearLastError()
{
    t_lastError.clear();
}

} // namespace ulv
