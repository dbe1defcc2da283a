/*
 * Turns stat results into file identities and compares them. The lookups by path, by name in a
 * folder and by descriptor all convert through the overload that takes a stat. A lookup that finds
 * nothing or fails gives a default identity with `exists` false, and no reason is reported.
 */
#include "platform/FileIdentity.h"
#include "platform/posix/Stat.h"

#include "platform/OwnLinks.h"
#include "platform/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

FileIdentity fileIdentity(const struct stat& st)
{
    FileIdentity id;
    id.exists = true;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::int64_t>(st.st_size);
    id.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    id.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    id.changedSeconds = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    id.changedNanoseconds = static_cast<std::int64_t>(st.st_ctim.tv_nsec);
    return id;
}

bool differsInChangeTimeOnly(const FileIdentity& a, const FileIdentity& b)
{
    // With the change time of `a` put into a copy of `b`, equality covers every other field.
    // Change times of 100 and 250 with all else equal give true; a different size as well gives
    // false, and so do two identical identities.
    FileIdentity sameTime = b;
    sameTime.changedSeconds = a.changedSeconds;
    sameTime.changedNanoseconds = a.changedNanoseconds;
    return a != b && a == sameTime;
}

FileIdentity fileIdentity(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? fileIdentity(st) : FileIdentity{};
}

FileIdentity fileIdentityAt(int folderFd, const std::string& name)
{
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (!S_ISLNK(st.st_mode))
        return fileIdentity(st);
    // Only a link that may be followed is looked through; another's, or
    // one that leads nowhere, is what is there.
    UniqueFd fd;
    if (openFollowingOwnLinks(folderFd, name, OpenAs::entry, fd) != 0)
        return fileIdentity(st);
    // Taken from the descriptor, so it describes the very file that the link check accepted.
    return fileIdentity(fd.get());
}

FileIdentity fileIdentity(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? fileIdentity(st) : FileIdentity{};
}

} // namespace ulv
