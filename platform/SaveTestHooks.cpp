// The switches that tests turn to see and steer the safe-save helper.

#include "platform/SafeSaveDetail.h"
#include "platform/SaveHooks.h"

namespace ulv {

namespace {

long long g_writeLimit = -1;
// Owned by the test: it must outlive the recording, or be taken out with nullptr first.
std::vector<std::string>* g_steps = nullptr;
std::function<void(std::string_view)> g_stepHook;
bool g_unnamedAllowed = true;

} // namespace

namespace detail {

void step(const char* what)
{
    // The list is filled before the hook runs, so a hook finds its own step already there.
    if (g_steps)
        g_steps->push_back(what);
    if (g_stepHook)
        g_stepHook(what);
}

long long writeLimit()
{
    return g_writeLimit;
}

bool unnamedAllowed()
{
    return g_unnamedAllowed;
}

} // namespace detail

void setWriteLimitForTesting(long long bytes)
{
    g_writeLimit = bytes;
}

void setSaveStepsForTesting(std::vector<std::string>* steps)
{
    g_steps = steps;
}

void setSaveStepHookForTesting(std::function<void(std::string_view)> hook)
{
    // An empty function turns the hook off.
    g_stepHook = std::move(hook);
}

void setUnnamedTemporariesForTesting(bool allowed)
{
    g_unnamedAllowed = allowed;
}

} // namespace ulv
