// One file on its way to disk: how it is saved (replaced, written in place or
// given a new name), and its temporary file until it takes its name.

#include "platform/SafeSaveDetail.h"

#include <cerrno>
#include <fcntl.h>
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
// file's attributes when it is kept (`keep`), until something stands in the
// way; `error` receives the system's reason, if any.
Obstacle readyTemporary(Pending& file, bool keep, Folders& folders, int& error)
{
    error = 0;
    if (keep && file.target.st.st_nlink > 1)
        return Obstacle::otherNames;
    if ((error = folders.open(file.target.folder, file.folder)))
        return error == EACCES ? Obstacle::folderRefused : Obstacle::none;
    if ((error = createTemporary(file.folder->fd, keep ? 0600 : 0666, true, file.fd, file.tempName)))
        return error == EACCES || error == EPERM ? Obstacle::folderRefused : Obstacle::none;
    if (keep && keepAttributes(file.fd, file.target, *file.folder) != 0) {
        error = 0;
        file.drop();
        return Obstacle::attributesLost;
    }
    return Obstacle::none;
}

} // namespace

void Pending::drop()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!tempName.empty())
        ::unlinkat(folder->fd, tempName.c_str(), 0);
    tempName.clear();
}

int Pending::closeFile()
{
    const int closed = ::close(fd);
    fd = -1;
    return closed == 0 ? 0 : errno;
}

int Pending::putInPlace(const std::string& name, bool replace)
{
    if (tempName.empty()) {
        if (!replace)
            return linkUnnamed(fd, folder->fd, name);
        // A link cannot replace a file: link it in under a fresh temporary
        // name and rename that.
        int e = EEXIST;
        for (int attempt = 0; attempt < 100 && e == EEXIST; ++attempt) {
            std::string fresh = randomTempName();
            e = linkUnnamed(fd, folder->fd, fresh);
            if (!e)
                tempName = fresh;
        }
        if (e)
            return e;
    }
    if (replace) {
        step("rename");
        if (::renameat(folder->fd, tempName.c_str(), folder->fd, name.c_str()) != 0)
            return errno;
    } else if (int e = renameNoReplace(folder->fd, tempName, name)) {
        return e;
    }
    tempName.clear();
    return 0;
}

int Pending::install(FileKind kind)
{
    if (kind == FileKind::side)
        return putInPlace(target.name, true);
    if (kind == FileKind::newFile)
        return putInPlace(target.name, false);
    const int e = target.exists ? EEXIST : putInPlace(target.name, false);
    // There already, or made meanwhile.
    return e == EEXIST ? putInPlace(target.name, true) : e;
}

int prepare(Pending& file, const std::string& path, FileKind kind, Folders& folders)
{
    if (int e = resolve(path, kind, file.target))
        return e;
    const bool keep = kind == FileKind::data && file.target.exists;
    // A file that may not be written is not replaced either: renaming over
    // it would get round its permission bits.
    if (keep && ::faccessat(AT_FDCWD, file.target.path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    int error = 0;
    const Obstacle obstacle = readyTemporary(file, keep, folders, error);
    file.strategy = chooseStrategy(kind, file.target.exists, obstacle);
    return file.strategy == SaveStrategy::writeInPlace ? 0 : error;
}

} // namespace ulv::detail
