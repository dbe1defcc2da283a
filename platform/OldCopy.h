#pragma once
// A file written in place (it has other hard links, or its folder takes no
// new files) changes where it is: a crash in the middle would leave it part
// new, part old. So its old bytes go first to a sibling copy, flushed, that
// is removed once the in-place write is on disk. A copy found later names a
// save that was interrupted, and holds the version before it.

#include <string>
#include <string_view>

namespace ulv {

// Old copies are named with this prefix followed by the file's name. When
// that name holds something that is no old copy of ours (see isOwnOldCopy),
// planted there by another user, the copy takes the next free one of
// "<prefix><name>.ulvold-<n>" instead (n from 1 to kOldCopyNames - 1).
inline constexpr std::string_view kOldCopyPrefix = ".ulvold-";
inline constexpr int kOldCopyNames = 16;
std::string oldCopyName(const std::string& name, int n = 0);
bool isOldCopyName(std::string_view name);
// The name of the file that the old copy `copyName` is of.
std::string fileOfOldCopy(std::string_view copyName);

// Whether the entry `copyName` of the folder `folderFd` can be an old copy
// this system made of the file `fileName` there: a regular file (not a link)
// with one name, owned by the user who saves, by root, or by the file's own
// owner (whose owner a copy takes). Anything else was put there by another
// user: it is neither named nor kept as the file's old version.
bool isOwnOldCopy(int folderFd, const std::string& copyName, const std::string& fileName);
// The name of the old copy of `fileName` in the folder, the first that
// isOwnOldCopy allows; empty when there is none.
std::string findOldCopy(int folderFd, const std::string& fileName);

// Copies the bytes of the open file `fileFd` (named `name` in the folder
// `folderFd`) to its old copy, flushed with the folder, with the file's own
// owner, group and permission bits (where they can be given; else for the
// user who saves alone). An old copy of ours already there (from an earlier
// interrupted save) is kept, since it holds the last whole version. 0, or
// why the copy could not be made; `copy` receives the name of the copy to
// drop, empty when there is none.
int keepOldCopy(int folderFd, const std::string& name, int fileFd, std::string& copy);
// Removes the old copy `copy` once the in-place write is flushed.
void dropOldCopy(int folderFd, const std::string& copy);

// The sentence a Load shows for the old copy found beside a file:
// "A gravação de <path> foi interrompida: a versão anterior está em <copy>."
// `folder` is the folder's path as the caller names it, ending in '/' (or
// empty for the current folder); `copy` the copy's name, its first one when
// not given.
std::string interruptedSaveText(const std::string& folder, const std::string& name, const std::string& copy = {});

} // namespace ulv
