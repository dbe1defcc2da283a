// Loaded into `ulv` ahead of the C library by a test: the first time a file
// named as ULV_CHANGE_BEFORE_RENAME says is about to be replaced, one of its
// bytes changes first, as the game server's write would land in that
// instant, after the last check.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void changeOneByte(int folderFd, const char* name)
{
    const int fd = ::openat(folderFd, name, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && ::pwrite(fd, "\x7f", 1, 700) == 1) {
        // The clock of the file system may not have moved on since the read.
        const timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
        ::futimens(fd, times);
    }
    ::close(fd);
}

} // namespace

extern "C" int renameat2(int oldFolder, const char* oldName, int newFolder, const char* newName, unsigned flags)
{
    static bool changed = false;
    const char* target = std::getenv("ULV_CHANGE_BEFORE_RENAME");
    if (!changed && target && std::strcmp(newName, target) == 0 && !(flags & RENAME_NOREPLACE)) {
        changed = true;
        const int saved = errno;
        changeOneByte(newFolder, newName);
        errno = saved;
    }
    using Rename = int (*)(int, const char*, int, const char*, unsigned);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "renameat2"));
    return real(oldFolder, oldName, newFolder, newName, flags);
}
