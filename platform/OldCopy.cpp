#include "platform/OldCopy.h"

#include "platform/FileBytes.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

namespace {

// Whether `copy` may be an old copy of ours of the file `file` (null: the
// file is not there).
bool ownCopy(const struct stat& copy, const struct stat* file)
{
    return S_ISREG(copy.st_mode) && copy.st_nlink == 1 &&
           (copy.st_uid == 0 || copy.st_uid == ::geteuid() || (file && copy.st_uid == file->st_uid));
}

// The copy takes the file's owner, group and permission bits: it is read by
// whoever may read the file. Where the owner cannot be given, it stays the
// saver's alone.
int giveAttributes(int copyFd, const struct stat& file)
{
    if (::fchown(copyFd, file.st_uid, file.st_gid) != 0)
        return errno == EPERM ? 0 : errno;
    return ::fchmod(copyFd, file.st_mode & 07777) == 0 ? 0 : errno;
}

int copyBytes(int fileFd, int out)
{
    char buffer[1 << 16];
    off_t at = 0;
    for (;;) {
        ssize_t n = ::pread(fileFd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (int e = writeAll(out, std::string_view(buffer, static_cast<std::size_t>(n))))
            return e;
        at += n;
    }
}

} // namespace

bool isOwnOldCopy(int folderFd, const std::string& copyName, const std::string& fileName)
{
    struct stat copy {}, file {};
    if (::fstatat(folderFd, copyName.c_str(), &copy, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const bool fileThere = ::fstatat(folderFd, fileName.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0;
    return ownCopy(copy, fileThere ? &file : nullptr);
}

std::string findOldCopy(int folderFd, const std::string& fileName)
{
    for (int n = 0; n < kOldCopyNames; ++n) {
        const std::string copy = oldCopyName(fileName, n);
        if (isOwnOldCopy(folderFd, copy, fileName))
            return copy;
    }
    return {};
}

int keepOldCopy(int folderFd, const std::string& name, int fileFd, std::string& copy)
{
    copy.clear();
    struct stat file {};
    if (::fstat(fileFd, &file) != 0)
        return errno;
    for (int n = 0; n < kOldCopyNames; ++n) {
        const std::string candidate = oldCopyName(name, n);
        struct stat st {};
        if (::fstatat(folderFd, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // What an interrupted save left: its old bytes are the last
            // whole version, and this save's are not. Anything else there
            // is left alone, and the next name taken.
            if (ownCopy(st, &file)) {
                copy = candidate;
                return 0;
            }
            continue;
        }
        if (errno != ENOENT)
            return errno;
        // Only the one who saves may read it until it has the file's owner
        // and permission bits.
        UniqueFd out(::openat(folderFd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.ok() && errno == EEXIST)
            continue;
        if (!out.ok())
            return errno;
        int e = copyBytes(fileFd, out.get());
        if (!e)
            e = giveAttributes(out.get(), file);
        if (!e && ::fsync(out.get()) != 0)
            e = errno;
        if (const int closed = out.close(); closed && !e)
            e = closed;
        if (!e && ::fsync(folderFd) != 0 && errno != EINVAL && errno != EBADF)
            e = errno;
        if (e) {
            ::unlinkat(folderFd, candidate.c_str(), 0);
            return e;
        }
        copy = candidate;
        return 0;
    }
    return EEXIST;
}

void dropOldCopy(int folderFd, const std::string& copy)
{
    ::unlinkat(folderFd, copy.c_str(), 0);
}

} // namespace ulv
