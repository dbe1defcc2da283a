/*
 * Reads, looks up and removes files by name relative to a folder descriptor, with pathExists as
 * the one lookup by full path. Failures come back as return values and are not put into the
 * last-error state here.
 */
#include "platform/FolderFiles.h"
#include "platform/posix/Stat.h"

#include "platform/OwnLinks.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

std::size_t longestNameIn(int folderFd)
{
    const long max = ::fpathconf(folderFd, _PC_NAME_MAX);
    // fpathconf gives -1 both for no fixed limit and for an error; NAME_MAX then stands in.
    return max > 0 ? static_cast<std::size_t>(max) : NAME_MAX;
}

int readFileInFolder(int folderFd, const std::string& name, std::string& bytes, FileIdentity* identity)
{
    UniqueFd file;
    if (const int e = openFollowingOwnLinks(folderFd, name, OpenAs::readingNow, file)) {
        bytes.clear();
        return e;
    }
    if (identity) {
        struct stat st {};
        const int e = ::fstat(file.get(), &st) != 0 ? errno
                      : S_ISDIR(st.st_mode)         ? EISDIR
                      : !S_ISREG(st.st_mode)        ? kNotAFile
                                                    : 0;
        if (e) {
            bytes.clear();
            return e;
        }
        *identity = fileIdentity(st);
    }
    // The size of `bytes` on entry is the limit: 4096 bytes offered to a 300-byte file come back
    // cut to 300. A buffer that comes back full may have more of the file behind it.
    ssize_t got = 0;
    do
        got = ::read(file.get(), bytes.data(), bytes.size());
    while (got < 0 && errno == EINTR);
    const int e = got < 0 ? errno : 0;
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    // Without `identity` the type was not checked, so a pipe with nothing to read yet shows up
    // here as EAGAIN.
    return e == EAGAIN ? kNotAFile : e;
}

bool anythingAt(int folderFd, const std::string& name)
{
    struct stat st {};
    return ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int removeFromFolder(int folderFd, const std::string& name)
{
    return ::unlinkat(folderFd, name.c_str(), 0) == 0 ? 0 : errno;
}

bool pathExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace ulv
