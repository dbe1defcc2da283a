// What a replaced file keeps: owner, group, extended attributes (ACLs among
// them) and permission bits, carried over to the temporary file that takes
// its place.

#include "platform/posix/SafeSaveDetail.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace ulv::detail {

namespace {

// The extended attribute names of a file (`path` through /proc: see procPath).
int listAttributes(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    std::string buffer;
    for (;;) {
        ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? 0 : errno;
        if (size == 0)
            return 0; // none: the usual case
        buffer.resize(static_cast<std::size_t>(size));
        size = ::listxattr(path.c_str(), buffer.data(), buffer.size());
        if (size < 0 && errno == ERANGE)
            continue; // grew meanwhile
        if (size < 0)
            return errno;
        buffer.resize(static_cast<std::size_t>(size));
        break;
    }
    for (std::size_t start = 0; start < buffer.size();) {
        std::size_t end = buffer.find('\0', start);
        if (end == std::string::npos)
            end = buffer.size();
        if (end > start)
            names.push_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}

int readAttribute(const std::string& path, const std::string& name, std::string& value)
{
    for (;;) {
        ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(static_cast<std::size_t>(size));
        size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (size < 0 && errno == ERANGE)
            continue;
        if (size < 0)
            return errno;
        value.resize(static_cast<std::size_t>(size));
        return 0;
    }
}

} // namespace

// Owner and group first (a change of owner clears the set-id bits and file
// capabilities), then every extended attribute, ACLs included (and no ACL
// that the folder gives new files), then the permission bits. 0, or the
// reason it could not, and the file must then be written in place.
int keepAttributes(int fd, const Target& original, const Folder& folder)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return errno;
    const struct stat& st = original.st;
    if ((now.st_uid != st.st_uid || now.st_gid != st.st_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
        return errno;
    // Read from the file replaced itself, through its own handle.
    std::vector<std::string> names;
    const std::string path = procPath(original.originalFd.get());
    if (int e = listAttributes(path, names))
        return e;
    std::string value;
    for (const auto& name : names) {
        if (int e = readAttribute(path, name, value))
            return e;
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return errno;
    }
    // A default ACL of the folder gave the new file an ACL the old one lacks.
    constexpr const char* kAccessAcl = "system.posix_acl_access";
    if (folder.defaultAcl && std::find(names.begin(), names.end(), kAccessAcl) == names.end() &&
        ::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA)
        return errno;
    return ::fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno;
}

} // namespace ulv::detail
