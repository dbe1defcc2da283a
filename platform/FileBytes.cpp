/*
 * Reads, writes, measures and removes files through system calls. Where a file is opened to be
 * read, its type or size is asked of the descriptor and not of the path again, so the check and
 * the reading concern the same file. Descriptors opened here are also closed here, except the one
 * openRegularFile returns, which its caller must close.
 */
#include "platform/FileBytes.h"

#include "platform/HeldFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

bool readUpTo(int fd, char* bytes, std::size_t limit, std::size_t& got)
{
    got = 0;
    while (got < limit) {
        ssize_t n = ::read(fd, bytes + got, limit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // The end of the file counts as success, so a caller that needs all the bytes must compare
        // `got` with `limit`.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // A write that takes nothing sets no error number; without this the loop would never end.
        if (n == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

long long readableFileSize(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0)
        return -1;
    return st.st_size;
}

long long readableFileSizeAt(int folderFd, const std::string& name)
{
    struct stat st {};
    // The link itself is looked at first, so that it is followed only through
    // openFollowingOwnLinks.
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (S_ISLNK(st.st_mode)) {
        int fd = -1;
        if (openFollowingOwnLinks(folderFd, name, O_PATH, fd) != 0)
            return -1;
        const int got = ::fstat(fd, &st);
        ::close(fd);
        if (got != 0)
            return -1;
    }
    // Checked for the effective user, as an open would be; the O_PATH handle above needs no read
    // permission and so proves none.
    if (!S_ISREG(st.st_mode) || ::faccessat(folderFd, name.c_str(), R_OK, AT_EACCESS) != 0)
        return -1;
    return st.st_size;
}

int openRegularFile(const std::string& path, std::size_t& size)
{
    int fd = -1;
    if (openFollowingOwnLinks(AT_FDCWD, path, O_RDONLY | O_NONBLOCK, fd) != 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::size_t>(st.st_size);
    return fd;
}

bool readExactFile(const std::string& path, void* bytes, std::size_t size, FileIdentity& identity)
{
    return readExactFileAt(AT_FDCWD, path, bytes, size, identity);
}

bool readExactFileAt(int folderFd, const std::string& name, void* bytes, std::size_t size, FileIdentity& identity)
{
    int fd = -1;
    if (openFollowingOwnLinks(folderFd, name, O_RDONLY | O_NONBLOCK, fd) != 0)
        return false;
    identity = fileIdentity(fd);
    std::size_t got = 0;
    // A different size is refused before any byte is read; the count then catches a file cut short
    // after that. `identity` is filled even when this fails.
    bool ok = identity.size == static_cast<std::int64_t>(size) &&
              readUpTo(fd, static_cast<char*>(bytes), size, got) && got == size;
    ::close(fd);
    return ok;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

} // namespace ulv
