#pragma once
// How long a wait for a folder's lock goes on while another process holds it.

#include <functional>
#include <string>

namespace ulv {

// What a wait for a folder's lock does while another process holds it:
// called about every tenth of a second with who holds it (see FolderLock::
// holder), true to wait on, false to give the wait up.
using LockWait = std::function<bool(const std::string& holder)>;

// A wait that gives up `seconds` after it is first asked (ulv's --wait).
LockWait lockWaitOf(double seconds);

} // namespace ulv
