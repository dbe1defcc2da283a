// The folder a save writes into: opened once for the *at calls, cleared of
// the temporary files that crashed saves left there, and flushed.

#include "platform/posix/SafeSaveDetail.h"
#include "platform/SaveHooks.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace ulv::detail {

namespace {

// A temporary file this old is a leftover: no save runs for an hour.
constexpr std::time_t kLeftoverAge = 60 * 60;

// Removes the temporary files older than an hour that crashed saves left in
// the folder; younger ones may belong to a save still running. Only what a
// save of this user makes counts as such a leftover: a regular file with a
// temporary name and one name only, owned by this user. A folder, a link or
// another user's file under such a name is left as it is; the younger ones
// are noted, for the save of the file whose mark one carries
// (Folder::removeLeftoversOf). A folder of
// hundreds of thousands of files takes a while to list: `waiting` hears
// from the listing meanwhile.
bool isOwnLeftover(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
}

void removeLeftovers(Folder& folder, const Progress& waiting)
{
    const int folderFd = folder.fd.get();
    UniqueFd listFd(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listFd.ok())
        return;
    DIR* dir = ::fdopendir(listFd.get());
    if (!dir)
        return;
    listFd.release(); // the listing closes it
    const std::time_t now = std::time(nullptr);
    ProgressCounter listed(waiting, 0);
    while (const dirent* entry = ::readdir(dir)) {
        listed.step();
        if (!isTempFileName(entry->d_name))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !isOwnLeftover(st))
            continue;
        if (now - st.st_mtime > kLeftoverAge)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        else
            folder.youngLeftovers.emplace(st.st_atim.tv_nsec, entry->d_name);
    }
    ::closedir(dir);
}

// Opens the folder that `handle` names for the *at calls and clears out its
// old leftovers. A folder that may be searched but not read is still written
// into; it cannot be flushed then. The lock is not taken here: the caller
// holds its working folder's (see FolderLock), one lock for every folder its
// links lead to.
int openFolder(int handle, Folder& folder, const Progress& waiting)
{
    folder.fd.reset(::openat(handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    folder.flushable = folder.fd.ok();
    if (!folder.fd.ok() && errno == EACCES)
        folder.fd.reset(::fcntl(handle, F_DUPFD_CLOEXEC, 0));
    if (!folder.fd.ok())
        return errno;
    struct stat st {};
    if (::fstat(folder.fd.get(), &st) == 0)
        folder.device = st.st_dev;
    folder.defaultAcl = ::getxattr(procPath(folder.fd.get()).c_str(), "system.posix_acl_default", nullptr, 0) > 0;
    if (folder.flushable)
        removeLeftovers(folder, waiting);
    return 0;
}

} // namespace

void Folder::removeLeftoversOf(const std::string& name)
{
    const long mark = leftoverMark(name);
    const auto [first, last] = youngLeftovers.equal_range(mark);
    for (auto it = first; it != last; ++it) {
        struct stat st {};
        if (::fstatat(fd.get(), it->second.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && isOwnLeftover(st) &&
            st.st_atim.tv_nsec == mark)
            ::unlinkat(fd.get(), it->second.c_str(), 0);
    }
    youngLeftovers.erase(first, last);
}

int Folders::open(int handle, std::shared_ptr<Folder>& folder)
{
    struct stat st {};
    if (::fstat(handle, &st) != 0)
        return errno;
    auto [it, fresh] = opened_.try_emplace({st.st_dev, st.st_ino});
    if (fresh) {
        auto made = std::make_shared<Folder>();
        it->second.error = openFolder(handle, *made, waiting);
        if (!it->second.error)
            it->second.folder = std::move(made);
    }
    folder = it->second.folder;
    return it->second.error;
}

int flushFolder(const Folder& folder)
{
    if (!folder.flushable)
        return 0;
    step("flush folder");
    if (const int injected = injectedFailure("flush folder"))
        return injected;
    // Some file systems cannot flush a folder (EINVAL); their renames are
    // as durable as they get.
    return ::fsync(folder.fd.get()) == 0 || errno == EINVAL ? 0 : errno;
}

} // namespace ulv::detail
