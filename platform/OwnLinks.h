#pragma once
// Opening a path in a shared server folder: the game server's own user may
// write it while an admin edits as root. A symbolic link is followed only
// when it belongs to the user who saves or to root and sits in a folder that
// no one else can write, as a safe path walk does: where another user may
// write the folder, that user may move a link of root's there (or the link's
// folder away), and so lead root's save to a file of their choosing.

#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <string>
#include <sys/stat.h>

namespace ulv {

// Whether a link with this owner may be followed by this process: it belongs
// to the effective user or to root. Whoever else put it there could lead a
// save of ours to a file of theirs choosing. Where the link leads must still
// let the user in as any other file does: a write through it is checked
// against the file it reaches.
bool mayFollowLinkOf(unsigned ownerUid);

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

// Opens `path`, relative to the folder `at` (AT_FDCWD: the current folder),
// a component at a time, following only links mayFollowLinkOf allows (40 at
// most, as the system does). `flags` are those of the last component (other
// components open as folders); 0, or why it could not be opened
// (kForeignLink, kLinkInOpenFolder, or the system's error number), with the
// descriptor in `fd`.
int openFollowingOwnLinks(int at, const std::string& path, int flags, int& fd);
int openFollowingOwnLinks(int at, const std::string& path, int flags, UniqueFd& fd);

// The folder and name that `path` (relative to `at`) leads to, its links
// followed as above but the last name not opened: what a save replaces.
// `folderFd` is an O_PATH handle of that folder, `name` the file's name in
// it. 0, or why it cannot be found.
int resolveFollowingOwnLinks(int at, const std::string& path, int& folderFd, std::string& name);
int resolveFollowingOwnLinks(int at, const std::string& path, UniqueFd& folderFd, std::string& name);

} // namespace ulv
