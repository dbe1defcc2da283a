// The real file behind the path a save is given.

#include "platform/SafeSaveDetail.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv::detail {

namespace {

// Longer chains of symbolic links are taken for a loop, as the system does.
constexpr int kMaxLinks = 40;

int readLink(const std::string& path, std::string& target)
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(n));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

std::string folderOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& folder, const std::string& name)
{
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

int resolve(const std::string& path, FileKind kind, Target& target)
{
    if (path.empty())
        return ENOENT;
    std::string at = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            target.exists = false;
            break;
        }
        if (!S_ISLNK(st.st_mode) || kind != FileKind::data) {
            target.exists = true;
            target.st = st;
            break;
        }
        if (hops == kMaxLinks)
            return ELOOP;
        std::string link;
        if (int e = readLink(at, link))
            return e;
        at = link.starts_with('/') ? link : join(folderOf(at), link);
    }
    target.folder = folderOf(at);
    target.name = nameOf(at);
    target.path = join(target.folder, target.name);
    if (target.name.empty() || target.name == "." || target.name == "..")
        return EISDIR;
    if (target.exists && kind != FileKind::newFile) {
        if (S_ISDIR(target.st.st_mode))
            return EISDIR;
        if (kind == FileKind::data && !S_ISREG(target.st.st_mode))
            return kNotAFile;
    }
    return 0;
}

} // namespace ulv::detail
