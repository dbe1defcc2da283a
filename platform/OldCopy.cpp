#include "platform/OldCopy.h"

#include "platform/FileBytes.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

std::string oldCopyName(const std::string& name)
{
    return std::string(kOldCopyPrefix) + name;
}

bool isOldCopyName(std::string_view name)
{
    return name.starts_with(kOldCopyPrefix);
}

int keepOldCopy(int folderFd, const std::string& name, int fileFd, bool& made)
{
    made = false;
    const std::string copy = oldCopyName(name);
    struct stat st {};
    if (::fstatat(folderFd, copy.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // What an interrupted save left: its old bytes are the last whole
        // version, and this save's are not.
        made = S_ISREG(st.st_mode);
        return made ? 0 : EEXIST;
    }
    // Only the one who saves may read it: it may hold a file others may not.
    int out = ::openat(folderFd, copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return errno;
    char buffer[1 << 16];
    off_t at = 0;
    int e = 0;
    for (;;) {
        ssize_t n = ::pread(fileFd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            e = errno;
            break;
        }
        if (n == 0)
            break;
        if ((e = writeAll(out, std::string_view(buffer, static_cast<std::size_t>(n)))))
            break;
        at += n;
    }
    if (!e && ::fsync(out) != 0)
        e = errno;
    if (::close(out) != 0 && !e)
        e = errno;
    if (!e && ::fsync(folderFd) != 0 && errno != EINVAL && errno != EBADF)
        e = errno;
    if (e) {
        ::unlinkat(folderFd, copy.c_str(), 0);
        return e;
    }
    made = true;
    return 0;
}

void dropOldCopy(int folderFd, const std::string& name)
{
    ::unlinkat(folderFd, oldCopyName(name).c_str(), 0);
}

std::string interruptedSaveText(const std::string& folder, const std::string& name)
{
    return "A gravação de " + folder + name + " foi interrompida: a versão anterior está em " + folder +
           oldCopyName(name) + ".";
}

std::vector<std::string> interruptedSaves(int folderFd)
{
    std::vector<std::string> names;
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return names;
    }
    while (const dirent* e = ::readdir(dir))
        if (isOldCopyName(e->d_name))
            names.push_back(std::string(e->d_name).substr(kOldCopyPrefix.size()));
    ::closedir(dir);
    return names;
}

} // namespace ulv
