#include "platform/Folder.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace ulv {

namespace {

bool isRegular(int dirFd, const dirent& e)
{
    if (e.d_type == DT_REG)
        return true;
    if (e.d_type != DT_LNK && e.d_type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::fstatat(dirFd, e.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    std::vector<FolderEntry> others;
    while (const dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        others.push_back({std::move(name), isRegular(::dirfd(dir), *e)});
    }
    ::closedir(dir);
    std::sort(others.begin(), others.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    entries.reserve(others.size() + 2);
    entries.push_back({".", false});
    entries.push_back({"..", false});
    for (auto& e : others)
        entries.push_back(std::move(e));
    return true;
}

} // namespace ulv
