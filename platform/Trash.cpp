#include "platform/Trash.h"

#include "platform/FileBytes.h"
#include "platform/Hex.h"
#include "platform/LastError.h"
#include "platform/SystemError.h"
#include "platform/posix/TrashPlaces.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

namespace {

using trash::dataHome;
using trash::joined;
using trash::parentOf;
using trash::topdirOf;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The subfolder `name` of `parent`, made (for the user alone) when missing;
// a link in its place is refused.
UniqueFd subfolder(int parent, const char* name)
{
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        return UniqueFd();
    return UniqueFd(::openat(parent, name, kFolderFlags));
}

// The device of `path`, or of its nearest folder that exists.
dev_t deviceOf(std::string path)
{
    struct stat st {};
    while (::stat(path.c_str(), &st) != 0 && path != "/")
        path = parentOf(path);
    return st.st_dev;
}

// Opens the folder `path`, making it and the folders above it (for the user
// alone) when missing. Links on the way are the user's own and followed.
UniqueFd makeFolders(const std::string& path)
{
    for (std::size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1))
        ::mkdir(path.substr(0, end).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Whether the open folder is the user's alone: a folder of the user's with
// the permission bits 0700, as the trash of one user must be.
bool userOnly(int folderFd, unsigned uid)
{
    struct stat st {};
    return ::fstat(folderFd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 07777) == 0700;
}

UniqueFd openTopdirTrash(const std::string& topdir, unsigned uid, std::string& path)
{
    UniqueFd top(::open(topdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.ok()) {
        setLastError("sem lixeira em " + topdir + ": " + reasonText(errno));
        return UniqueFd();
    }
    const std::string user = std::to_string(uid);

    // An administrator's shared .Trash counts only as a real sticky folder
    // (opened without following a link, and looked at through that handle),
    // so that nobody can take away or swap another user's trash in it.
    UniqueFd shared(::openat(top.get(), ".Trash", kFolderFlags));
    struct stat st {};
    if (shared.ok() && ::fstat(shared.get(), &st) == 0 && (st.st_mode & S_ISVTX)) {
        UniqueFd mine = subfolder(shared.get(), user.c_str());
        if (mine.ok() && userOnly(mine.get(), uid)) {
            path = joined(topdir, ".Trash/" + user);
            clearLastError();
            return mine;
        }
    }

    // Else the user's own .Trash-$uid: a folder (not a link) of the user's,
    // closed to everyone else. Anything else there was put by someone else:
    // no trash then, and the file stays where it is.
    const std::string own = ".Trash-" + user;
    UniqueFd mine = subfolder(top.get(), own.c_str());
    if (!mine.ok() && errno != ELOOP && errno != ENOTDIR) {
        setLastError("sem lixeira em " + topdir + ": " + reasonText(errno));
        return UniqueFd();
    }
    if (!mine.ok() || !userOnly(mine.get(), uid)) {
        setLastError("a lixeira " + joined(topdir, own) + " não é uma pasta só do usuário");
        return UniqueFd();
    }
    path = joined(topdir, own);
    clearLastError();
    return mine;
}

// The Path key's value: every byte but the unreserved ones and "/" as %XX.
std::string percentEncoded(std::string_view path)
{
    std::string out;
    for (const unsigned char c : path) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += upperHexDigit(c >> 4);
            out += upperHexDigit(c);
        }
    }
    return out;
}

std::string deletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Moves the entry into the trash open as `trash`, under the first name free
// in both files/ and info/; its .trashinfo (claimed with O_EXCL, so two
// deletions never share one) records `infoPath`. Returns 0 or an errno.
int moveInto(int trash, const std::string& trashPath, int folderFd, const std::string& name,
             const std::string& infoPath, std::string& trashedAs)
{
    UniqueFd files = subfolder(trash, "files");
    UniqueFd info = subfolder(trash, "info");
    if (!files.ok() || !info.ok())
        return errno;
    const std::string record =
        "[Trash Info]\nPath=" + percentEncoded(infoPath) + "\nDeletionDate=" + deletionDate() + "\n";
    for (int n = 1; n < 10000; ++n) {
        const std::string as = n == 1 ? name : name + "." + std::to_string(n);
        const std::string infoName = as + ".trashinfo";
        UniqueFd infoFile(
            ::openat(info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFile.ok() && errno == EEXIST)
            continue;
        if (!infoFile.ok())
            return errno;
        int error = 0;
        errno = 0;
        if (writeAll(infoFile.get(), record) != 0 || ::fsync(infoFile.get()) != 0)
            error = errno ? errno : EIO;
        if (!error && ::renameat2(folderFd, name.c_str(), files.get(), as.c_str(), RENAME_NOREPLACE) != 0) {
            error = errno;
            // A file system without the no-replace rename: look first, then rename.
            if (error == EINVAL) {
                struct stat st {};
                if (::fstatat(files.get(), as.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                    error = EEXIST;
                else if (::renameat(folderFd, name.c_str(), files.get(), as.c_str()) == 0)
                    error = 0;
                else
                    error = errno;
            }
        }
        if (error) {
            ::unlinkat(info.get(), infoName.c_str(), 0);
            if (error == EEXIST)
                continue;
            return error;
        }
        ::fsync(files.get());
        ::fsync(folderFd);
        trashedAs = joined(trashPath, "files/" + as);
        return 0;
    }
    return EEXIST;
}

TrashResult failure(TrashOutcome outcome, std::string reason)
{
    setLastError(std::move(reason));
    return {outcome, {}};
}

TrashResult moved(std::string trashedAs)
{
    clearLastError();
    return {TrashOutcome::moved, std::move(trashedAs)};
}

} // namespace

std::string topdirTrash(const std::string& topdir, unsigned uid)
{
    std::string path;
    openTopdirTrash(topdir, uid, path);
    return path;
}

TrashResult moveToTrash(int folderFd, const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return failure(TrashOutcome::failed, reasonText(EINVAL));
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return failure(TrashOutcome::failed, reasonText(errno));

    // The folder's path as it is now, for the record and to find its file system.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folderFd);
    std::string folder(4096, '\0');
    const ssize_t length = ::readlink(link, folder.data(), folder.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= folder.size() || folder[0] != '/')
        return failure(TrashOutcome::failed, "a pasta do arquivo não tem caminho");
    folder.resize(static_cast<std::size_t>(length));
    const std::string original = joined(folder, name);

    std::string trashedAs;
    const std::string homeTrash = joined(dataHome(), "Trash");
    if (deviceOf(homeTrash) == st.st_dev) {
        UniqueFd trash = makeFolders(homeTrash);
        const int error = trash.ok() ? moveInto(trash.get(), homeTrash, folderFd, name, original, trashedAs) : errno;
        if (!error)
            return moved(std::move(trashedAs));
        // No trash can hold a record of the name: the one below the top
        // folder has the same limit.
        if (error == ENAMETOOLONG)
            return failure(TrashOutcome::noTrash, kNameTooLongForTrash);
        // The same device seen through another mount: its own trash takes it.
        if (error != EXDEV)
            return failure(TrashOutcome::failed, "lixeira " + homeTrash + ": " + reasonText(error));
    }

    const std::string topdir = topdirOf(folder, st.st_dev);
    std::string trashPath;
    UniqueFd trash = openTopdirTrash(topdir, static_cast<unsigned>(::getuid()), trashPath);
    if (!trash.ok())
        return {TrashOutcome::noTrash, {}}; // lastSystemError() says why
    // Below a top folder the record names the file from there, so the trash
    // stays right when the file system is mounted elsewhere.
    const std::string relative = topdir == "/" ? original.substr(1) : original.substr(topdir.size() + 1);
    const int error = moveInto(trash.get(), trashPath, folderFd, name, relative, trashedAs);
    if (error == EXDEV)
        return failure(TrashOutcome::noTrash, "sem lixeira em " + topdir + ": " + reasonText(error));
    if (error == ENAMETOOLONG)
        return failure(TrashOutcome::noTrash, kNameTooLongForTrash);
    if (error)
        return failure(TrashOutcome::failed, "lixeira " + trashPath + ": " + reasonText(error));
    return moved(std::move(trashedAs));
}

TrashResult moveToTrash(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.ok())
        return failure(TrashOutcome::failed, reasonText(errno));
    return moveToTrash(folderFd.get(), name);
}

} // namespace ulv
