// A working folder opened through links only of trusted owners (OwnLinks.h).

#include "platform/HeldFolder.h"

#include "platform/OwnLinks.h"
#include "platform/UniqueFd.h"

#include <cerrno>

namespace ulv {

int HeldFolder::open(const std::string& path, UniqueFd& fd)
{
    int error = openFollowingOwnLinks(kCurrentFolder, path, OpenAs::folder, fd);
    // A folder that may be searched but not read is still worked in.
    if (error == EACCES)
        error = openFollowingOwnLinks(kCurrentFolder, path, OpenAs::folderEntry, fd);
    return error;
}

} // namespace ulv
