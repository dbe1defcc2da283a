#include "platform/OwnLinks.h"

#include "platform/posix/Stat.h"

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

int openStart(int at, bool absolute, UniqueFd& fd)
{
    if (absolute)
        fd.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    else if (at == AT_FDCWD)
        fd.reset(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    else
        fd.reset(::fcntl(at, F_DUPFD_CLOEXEC, 0));
    return fd.ok() ? 0 : errno;
}

// The components of a path, "." for one that has none ("/", "./").
std::deque<std::string> componentsOrHere(const std::string& path)
{
    std::deque<std::string> parts = components(path);
    if (parts.empty())
        parts.push_back(".");
    return parts;
}

// Opens the component `name` of the folder `current` with `flags`, never
// through a link: 0 with `next` open, ELOOP, ENOTDIR or EMLINK when a link
// stands there (see linkInTheWay), or why it could not be opened.
int openComponent(int current, const std::string& name, int flags, UniqueFd& next)
{
    const int oflags = flags | O_NOFOLLOW | O_CLOEXEC;
    next.reset(::openat(current, name.c_str(), oflags));
    if (!next.ok())
        return errno;
    // O_PATH | O_NOFOLLOW opens a link itself: it is followed as the others.
    struct stat st {};
    if ((oflags & O_PATH) && ::fstat(next.get(), &st) == 0 && S_ISLNK(st.st_mode)) {
        next.reset();
        return ELOOP;
    }
    return 0;
}

// A link ends an O_NOFOLLOW open with ELOOP, or ENOTDIR where a folder was
// asked for; anything else is the answer.
bool linkInTheWay(int error)
{
    return error == ELOOP || error == ENOTDIR || error == EMLINK;
}

// Whether the last name of a path a save replaces is a link to follow:
// 0 with `isLink`, or why it could not be looked at (a missing name is no
// link, and what the save creates).
int lookAtLast(int current, const std::string& name, bool& isLink)
{
    isLink = false;
    const UniqueFd link(::openat(current, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!link.ok())
        return errno == ENOENT ? 0 : errno;
    struct stat st {};
    isLink = ::fstat(link.get(), &st) == 0 && S_ISLNK(st.st_mode);
    return 0;
}

// Follows the link `name` of the folder `current`: its target's components
// go before the names still to walk, and an absolute target starts again at
// the root. The link is looked at through a handle of its own (O_PATH |
// O_NOFOLLOW), so that the link whose owner was checked is the one whose
// target is read.
int followLink(UniqueFd& current, const std::string& name, int& hops, std::deque<std::string>& parts)
{
    const UniqueFd link(::openat(current.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!link.ok() || ::fstat(link.get(), &st) != 0)
        return errno;
    if (!S_ISLNK(st.st_mode))
        return ENOTDIR;
    struct stat folder {};
    if (::fstat(current.get(), &folder) != 0)
        return errno;
    std::string target;
    int e = ++hops > kMaxLinks            ? ELOOP
            : !mayFollowLinkOf(st.st_uid) ? kForeignLink
            : !isSafeFolder(folder)       ? kLinkInOpenFolder
                                          : readLinkAt(link.get(), target);
    if (!e && target.empty())
        e = ENOENT;
    if (e)
        return e;
    const std::deque<std::string> spliced = componentsOrHere(target);
    parts.insert(parts.begin(), spliced.begin(), spliced.end());
    if (target.front() == '/')
        return openStart(AT_FDCWD, true, current);
    return 0;
}

// Walks `path` from `at` as described in the header. With `openLast` the
// last component is opened with `flags` and handed out in `fd`; without it,
// `fd` is the folder holding the last component and `lastName` its name.
int walk(int at, const std::string& path, bool openLast, int flags, UniqueFd& fd, std::string& lastName)
{
    fd.reset();
    if (path.empty())
        return ENOENT;
    UniqueFd current;
    if (int e = openStart(at, path.front() == '/', current))
        return e;
    std::deque<std::string> parts = componentsOrHere(path);
    int hops = 0;
    while (!parts.empty()) {
        const std::string name = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        if (last && !openLast && name != "." && name != "..") {
            // What a save replaces: follow a link found here, else stop.
            bool isLink = false;
            if (int e = lookAtLast(current.get(), name, isLink))
                return e;
            if (!isLink) {
                fd = std::move(current);
                lastName = name;
                return 0;
            }
        } else {
            UniqueFd next;
            const int e = openComponent(current.get(), name, last ? flags : O_PATH | O_DIRECTORY, next);
            if (!e) {
                current = std::move(next);
                continue;
            }
            if (!linkInTheWay(e))
                return e;
        }
        if (int e = followLink(current, name, hops, parts))
            return e;
    }
    fd = std::move(current);
    return 0;
}

} // namespace

bool mayFollowLinkOf(unsigned ownerUid)
{
    return ownerUid == 0 || ownerUid == ::geteuid();
}

bool isSafeFolder(const struct stat& folder)
{
    if (folder.st_uid != 0 && folder.st_uid != ::geteuid())
        return false;
    // Others write it only through its group and other bits; in a sticky
    // one they cannot move or replace what is not theirs.
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (folder.st_mode & S_ISVTX) != 0;
}

bool isTrustedPlace(const struct stat& folder, const struct stat& st)
{
    return mayFollowLinkOf(st.st_uid) && isSafeFolder(folder);
}

namespace {

int flagsFor(OpenAs as)
{
    switch (as) {
    case OpenAs::reading: return O_RDONLY;
    case OpenAs::readingNow: return O_RDONLY | O_NONBLOCK;
    case OpenAs::entry: return O_PATH;
    case OpenAs::folder: return O_RDONLY | O_DIRECTORY;
    case OpenAs::folderEntry: return O_PATH | O_DIRECTORY;
    }
    return O_RDONLY;
}

} // namespace

int openFollowingOwnLinks(int at, const std::string& path, OpenAs as, UniqueFd& fd)
{
    const int flags = flagsFor(as);
    // Most paths hold no link at all: one call opens them, refusing every
    // link; only a path with links is walked a component at a time.
    open_how how{};
    how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const int opened = static_cast<int>(::syscall(SYS_openat2, at, path.c_str(), &how, sizeof how));
    const int e = errno;
    fd.reset(opened);
    if (fd.ok())
        return 0;
    if (e != ELOOP && e != ENOSYS && e != EAGAIN && e != EXDEV)
        return e;
    std::string unused;
    return walk(at, path, true, flags, fd, unused);
}

int resolveFollowingOwnLinks(int at, const std::string& path, UniqueFd& folderFd, std::string& name)
{
    int e = walk(at, path, false, 0, folderFd, name);
    if (!e && (name.empty() || name == "." || name == "..")) {
        folderFd.reset();
        e = EISDIR;
    }
    return e;
}

} // namespace ulv
