#pragma once
// Where the safe-save helper asks the process's probe (SaveProbe.h): the
// steps of a save, a disk that fills up, a file system without unnamed
// temporary files. Without a probe each asks nothing.

#include "platform/SaveProbe.h"

namespace ulv::detail {

SaveProbe* saveProbe();

inline void step(const char* what)
{
    if (SaveProbe* probe = saveProbe())
        probe->step(what);
}

inline long long writeLimit()
{
    const SaveProbe* probe = saveProbe();
    return probe ? probe->writeLimit() : -1;
}

// The step's injected failure (SaveProbe::failure), 0 for none.
inline int injectedFailure(const char* what)
{
    const SaveProbe* probe = saveProbe();
    return probe ? probe->failure(what) : 0;
}

inline bool unnamedAllowed()
{
    const SaveProbe* probe = saveProbe();
    return !probe || probe->unnamedTemporaries();
}

} // namespace ulv::detail
