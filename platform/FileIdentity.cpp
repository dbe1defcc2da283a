#include "platform/FileIdentity.h"

#include <sys/stat.h>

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
    return id;
}

FileIdentity fileIdentity(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? fileIdentity(st) : FileIdentity{};
}

FileIdentity fileIdentity(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? fileIdentity(st) : FileIdentity{};
}

} // namespace ulv
