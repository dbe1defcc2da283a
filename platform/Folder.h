#pragma once
// Folder listing with the behaviour the creature scan expects: the folder's own
// "." and ".." first, then every other entry in byte order, so the result (and
// Log.log) is the same on every machine and file system.

#include "platform/Progress.h"

#include <string>
#include <vector>

namespace ulv {

struct FolderEntry {
    std::string name;
    bool regularFile = false; // only regular files (or links to them) open as files
};

// False when the folder cannot be listed (lastSystemError() says why); `entries`
// is then empty.
// `progress` counts the entries found, with a total of 0.
bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries, const Progress& progress = {});
// The same for the folder held open as `folderFd`.
bool listFolder(int folderFd, std::vector<FolderEntry>& entries, const Progress& progress = {});

} // namespace ulv
