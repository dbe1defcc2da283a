// The real file behind the path a save is given, found through handles.

#include "platform/posix/SafeSaveDetail.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv::detail {

// Cuts at the last slash: "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt" gives ".",
// so the result is never empty for such names.
std::string folderOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A path that ends in a slash gives an empty name, which resolve answers with EISDIR.
std::string nameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

int resolve(int at, const std::string& path, FileKind kind, Target& target)
{
    if (path.empty())
        return ENOENT;
    int e = 0;
    if (kind == FileKind::data) {
        e = resolveFollowingOwnLinks(at, path, target.folderFd, target.name);
    } else {
        target.name = nameOf(path);
        // Only the folder part is resolved here, so a link at the name itself stays unfollowed and
        // is what target.st describes.
        e = openFollowingOwnLinks(at, folderOf(path), OpenAs::folderEntry, target.folderFd);
    }
    if (e)
        return e;
    if (target.name.empty() || target.name == "." || target.name == "..")
        return EISDIR;
    if (::fstatat(target.folderFd.get(), target.name.c_str(), &target.st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return errno;
        // A missing file is no failure: the folder handle and name are set, and the caller learns
        // from `exists` that there is nothing to replace.
        target.exists = false;
        return 0;
    }
    target.exists = true;
    if (kind == FileKind::newFile)
        return 0;
    if (S_ISDIR(target.st.st_mode))
        return EISDIR;
    if (kind == FileKind::data && !S_ISREG(target.st.st_mode))
        return kNotAFile;
    if (kind == FileKind::data) {
        // The file itself, whatever its name holds by the time it is written.
        target.originalFd.reset(::openat(target.folderFd.get(), target.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        // The name may have changed hands since fstatat, so st is read again from the handle.
        // O_PATH with O_NOFOLLOW opens a link itself, hence the second type check.
        if (!target.originalFd.ok() || ::fstat(target.originalFd.get(), &target.st) != 0)
            return errno;
        if (!S_ISREG(target.st.st_mode))
            return kNotAFile;
    }
    return 0;
}

std::string procPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace ulv::detail
