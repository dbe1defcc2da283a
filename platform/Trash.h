#pragma once
// Moving a file to the desktop's trash, the one file managers show and restore
// from: the home trash ($XDG_DATA_HOME/Trash) for files on its device, else
// the trash at the top of the file's own file system ($topdir/.Trash/$uid
// when an administrator made a sticky $topdir/.Trash, else $topdir/.Trash-$uid).
// The user's own data folder may be reached through links; the trash folders
// below a top folder may not: a shared .Trash counts only as a real sticky
// folder, and a user's trash below it or .Trash-$uid only as a real folder
// of the user's with the permission bits 0700. Anything else there may have
// been put by another user, and the file system has no trash then.
// The entry is named from the folder handle its caller holds, so the file
// trashed is the one in the folder that was opened, whatever happened to its
// path since. Why a file was not moved, or a trash not found, is
// lastSystemError() (LastError.h), set by each call here.

#include <string>

namespace ulv {

enum class TrashOutcome {
    moved,   // the file is in the trash, restorable
    noTrash, // no trash passes the checks: the file is where it was, and only
             // the user's own "yes" may remove it for good
    failed,  // a trash was there but the move failed; the file is where it was
};

struct TrashResult {
    TrashOutcome outcome = TrashOutcome::failed;
    std::string trashedAs; // moved: the file's path in the trash's files/ folder
};

// Why a name too long for a trash record (its name plus ".trashinfo" is over
// the file system's limit) finds no trash: the outcome is noTrash.
inline constexpr char kNameTooLongForTrash[] = "o nome do arquivo é longo demais para a lixeira";

// Moves the entry `name` (a file, a link or a folder, not followed) of the
// folder open as `folderFd` to the trash. Its .trashinfo is written first,
// so the trash never holds a file it cannot restore. Unless it moved,
// lastSystemError() says why not.
TrashResult moveToTrash(int folderFd, const std::string& name);
// The same for a path, through a handle on its folder.
TrashResult moveToTrash(const std::string& path);

// The trash of the file system whose top folder is `topdir`, for the user
// `uid`: its path, made when missing; an empty path when neither place
// passes the safety checks (lastSystemError() says why).
std::string topdirTrash(const std::string& topdir, unsigned uid);

} // namespace ulv
