#include "platform/SafeSave.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

namespace {

long long g_writeLimit = -1;

std::string folderOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

mode_t newFileMode()
{
    static const mode_t mode = [] {
        mode_t mask = ::umask(0);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

bool writeAll(int fd, std::string_view bytes)
{
    std::size_t size = bytes.size();
    if (g_writeLimit >= 0 && static_cast<unsigned long long>(g_writeLimit) < size)
        size = static_cast<std::size_t>(g_writeLimit);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    if (size < bytes.size()) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

} // namespace

bool isTempFileName(std::string_view name)
{
    return name.starts_with(kTempFilePrefix);
}

void setWriteLimitForTesting(long long bytes)
{
    g_writeLimit = bytes;
}

bool replaceFile(const std::string& path, std::string_view bytes)
{
    if (path.empty() || path.back() == '/')
        return false;
    mode_t mode = newFileMode();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return false;
        // A file that may not be written is not replaced either: renaming
        // over it would get round its permission bits.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return false;
        mode = st.st_mode & 07777;
    }

    std::string temp = folderOf(path) + std::string(kTempFilePrefix) + "XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

} // namespace ulv
