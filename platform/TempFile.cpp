// Temporary files: created in the folder of the file they will replace,
// unnamed where the file system has them, and given their final name in one
// step.

#include "platform/posix/SafeSaveDetail.h"
#include "platform/SaveHooks.h"

#include "platform/Hash128.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

namespace detail {

namespace {

int createNamedTemporary(int folderFd, mode_t mode, UniqueFd& fd, std::string& name)
{
    for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
        name = randomTempName();
        fd.reset(::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.ok()) {
            step("create temporary");
            return 0;
        }
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return errno;
}

// An unnamed file is linked in through /proc; without it, named files serve.
bool unnamedTemporaries()
{
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    return unnamedAllowed() && procFds;
}

} // namespace

std::string randomTempName()
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 generator;
    static pid_t seededFor = 0;
    if (seededFor != ::getpid()) { // a child of fork must not repeat its parent's names
        seededFor = ::getpid();
        generator.seed(std::random_device{}() ^ (static_cast<std::uint64_t>(seededFor) << 32) ^
                    static_cast<std::uint64_t>(std::time(nullptr)));
    }
    std::string name(kTempFilePrefix);
    for (int i = 0; i < 10; ++i)
        name.push_back(kChars[generator() % (sizeof kChars - 1)]);
    return name;
}

// New files take `mode` through the umask and the folder's default ACL, as
// any new file does.
int createTemporary(int folderFd, mode_t mode, bool unnamed, UniqueFd& fd, std::string& name)
{
    if (unnamed && unnamedTemporaries()) {
        fd.reset(::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (fd.ok()) {
            step("create unnamed temporary");
            return 0;
        }
        // Older kernels answer EISDIR, file systems without them EOPNOTSUPP.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
    return createNamedTemporary(folderFd, mode, fd, name);
}

long leftoverMark(const std::string& target)
{
    return static_cast<long>(hash128(target).low % 1000000000u);
}

void markLeftover(int fd, const std::string& target)
{
    const timespec times[2] = {{std::time(nullptr), leftoverMark(target)}, {0, UTIME_OMIT}};
    ::futimens(fd, times);
}

int linkUnnamed(int fd, int folderFd, const std::string& name)
{
    step("link");
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int renameNoReplace(int folderFd, const std::string& from, const std::string& to)
{
    step("rename");
    if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link is refused just the same
    // when the name is taken.
    if (::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) != 0)
        return errno;
    ::unlinkat(folderFd, from.c_str(), 0);
    return 0;
}

} // namespace detail

bool isTempFileName(std::string_view name)
{
    return name.starts_with(kTempFilePrefix);
}

} // namespace ulv
