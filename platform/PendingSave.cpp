// One file on its way to disk: how it is saved (replaced, written in place or
// given a new name), and its temporary file until it takes its name.

#include "platform/posix/SafeSaveDetail.h"
#include "platform/SaveHooks.h"

#include "platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ulv::detail {

namespace {

// What getting a replacement ready found in its way.
enum class Obstacle {
    none,
    otherNames,     // the file has more than one hard link
    folderRefused,  // the folder cannot be opened or refuses new files
    attributesLost, // the temporary file cannot take the file's owner, group, attributes or mode
};

// The one place that decides how a file is saved, from its kind, whether
// there is a file to keep, and what stood in the way of replacing it.
SaveStrategy chooseStrategy(FileKind kind, bool exists, Obstacle obstacle)
{
    // A new file replaces nothing: it takes the first free name.
    if (kind == FileKind::newFile)
        return SaveStrategy::newName;
    // A side file belongs to this system, and a data file not there yet has
    // nothing to keep: nothing is lost by replacing, and a save that cannot
    // get its temporary file fails.
    if (kind == FileKind::side || !exists)
        return SaveStrategy::replace;
    // Replaced in one step, so that no crash leaves it half written; but where
    // the replacement would change what the file is (its other names, its
    // owner, group or ACLs) or the folder refuses new files while the file
    // itself takes writes, it is written over instead.
    if (obstacle == Obstacle::none)
        return SaveStrategy::replace;
    return SaveStrategy::writeInPlace;
}

// Gets the temporary file of a replacement ready, carrying over the old
// file's attributes when it is kept (`keep`), or those of the file it
// stands for (`like`, for a new file), until something stands in the way;
// `folderError` is why its folder could not be opened, if it could not, and
// `error` receives the system's reason, if any.
Obstacle readyTemporary(Pending& file, bool keep, int folderError, const FileOwnership* like, int& error)
{
    error = 0;
    if (keep && file.target.st.st_nlink > 1)
        return Obstacle::otherNames;
    if ((error = folderError))
        return error == EACCES ? Obstacle::folderRefused : Obstacle::none;
    if ((error = createTemporary(file.folder->fd.get(), keep || like ? 0600 : 0666, true, file.fd, file.tempName)))
        return error == EACCES || error == EPERM ? Obstacle::folderRefused : Obstacle::none;
    if (keep && keepAttributes(file.fd.get(), file.target, *file.folder) != 0) {
        error = 0;
        file.drop();
        return Obstacle::attributesLost;
    }
    // A new file that stands for another (a backup) may be read by whoever
    // may read that one; an owner that cannot be given leaves it the saving
    // user's, with those permission bits.
    if (!keep && like) {
        if (::fchown(file.fd.get(), like->owner, like->group) != 0 && errno != EPERM)
            error = errno;
        else if (::fchmod(file.fd.get(), like->permissions & 07777) != 0)
            error = errno;
    }
    return Obstacle::none;
}

} // namespace

void Pending::drop()
{
    fd.reset();
    if (!tempName.empty())
        ::unlinkat(folder->fd.get(), tempName.c_str(), 0);
    tempName.clear();
}

int Pending::closeFile()
{
    // No handle is what the system answers a close of none with.
    return fd.ok() ? fd.close() : EBADF;
}

int Pending::closeNamed()
{
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        const int e = errno;
        closeFile();
        return e;
    }
    closedDevice = st.st_dev;
    closedInode = st.st_ino;
    return closeFile();
}

