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

namespace ulv {

// Whether a link with this owner may be followed by this process: it belongs
// to the effective user or to root. Whoever else put it there could lead a
// save of ours to a file of theirs choosing. Where the link leads must still
// let the user in as any other file does: a write through it is checked
// against the file it reaches.
bool mayFollowLinkOf(unsigned ownerUid);

// What the last component of a path is opened for.
enum class OpenAs {
    reading,     // its bytes, read
    readingNow,  // read, never waiting for a pipe or device put in a file's place
    entry,       // only to look at it or to name things through it, not to read it
    folder,      // a folder whose names are read
    folderEntry, // a folder, only to name things in it
};

// Opens `path`, relative to the folder `at` (kCurrentFolder: the current
// folder), a component at a time, following only links mayFollowLinkOf
// allows (40 at most, as the system does). `as` says what the last
// component is opened for (other components open as folders); 0, or why it
// could not be opened (kForeignLink, kLinkInOpenFolder, or the system's
// error number), with the handle in `fd`.
int openFollowingOwnLinks(int at, const std::string& path, OpenAs as, UniqueFd& fd);

// The folder and name that `path` (relative to `at`) leads to, its links
// followed as above but the last name not opened: what a save replaces.
// `folderFd` is a handle of that folder (OpenAs::folderEntry), `name` the
// file's name in it. 0, or why it cannot be found.
int resolveFollowingOwnLinks(int at, const std::string& path, UniqueFd& folderFd, std::string& name);

} // namespace ulv
