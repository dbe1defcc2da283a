// Following reparse points (symbolic links, junctions) on Windows: only
// those that belong to the user who saves, the Administrators or SYSTEM,
// whose owner alone may have put them there. Another user's link is not
// followed (kForeignLink), so that it cannot lead a save to a file of its
// owner's choosing.

#include "platform/OwnLinks.h"

#include "platform/SafeSave.h"
#include "platform/win/Win.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace ulv {

namespace {

// Checks every reparse point on the way from `at` along `path`: 0, or why
// one of them is not followed.
int checkLinksOnTheWay(int at, const std::string& path)
{
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t end = path.find_first_of("/\\", from);
        if (end == std::string::npos)
            end = path.size();
        const std::string prefix = path.substr(0, end);
        if (end > from && prefix.back() != ':') {
            const std::wstring entry = win::pathAt(at, prefix);
            if (win::isReparsePoint(entry)) {
                const HANDLE h = win::openEntry(entry, READ_CONTROL | FILE_READ_ATTRIBUTES);
                if (h == INVALID_HANDLE_VALUE)
                    return win::lastError();
                const bool trusted = win::hasTrustedOwner(h);
                ::CloseHandle(h);
                if (!trusted)
                    return kForeignLink;
            }
        }
        from = end + 1;
    }
    return 0;
}

} // namespace

bool mayFollowLinkOf(unsigned)
{
    return true;
}

bool isSafeFolder(const struct stat&)
{
    return true;
}

bool isTrustedPlace(const struct stat&, const struct stat&)
{
    return true;
}

int openFollowingOwnLinks(int at, const std::string& path, int flags, int& fd)
{
    fd = -1;
    if (const int e = checkLinksOnTheWay(at, path))
        return e;
    const bool writing = (flags & (O_WRONLY | O_RDWR)) != 0;
    const HANDLE h = ::CreateFileW(win::pathAt(at, path).c_str(), writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return win::lastError();
    fd = win::adopt(h, !writing);
    return fd < 0 ? EMFILE : 0;
}

int openFollowingOwnLinks(int at, const std::string& path, int flags, UniqueFd& fd)
{
    int raw = -1;
    const int e = openFollowingOwnLinks(at, path, flags, raw);
    fd.reset(raw);
    return e;
}

int resolveFollowingOwnLinks(int at, const std::string& path, int& folderFd, std::string& name)
{
    folderFd = -1;
    if (const int e = checkLinksOnTheWay(at, path))
        return e;
    std::string resolved = path;
    const std::wstring full = win::pathAt(at, path);
    if (win::isReparsePoint(full)) {
        // A link that may be followed stands for the file it leads to; one
        // that leads nowhere is replaced itself.
        UniqueFd target;
        if (openFollowingOwnLinks(at, path, 0, target) == 0) {
            std::string real = win::pathOf(target.get());
            if (!real.empty())
                resolved = real;
        }
    }
    const std::size_t slash = resolved.find_last_of("/\\");
    name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    std::string folder = slash == std::string::npos ? "." : resolved.substr(0, slash + 1);
    const bool absolute = resolved.size() > 1 && resolved[1] == ':';
    const HANDLE h = ::CreateFileW(absolute ? win::wide(folder).c_str() : win::pathAt(at, folder).c_str(),
                                   FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return win::lastError();
    folderFd = win::adopt(h, true);
    return folderFd < 0 ? EMFILE : 0;
}

int resolveFollowingOwnLinks(int at, const std::string& path, UniqueFd& folderFd, std::string& name)
{
    int raw = -1;
    const int e = resolveFollowingOwnLinks(at, path, raw, name);
    folderFd.reset(raw);
    return e;
}

} // namespace ulv
