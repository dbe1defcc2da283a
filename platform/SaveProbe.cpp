/*
 * Keeps one process-wide probe pointer in an atomic, so setSaveProbe can swap it while saves read
 * it.
 */
#include "platform/SaveHooks.h"

#include <atomic>

namespace ulv {

namespace {

std::atomic<SaveProbe*> g_probe{nullptr};

} // namespace

void setSaveProbe(SaveProbe* probe)
{
    g_probe.store(probe);
}

namespace detail {

SaveProbe* saveProbe()
{
    return g_probe.load(std::memory_order_relaxed);
}

} // namespace detail

} // namespace ulv
