#pragma once
// Files that must never replace one that is there already, such as the
// time-stamped copies of the item list: the name is claimed by creating an
// empty file that only this call can create, and the save then fills it. A
// crash between the two leaves that empty file, never a partly written one.

#include "platform/FileIdentity.h"

#include <functional>
#include <string>

namespace ulv {

struct ClaimedFile {
    std::string path; // empty when no name could be claimed
    FileIdentity identity;
};

// Creates an empty file at the first of nameOf(first), nameOf(first + 1), ...
// that nothing holds yet (no file, folder or link, dangling or not). The test
// and the creation are one step, so two savers never get the same name.
// Gives up after `tries` names, or at once when the folder refuses to create.
ClaimedFile claimNewFile(const std::function<std::string(long long)>& nameOf, long long first, int tries = 1000);

// Removes a claimed file after a failed save, but only while it is still the
// empty file that claimNewFile made.
void releaseClaimedFile(const ClaimedFile& claimed);

} // namespace ulv
