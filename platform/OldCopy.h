#pragma once
// A file written in place (it has other hard links, or its folder takes no
// new files) changes where it is: a crash in the middle would leave it part
// new, part old. So its old bytes go first to a sibling copy, flushed, that
// is removed once the in-place write is on disk. A copy found later names a
// save that was interrupted, and holds the version before it.

#include <string>
#include <string_view>
#include <vector>

namespace ulv {

// Old copies are named with this prefix followed by the file's name.
inline constexpr std::string_view kOldCopyPrefix = ".ulvold-";
std::string oldCopyName(const std::string& name);
bool isOldCopyName(std::string_view name);

// Copies the bytes of the open file `fileFd` (named `name` in the folder
// `folderFd`) to its old copy, flushed with the folder; an old copy already
// there (from an earlier interrupted save) is kept, since it holds the last
// whole version. 0, or why the copy could not be made; `made` tells whether
// there is now a copy to drop.
int keepOldCopy(int folderFd, const std::string& name, int fileFd, bool& made);
// Removes the old copy once the in-place write is flushed.
void dropOldCopy(int folderFd, const std::string& name);

// The sentence a Load shows for the old copy found beside a file:
// "A gravação de <path> foi interrompida: a versão anterior está em <copy>."
// `folder` is the folder's path as the caller names it, ending in '/' (or
// empty for the current folder).
std::string interruptedSaveText(const std::string& folder, const std::string& name);

// The names of the files of the folder `folderFd` whose old copies are there.
std::vector<std::string> interruptedSaves(int folderFd);

} // namespace ulv
