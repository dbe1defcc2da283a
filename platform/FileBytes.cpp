/*
 * Reads, writes, measures and removes files, repeating interrupted and partial transfers until
 * they are done. Functions that look up or open a file check that it is a regular one or has the
 * expected size, then leave the outcome in the last-error state, cleared on success. readUpTo,
 * writeAll and the temporary-file functions do not set that state themselves.
 */
#include "platform/FileBytes.h"

#include "platform/OwnLinks.h"
#include "platform/LastError.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

bool readUpTo(int fd, char* bytes, std::size_t limit, std::size_t& got)
{
    got = 0;
    while (got < limit) {
        // One read may return less than asked, so each pass asks for the rest: with a limit of
        // 100, reads of 60 and 40 end the loop. After a failure, `got` still counts what arrived
        // before it.
        ssize_t n = ::read(fd, bytes + got, limit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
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
        // Without this, a write that takes nothing would repeat forever.
        if (n == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

namespace {

// What a file found as `st` is to a read: 0 for a regular file, else why not.
int notRegular(const struct stat& st)
{
    return S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
}

// The size of the file, or -1 with lastSystemError() set from `error`.
long long sizeOr(int error, const struct stat& st)
{
    // `st` is looked at only when `error` is 0, so callers may pass one that a failed stat never
    // filled. An empty file gives 0, which is a success.
    if (error) {
        setLastErrorNumber(error);
        return -1;
    }
    clearLastError();
    return st.st_size;
}

} // namespace

long long readableFileSize(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return sizeOr(errno, st);
    int e = notRegular(st);
    // AT_EACCESS checks with the effective user and group, as opening the file would, not with the
    // real ones.
    if (!e && ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0)
        e = errno;
    return sizeOr(e, st);
}

long long readableFileSizeAt(int folderFd, const std::string& name)
{
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return sizeOr(errno, st);
    // The first look does not follow links. A link is opened through the ownership check, and `st`
    // is then overwritten with what it leads to.
    if (S_ISLNK(st.st_mode)) {
        UniqueFd fd;
        if (int e = openFollowingOwnLinks(folderFd, name, OpenAs::entry, fd))
            return sizeOr(e, st);
        const int got = ::fstat(fd.get(), &st);
        const int e = errno;
        if (got != 0)
            return sizeOr(e, st);
    }
    int e = notRegular(st);
    if (!e && ::faccessat(folderFd, name.c_str(), R_OK, AT_EACCESS) != 0)
        e = errno;
    return sizeOr(e, st);
}

int openRegularFile(const std::string& path, std::size_t& size)
{
    UniqueFd fd;
    if (int e = openFollowingOwnLinks(AT_FDCWD, path, OpenAs::readingNow, fd)) {
        setLastErrorNumber(e);
        return -1;
    }
    struct stat st {};
    // Asked of the descriptor, not the path, so the file checked is the one that was opened.
    const int e = ::fstat(fd.get(), &st) != 0 ? errno : notRegular(st);
    if (e) {
        setLastErrorNumber(e);
        return -1;
    }
    clearLastError();
    size = static_cast<std::size_t>(st.st_size);
    // The caller must close the descriptor from here on; on the failure paths above, `fd` closes
    // it.
    return fd.release();
}

std::optional<FileIdentity> readExactFile(const std::string& path, void* bytes, std::size_t size)
{
    return readExactFileAt(AT_FDCWD, path, bytes, size);
}

std::optional<FileIdentity> readExactFileAt(int folderFd, const std::string& name, void* bytes, std::size_t size)
{
    UniqueFd fd;
    if (int e = openFollowingOwnLinks(folderFd, name, OpenAs::readingNow, fd)) {
        setLastErrorNumber(e);
        return std::nullopt;
    }
    const FileIdentity identity = fileIdentity(fd.get());
    std::size_t got = 0;
    // A file of another size is refused before `bytes` is touched. The later comparison with `got`
    // catches one that was shortened after this look.
    int e = identity.size != static_cast<std::int64_t>(size) ? kWrongSize : 0;
    if (!e && !readUpTo(fd.get(), static_cast<char*>(bytes), size, got))
        e = errno;
    else if (!e && got != size)
        e = kWrongSize;
    fd.reset();
    if (e) {
        setLastErrorNumber(e);
        return std::nullopt;
    }
    clearLastError();
    return identity;
}

bool removeFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0) {
        setLastErrorNumber(errno);
        return false;
    }
    clearLastError();
    return true;
}

std::string writeTemporaryFile(std::string_view prefix, std::string_view bytes)
{
    std::error_code ec;
    // mkstemp replaces the six X characters in place, so `name` holds the real path afterwards.
    std::string name = (std::filesystem::temp_directory_path(ec) / (std::string(prefix) + "XXXXXX")).string();
    UniqueFd fd(::mkstemp(name.data()));
    if (!fd.ok())
        return {};
    if (writeAll(fd.get(), bytes) != 0) {
        fd.reset();
        removeTemporaryFile(name);
        return {};
    }
    return name;
}

void removeTemporaryFile(const std::string& path)
{
    ::unlink(path.c_str());
}

} // namespace ulv
