#pragma once
// What the POSIX backend reads out of a stat() for the system's own types,
// and the checks it makes on one. Only platform/'s POSIX files include it.

#include "platform/FileIdentity.h"

#include <sys/stat.h>

namespace ulv {

// The identity that a stat() or fstat() call gave.
FileIdentity fileIdentity(const struct stat& st);

// Whether no one but this process's user (and root) can change what the
// folder holds: it belongs to the effective user or to root, and neither its
// group nor others may write it (or it is sticky, so that they cannot move
// or replace an entry that is not theirs). A link found in any
// other folder is not followed (kLinkInOpenFolder), nor is a pipe or device
// found there written to (see isTrustedPlace).
bool isSafeFolder(const struct stat& folder);

// Whether the entry `st` of a folder `folder` was put there by no one but
// this process's user or root: it belongs to one of them and its folder is a
// safe one.
bool isTrustedPlace(const struct stat& folder, const struct stat& st);

} // namespace ulv
