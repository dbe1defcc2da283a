#pragma once
// Opening a path in a shared server folder: the game server's own user may
// write it while an admin edits as root. A symbolic link is followed only
// when it belongs to the user who saves or to root.

#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <string>

namespace ulv {

// Whether a link with this owner may be followed by this process: it belongs
// to the effective user or to root. Whoever else put it there could lead a
// save of ours to a file of theirs choosing. Where the link leads must still
// let the user in as any other file does: a write through it is checked
// against the file it reaches.
bool mayFollowLinkOf(unsigned ownerUid);

// Opens `path`, relative to the folder `at` (AT_FDCWD: the current folder),
// a component at a time, following only links mayFollowLinkOf allows (40 at
// most, as the system does). `flags` are those of the last component (other
// components open as folders); 0, or why it could not be opened
// (kForeignLink, or the system's error number), with the descriptor in `fd`.
int openFollowingOwnLinks(int at, const std::string& path, int flags, int& fd);
int openFollowingOwnLinks(int at, const std::string& path, int flags, UniqueFd& fd);

// The folder and name that `path` (relative to `at`) leads to, its links
// followed as above but the last name not opened: what a save replaces.
// `folderFd` is an O_PATH handle of that folder, `name` the file's name in
// it. 0, or why it cannot be found.
int resolveFollowingOwnLinks(int at, const std::string& path, int& folderFd, std::string& name);
int resolveFollowingOwnLinks(int at, const std::string& path, UniqueFd& folderFd, std::string& name);

} // namespace ulv
