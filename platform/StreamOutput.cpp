/*
 * Decides whether an output path is a stream and opens it as one. The two naming checks only look
 * at the path, while openStreamOutput resolves it to a folder handle and a name, judges what
 * stands there, opens it and confirms that both looks saw the same file. `fd` is set only on
 * success.
 */
#include "platform/StreamOutput.h"
#include "platform/posix/Stat.h"

#include "platform/OwnLinks.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

bool namesStandardOutput(const std::string& path)
{
    struct stat name = {}, target = {}, out = {};
    // The lstat comes first so that a regular file's own name fails even when standard output is
    // redirected to that file.
    return ::lstat(path.c_str(), &name) == 0 && !S_ISREG(name.st_mode) && ::stat(path.c_str(), &target) == 0 &&
           ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == target.st_dev && out.st_ino == target.st_ino;
}

bool namesSpecialFile(const std::string& path)
{
    struct stat target {};
    return ::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
}

int openStreamOutput(const std::string& path, int& fd)
{
    UniqueFd folderFd;
    std::string name;
    if (const int e = resolveFollowingOwnLinks(AT_FDCWD, path, folderFd, name))
        return e;
    struct stat folder {
    }, named{};
    if (::fstat(folderFd.get(), &folder) != 0 ||
        ::fstatat(folderFd.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISREG(named.st_mode))
        return kRegularNow;
    if (S_ISDIR(named.st_mode))
        return EISDIR;
    if (!(S_ISFIFO(named.st_mode) || S_ISCHR(named.st_mode)) || !isTrustedPlace(folder, named))
        return kNotAFile;
    // O_NONBLOCK makes a pipe without a reader fail with ENXIO instead of waiting, and O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    UniqueFd opened(::openat(folderFd.get(), name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.ok())
        return errno == ENXIO && S_ISFIFO(named.st_mode) ? kNoReader : errno;
    struct stat st {};
    if (::fstat(opened.get(), &st) != 0)
        return errno;
    // The name may have been given to another file between fstatat and openat.
    if (st.st_dev != named.st_dev || st.st_ino != named.st_ino)
        return kChangedOnDisk;
    const int flags = ::fcntl(opened.get(), F_GETFL);
    // Non-blocking mode served the open alone; left on, a full pipe would fail writes with EAGAIN.
    if (flags < 0 || ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return errno;
    fd = opened.release();
    return 0;
}

} // namespace ulv
