#include "platform/HeldFolder.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ulv {

namespace {

// Longer chains of symbolic links are taken for a loop, as the system does.
constexpr int kMaxLinks = 40;

std::deque<std::string> components(const std::string& path)
{
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

int readLinkAt(int linkFd, std::string& target)
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlinkat(linkFd, "", buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(n));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

int openStart(int at, bool absolute, int& fd)
{
    if (absolute)
        fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    else if (at == AT_FDCWD)
        fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    else
        fd = ::fcntl(at, F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? errno : 0;
}

void replace(int& fd, int by)
{
    if (fd >= 0)
        ::close(fd);
    fd = by;
}

// Walks `path` from `at` as described in the header. With `openLast` the
// last component is opened with `flags` and handed out in `fd`; without it,
// `fd` is the folder holding the last component and `lastName` its name.
// Each link is looked at through a handle of its own (O_PATH | O_NOFOLLOW),
// so that the link whose owner was checked is the one whose target is read.
int walk(int at, const std::string& path, bool openLast, int flags, int& fd, std::string& lastName)
{
    fd = -1;
    if (path.empty())
        return ENOENT;
    std::deque<std::string> parts = components(path);
    int current = -1;
    if (int e = openStart(at, path.front() == '/', current))
        return e;
    if (parts.empty())
        parts.push_back(".");
    int hops = 0;
    while (!parts.empty()) {
        const std::string name = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        if (last && !openLast && name != "." && name != "..") {
            // What a save replaces: follow a link found here, else stop.
            int link = ::openat(current, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            struct stat st {};
            if (link < 0 || ::fstat(link, &st) != 0 || !S_ISLNK(st.st_mode)) {
                const int e = link < 0 && errno != ENOENT ? errno : 0;
                if (link >= 0)
                    ::close(link);
                if (e) {
                    ::close(current);
                    return e;
                }
                fd = current;
                lastName = name;
                return 0;
            }
            ::close(link);
        } else {
            const int oflags = (last ? flags : O_PATH | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC;
            const int next = ::openat(current, name.c_str(), oflags);
            struct stat opened {};
            // O_PATH | O_NOFOLLOW opens a link itself: it is followed below.
            if (next >= 0 && (!(oflags & O_PATH) || ::fstat(next, &opened) != 0 || !S_ISLNK(opened.st_mode))) {
                replace(current, next);
                continue;
            }
            if (next >= 0) {
                ::close(next);
                errno = ELOOP;
            }
            const int e = errno;
            // A link ends an O_NOFOLLOW open with ELOOP, or ENOTDIR where
            // a folder was asked for; anything else is the answer.
            if (e != ELOOP && e != ENOTDIR && e != EMLINK) {
                ::close(current);
                return e;
            }
        }
        int link = ::openat(current, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (link < 0 || ::fstat(link, &st) != 0) {
            const int e = errno;
            if (link >= 0)
                ::close(link);
            ::close(current);
            return e;
        }
        if (!S_ISLNK(st.st_mode)) {
            ::close(link);
            ::close(current);
            return ENOTDIR;
        }
        std::string target;
        int e = ++hops > kMaxLinks ? ELOOP : mayFollowLinkOf(st.st_uid) ? readLinkAt(link, target) : kForeignLink;
        ::close(link);
        if (!e && target.empty())
            e = ENOENT;
        if (e) {
            ::close(current);
            return e;
        }
        std::deque<std::string> spliced = components(target);
        if (spliced.empty())
            spliced.push_back(".");
        parts.insert(parts.begin(), spliced.begin(), spliced.end());
        if (target.front() == '/') {
            int root = -1;
            if (int e2 = openStart(AT_FDCWD, true, root)) {
                ::close(current);
                return e2;
            }
            replace(current, root);
        }
    }
    fd = current;
    return 0;
}

} // namespace

bool mayFollowLinkOf(unsigned ownerUid)
{
    return ownerUid == 0 || ownerUid == ::geteuid();
}

int openFollowingOwnLinks(int at, const std::string& path, int flags, int& fd)
{
    // Most paths hold no link at all: one call opens them, refusing every
    // link; only a path with links is walked a component at a time.
    open_how how{};
    how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    fd = static_cast<int>(::syscall(SYS_openat2, at, path.c_str(), &how, sizeof how));
    if (fd >= 0)
        return 0;
    if (errno != ELOOP && errno != ENOSYS && errno != EAGAIN && errno != EXDEV)
        return errno;
    std::string unused;
    return walk(at, path, true, flags, fd, unused);
}

int resolveFollowingOwnLinks(int at, const std::string& path, int& folderFd, std::string& name)
{
    int e = walk(at, path, false, 0, folderFd, name);
    if (!e && (name.empty() || name == "." || name == "..")) {
        ::close(folderFd);
        folderFd = -1;
        e = EISDIR;
    }
    return e;
}

HeldFolder::~HeldFolder()
{
    close();
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), error_(other.error_)
{
    other.fd_ = -1;
    other.error_ = 0;
    other.path_.clear();
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept
{
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        error_ = other.error_;
        other.fd_ = -1;
        other.error_ = 0;
        other.path_.clear();
    }
    return *this;
}

int HeldFolder::fd(const std::string& path)
{
    if (fd_ >= 0 && path == path_)
        return fd_;
    close();
    path_ = path;
    error_ = openFollowingOwnLinks(AT_FDCWD, path.empty() ? "." : path, O_RDONLY | O_DIRECTORY, fd_);
    // A folder that may be searched but not read is still worked in.
    if (error_ == EACCES)
        error_ = openFollowingOwnLinks(AT_FDCWD, path.empty() ? "." : path, O_PATH | O_DIRECTORY, fd_);
    if (error_)
        fd_ = -1;
    return fd_;
}

std::string HeldFolder::lastError() const
{
    return error_ ? reasonText(error_) : std::string();
}

void HeldFolder::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    error_ = 0;
    path_.clear();
}

} // namespace ulv
