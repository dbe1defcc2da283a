#include "platform/SafeSave.h"

#include <algorithm>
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

// Writes the bytes, stopping where the write limit for tests makes the file
// full; `written` counts what the file holds so far.
bool writeAll(int fd, std::string_view bytes, long long& written)
{
    std::size_t size = bytes.size();
    if (g_writeLimit >= 0) {
        const long long room = std::max(0LL, g_writeLimit - written);
        size = std::min(size, static_cast<std::size_t>(room));
    }
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
        written += n;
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
    SafeWriter file(path);
    return file.write(bytes) && file.commit();
}

SafeWriter::SafeWriter(const std::string& path) : path_(path)
{
    if (path.empty() || path.back() == '/')
        return;
    mode_t mode = newFileMode();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return;
        // A file that may not be written is not replaced either: renaming
        // over it would get round its permission bits.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return;
        mode = st.st_mode & 07777;
    }
    mode_ = mode;
    temp_ = folderOf(path) + std::string(kTempFilePrefix) + "XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    ok_ = fd_ >= 0;
}

SafeWriter::~SafeWriter()
{
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

bool SafeWriter::write(std::string_view bytes)
{
    ok_ = ok_ && writeAll(fd_, bytes, written_);
    return ok_;
}

bool SafeWriter::commit()
{
    if (fd_ < 0)
        return false;
    bool ok = ok_ && ::fchmod(fd_, static_cast<mode_t>(mode_)) == 0;
    if (::close(fd_) != 0)
        ok = false;
    fd_ = -1;
    if (ok && ::rename(temp_.c_str(), path_.c_str()) == 0)
        return true;
    ::unlink(temp_.c_str());
    ok_ = false;
    return false;
}

} // namespace ulv
