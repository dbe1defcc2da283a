/*
 * Wraps one non-blocking inotify instance: paths are registered on it, and the queued notices come
 * back as events carrying the watch number that the registration gave. The constructor opens the
 * descriptor and the destructor closes it; if it could not be opened, registering fails,
 * unwatching does nothing and reading gives an empty list. Each raw mask is reduced to a single
 * kind of change on the way out. The link helpers do not touch the instance and look at the disk
 * directly.
 */
#include "platform/FolderWatch.h"

#include "platform/LastError.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {
namespace {

// What a folder's entries and the folder itself report: a write in place, a
// change of mode or times, a file made, deleted or renamed in or out.
constexpr std::uint32_t kFolderEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                        IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Without IN_ONLYDIR, which in the folder mask makes the kernel refuse a path that is not a
// folder. IN_CREATE, IN_DELETE and the two move events concern a folder's entries, so they are
// left out.
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

int fdOf(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

int addWatch(std::intptr_t handle, const std::string& path, std::uint32_t events)
{
    if (handle < 0) {
        setLastErrorNumber(ENOSYS);
        return -1;
    }
    const int watch = ::inotify_add_watch(fdOf(handle), path.c_str(), events);
    if (watch < 0)
        setLastErrorNumber(errno);
    else
        clearLastError();
    return watch;
}

FolderWatch::Change changeOf(std::uint32_t mask)
{
    // Bits are tested rather than the whole mask compared, since the kernel may add flags:
    // IN_CREATE | IN_ISDIR still gives added. IN_MODIFY and IN_CLOSE_WRITE match no test and end
    // as written.
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF))
        return FolderWatch::Change::gone;
    if (mask & (IN_CREATE | IN_MOVED_TO))
        return FolderWatch::Change::added;
    if (mask & (IN_DELETE | IN_MOVED_FROM))
        return FolderWatch::Change::removed;
    if (mask & IN_ATTRIB)
        return FolderWatch::Change::attributes;
    return FolderWatch::Change::written;
}

} // namespace

FolderWatch::FolderWatch() : handle_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch()
{
    if (handle_ >= 0)
        ::close(fdOf(handle_));
}

bool FolderWatch::available() const
{
    return handle_ >= 0;
}

std::intptr_t FolderWatch::descriptor() const
{
    return handle_;
}

int FolderWatch::watchFolder(const std::string& folder)
{
    return addWatch(handle_, folder.empty() ? std::string(".") : folder, kFolderEvents);
}

int FolderWatch::watchFile(const std::string& path)
{
    return addWatch(handle_, path, kFileEvents);
}

void FolderWatch::unwatch(int watch)
{
    if (handle_ >= 0 && watch >= 0)
        ::inotify_rm_watch(fdOf(handle_), watch);
}

std::vector<FolderWatch::Event> FolderWatch::read(std::size_t maxBytes)
{
    std::vector<Event> events;
    if (handle_ < 0)
        return events;
    // Whole notices only: the buffer holds at least one of the longest.
    alignas(inotify_event) char buffer[16 * 1024];
    std::size_t taken = 0;
    // The budget is checked before each read, so the last one may pass it: with the default 64 KiB
    // and this 16 KiB buffer, less than 80 KiB is taken. An empty queue fails with EAGAIN and ends
    // the loop.
    while (taken < maxBytes) {
        const ssize_t got = ::read(fdOf(handle_), buffer, sizeof buffer);
        if (got <= 0)
            break;
        taken += static_cast<std::size_t>(got);
        for (ssize_t at = 0; at < got;) {
            inotify_event notice;
            std::memcpy(&notice, buffer + at, sizeof notice);
            const char* name = buffer + at + sizeof notice;
            // Advanced before the two skips below, so that a skipped notice is still stepped over.
            at += static_cast<ssize_t>(sizeof notice + notice.len);
            if (notice.mask & IN_Q_OVERFLOW) {
                events.push_back({-1, {}, Change::overflow});
                continue;
            }
            // A watch let go of (unwatch, or its folder or file deleted after
            // its own notice) says nothing more.
            if (notice.mask & IN_IGNORED)
                continue;
            // The kernel pads the name with zero bytes up to len: "a.txt" comes with a len of 16
            // and is cut back to 5 characters.
            events.push_back({notice.wd, notice.len ? std::string(name, ::strnlen(name, notice.len)) : std::string(),
                              changeOf(notice.mask)});
        }
    }
    return events;
}

std::vector<std::string> FolderWatch::linksIn(const std::string& folder)
{
    std::vector<std::string> links;
    const std::string path = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return links;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_type == DT_LNK) {
            links.emplace_back(e->d_name);
        } else if (e->d_type == DT_UNKNOWN) {
            // Some file systems leave the type out of the entry; it is then asked for without
            // following the link.
            struct stat st {};
            if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                links.emplace_back(e->d_name);
        }
    }
    ::closedir(dir);
    return links;
}

bool FolderWatch::isLink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace ulv
