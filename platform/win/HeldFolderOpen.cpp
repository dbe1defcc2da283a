// A working folder held open on Windows, through reparse points only of
// trusted owners (OwnLinks.h); what is there must be a folder.

#include "platform/HeldFolder.h"

#include "platform/OwnLinks.h"
#include "platform/UniqueFd.h"
#include "platform/win/Win.h"

#include <cerrno>

namespace ulv {

int HeldFolder::open(const std::string& path, UniqueFd& fd)
{
    int error = openFollowingOwnLinks(kCurrentFolder, path, OpenAs::folder, fd);
    if (!error) {
        FILE_STANDARD_INFO standard{};
        if (!::GetFileInformationByHandleEx(win::handleOf(fd.get()), FileStandardInfo, &standard, sizeof standard))
            error = win::lastError();
        else if (!standard.Directory)
            error = ENOTDIR;
        if (error)
            fd.reset();
    }
    return error;
}

} // namespace ulv