int Pending::reopen()
{
    fd.reset(::openat(folder->fd.get(), tempName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.ok())
        return errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return errno;
    return st.st_dev == closedDevice && st.st_ino == closedInode ? 0 : kChangedOnDisk;
}

int Pending::nameTemporary(const std::string& name)
{
    if (!tempName.empty())
        return 0;
    // A link cannot replace a file: link it in under a fresh random name
    // and rename that. Whatever stands under a name tried already (a
    // leftover, or something planted there) is left alone: the next name is
    // tried. What an earlier save of this file that stopped between the two
    // left goes: within the working folder's lock no save of ours is using
    // it.
    folder->removeLeftoversOf(name);
    markLeftover(fd.get(), name);
    int e = EEXIST;
    std::string own;
    for (int attempt = 0; attempt < kTempNameTries && e == EEXIST; ++attempt) {
        own = randomTempName();
        e = linkUnnamed(fd.get(), folder->fd.get(), own);
    }
    if (!e)
        tempName = own;
    return e;
}

int Pending::putInPlace(const std::string& name, bool replace)
{
    if (tempName.empty() && !replace)
        return linkUnnamed(fd.get(), folder->fd.get(), name);
    if (int e = nameTemporary(name))
        return e;
    if (replace) {
        step("rename");
        if (::renameat(folder->fd.get(), tempName.c_str(), folder->fd.get(), name.c_str()) != 0)
            return errno;
    } else if (int e = renameNoReplace(folder->fd.get(), tempName, name)) {
        return e;
    }
    tempName.clear();
    return 0;
}

namespace {

// Whether the file found now is the version accepted: in full, or, after an
// exchange of names (which sets the change time), by what a write changes.
bool isVersion(const struct stat& st, const FileIdentity& expected, bool exchanged)
{
    const FileIdentity now = fileIdentity(st);
    if (!exchanged)
        return now == expected;
    return now.device == expected.device && now.inode == expected.inode && now.size == expected.size &&
           now.modifiedSeconds == expected.modifiedSeconds && now.modifiedNanoseconds == expected.modifiedNanoseconds;
}

} // namespace

int Pending::replaceVersion(const std::string& name, const FileIdentity& version)
{
    // No file accepted: the name is taken only while nothing holds it, so
    // that a file made meanwhile is never replaced.
    if (!version.exists) {
        const int e = putInPlace(name, false);
        return e == EEXIST ? kChangedOnDisk : e;
    }
    if (int e = nameTemporary(name))
        return e;
    const int at = folder->fd.get();
    // Checked again at the last moment: the version was checked when the
    // save was queued, a flush ago.
    struct stat st {};
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? kChangedOnDisk : errno;
    if (!isVersion(st, version, false))
        return kChangedOnDisk;
    step("rename");
    // The names are exchanged, so that the file replaced is still there to
    // look at: one changed between the check and the exchange gets its name
    // back, and the new file goes.
    if (::renameat2(at, tempName.c_str(), at, name.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
        // A file system that cannot exchange names: the check above is the last.
        if (::renameat(at, tempName.c_str(), at, name.c_str()) != 0)
            return errno;
        tempName.clear();
        return 0;
    }
    const bool same = ::fstatat(at, tempName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && isVersion(st, version, true);
    if (!same) {
        const int e =
            ::renameat2(at, tempName.c_str(), at, name.c_str(), RENAME_EXCHANGE) == 0 ? kChangedOnDisk : errno;
        // Where the names could not be given back, the other version stays
        // under the temporary name: never removed as ours.
        if (e != kChangedOnDisk)
            tempName.clear();
        return e;
    }
    ::unlinkat(at, tempName.c_str(), 0);
    tempName.clear();
    return 0;
}

int Pending::writeInPlace(std::string_view bytes, bool flush)
{
    const int folderFd = folder ? folder->fd.get() : target.folderFd.get();
    InPlaceWrite written = detail::writeInPlace(target, folderFd, bytes, flush);
    oldCopy = std::move(written.oldCopy);
    if (!written.error)
        identity = written.identity;
    return written.error;
}

int Pending::install(FileKind kind)
{
    if (kind == FileKind::side)
        return putInPlace(target.name, true);
    if (kind == FileKind::newFile)
        return putInPlace(target.name, false);
    if (expected)
        return replaceVersion(target.name, *expected);
    const int e = target.exists ? EEXIST : putInPlace(target.name, false);
    // There already, or made meanwhile.
    return e == EEXIST ? putInPlace(target.name, true) : e;
}

int prepare(Pending& file, const std::string& path, FileKind kind, Folders& folders, const SaveOptions& options)
{
    if (int e = resolve(options.folderFd, path, kind, file.target))
        return e;
    const bool keep = kind == FileKind::data && file.target.exists;
    // The caller holds its working folder's lock: what follows is checked
    // in a folder that no other editor writes meanwhile.
    const int folderError = folders.open(file.target.folderFd.get(), file.folder);
    // The file replaced as it is now against the version
    // the caller accepted.
    if (keep && ::fstat(file.target.originalFd.get(), &file.target.st) != 0)
        return errno;
    if (options.expected && (keep ? fileIdentity(file.target.st) : FileIdentity{}) != *options.expected)
        return kChangedOnDisk;
    if (options.expected)
        file.expected = *options.expected;
    // A file that may not be written is not replaced either: renaming over
    // it would get round its permission bits.
    if (keep && ::faccessat(file.target.folderFd.get(), file.target.name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    int error = 0;
    const Obstacle obstacle = readyTemporary(file, keep, folderError, options.like, error);
    file.strategy = chooseStrategy(kind, file.target.exists, obstacle);
    return file.strategy == SaveStrategy::writeInPlace ? 0 : error;
}

int withNoInodes(int error, const Pending& file)
{
    if (error != ENOSPC)
        return error;
    const int fd = file.folder ? file.folder->fd.get() : file.target.folderFd.get();
    struct statvfs fs {};
    if (fd < 0 || ::fstatvfs(fd, &fs) != 0 || fs.f_files == 0)
        return error;
    const bool root = ::geteuid() == 0;
    const auto inodesLeft = root ? fs.f_ffree : fs.f_favail;
    const auto blocksLeft = root ? fs.f_bfree : fs.f_bavail;
    return inodesLeft == 0 && blocksLeft > 0 ? kNoInodes : error;
}

} // namespace ulv::detail
