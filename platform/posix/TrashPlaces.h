#pragma once
// Where the trash lives, for the move into it (Trash.cpp) and the way back
// (TrashRestore.cpp): paths by name, as the trash records them.

#include <string>
#include <sys/types.h>

namespace ulv::trash {

// The folder that holds `path` ("/" for a top-level name).
std::string parentOf(const std::string& path);
// `name` in `folder`, without a doubled slash at the root.
std::string joined(const std::string& folder, const std::string& name);
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share: where the
// home trash is kept.
std::string dataHome();
// The highest ancestor of `folder` on `device`: its file system's top folder.
std::string topdirOf(const std::string& folder, dev_t device);

} // namespace ulv::trash
