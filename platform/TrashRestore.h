#pragma once
// Putting a file back from the desktop's trash to where it was: the way back
// from moveToTrash (Trash.h). The trash is looked up as moveToTrash picks it
// (the home trash for files on its device, else the trash at the top of the
// file's own file system), and the entry is found by its .trashinfo, whose
// Path names the place the file came from; of several deletions from one
// place the latest comes back. A file now at that place is never replaced.
// Why a file was not put back is lastSystemError() (LastError.h).

#include <string>

namespace ulv {

enum class RestoreOutcome {
    restored,   // the file is back at its path; its .trashinfo is gone
    notInTrash, // no trash holds a file deleted from that path (emptied, or restored by other means)
    occupied,   // a file is at the path again: the one in the trash stays there
    failed,     // the trash holds it but it could not be moved back
};

// Puts back the file deleted from `path` (a folder and a name, relative to
// the current folder or absolute).
RestoreOutcome restoreFromTrash(const std::string& path);

} // namespace ulv
