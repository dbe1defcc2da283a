// Following reparse points (symbolic links, junctions) on Windows: only
// those that belong to the user who saves, the Administrators or SYSTEM,
// whose owner alone may have put them there. Another user's link is not
// followed (kForeignLink), so that it cannot lead a save to a file of its
// owner's choosing.

#include "platform/OwnLinks.h"

#include "platform/SafeSave.h"
#include "platform/win/Win.h"

#include <cerrno>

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

// Every way of opening reads: a folder and a mere entry are opened for
// reading too (FILE_FLAG_BACKUP_SEMANTICS lets a folder open).
int openFollowingOwnLinks(int at, const std::string& path, OpenAs, UniqueFd& fd)
{
    fd.reset();
    if (const int e = checkLinksOnTheWay(at, path))
        return e;
    const HANDLE h = ::CreateFileW(win::pathAt(at, path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return win::lastError();
    fd.reset(win::adopt(h, true));
    return fd.ok() ? 0 : EMFILE;
}

int resolveFollowingOwnLinks(int at, const std::string& path, UniqueFd& folderFd, std::string& name)
{
    folderFd.reset();
    if (const int e = checkLinksOnTheWay(at, path))
        return e;
    std::string resolved = path;
    const std::wstring full = win::pathAt(at, path);
    if (win::isReparsePoint(full)) {
        // A link that may be followed stands for the file it leads to; one
        // that leads nowhere is replaced itself.
        UniqueFd target;
        if (openFollowingOwnLinks(at, path, OpenAs::reading, target) == 0) {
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
    folderFd.reset(win::adopt(h, true));
    return folderFd.ok() ? 0 : EMFILE;
}

} // namespace ulv
