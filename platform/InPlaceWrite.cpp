// Writing the bytes of a save: into its temporary file, or over the old file
// where it is written in place.

#include "platform/FileBytes.h"
#include "platform/OldCopy.h"
#include "platform/posix/SafeSaveDetail.h"
#include "platform/SaveHooks.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv::detail {

int writeLimited(int fd, std::string_view bytes, long long& written)
{
    std::size_t size = bytes.size();
    if (writeLimit() >= 0) {
        const long long room = std::max(0LL, writeLimit() - written);
        size = std::min(size, static_cast<std::size_t>(room));
    }
    if (int e = writeAll(fd, bytes.substr(0, size)))
        return e;
    written += static_cast<long long>(size);
    return size < bytes.size() ? ENOSPC : 0;
}

int flushFile(int fd)
{
    step("flush file");
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Its room is reserved first, so that a full disk is found before a byte
// changes where the file system can tell.
InPlaceWrite writeInPlace(const Target& target, int folderFd, std::string_view bytes, bool flush)
{
    step("write in place");
    InPlaceWrite result;
    std::string& oldCopy = result.oldCopy;
    const auto openAs = [&target](int mode) {
        return ::openat(target.folderFd.get(), target.name.c_str(), mode | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    };
    UniqueFd file(openAs(O_RDWR));
    const bool readable = file.ok();
    if (!file.ok() && errno == EACCES)
        file.reset(openAs(O_WRONLY));
    if (!file.ok()) {
        result.error = errno == ELOOP ? kChangedOnDisk : errno; // a link put in its place
        return result;
    }
    const int fd = file.get();
    const auto size = static_cast<off_t>(bytes.size());
    struct stat st {};
    int e = 0;
    if (::fstat(fd, &st) != 0)
        e = errno;
    else if (!S_ISREG(st.st_mode))
        e = kNotAFile;
    else if (st.st_dev != target.st.st_dev || st.st_ino != target.st.st_ino)
        e = kChangedOnDisk; // not the file the save looked at
    else if (writeLimit() >= 0 && size > writeLimit())
        e = ENOSPC;
    else if (size > st.st_size && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
             (errno == ENOSPC || errno == EDQUOT))
        e = errno;
    // A folder that takes no new files takes no copy either: the file is
    // then written in place as before.
    if (!e && readable) {
        const int copied = keepOldCopy(folderFd, target.name, fd, oldCopy);
        if (copied && copied != EACCES && copied != EPERM && copied != EROFS)
            e = copied;
    }
    long long written = 0;
    if (!e)
        e = writeLimited(fd, bytes, written);
    if (!e && ::ftruncate(fd, size) != 0)
        e = errno;
    if (!e && flush)
        e = flushFile(fd);
    if (!e)
        result.identity = fileIdentity(fd);
    if (const int closed = file.close(); closed && !e)
        e = closed;
    // The copy goes once the new bytes are on disk, or when not a byte of
    // the file changed.
    if (!oldCopy.empty() && ((!e && flush) || (e && written == 0))) {
        dropOldCopy(folderFd, oldCopy);
        oldCopy.clear();
    }
    result.error = e;
    return result;
}

} // namespace ulv::detail
