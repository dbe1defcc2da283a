/*
 * Lists a folder with "." and ".." first and the other entries in byte order. The path overload
 * opens the folder and hands its descriptor to the other one, which reads the names, marks the
 * regular files, then sorts and merges with progress reports between steps. Both leave failures in
 * the last-error state, while folderReadError returns its reason as text.
 */
#include "platform/Folder.h"

#include "platform/LastError.h"
#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv {

namespace {

bool isRegular(int dirFd, const dirent& e)
{
    // The type in the listing usually saves a stat. Links and unknown types need one, and it
    // follows links: a link to a regular file counts, a dangling one does not.
    if (e.d_type == DT_REG)
        return true;
    if (e.d_type != DT_LNK && e.d_type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return ::fstatat(dirFd, e.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries, const Progress& progress)
{
    const UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Only a failed open is recorded here, since the other overload records its own failures.
    if (!fd.ok())
        setLastErrorNumber(errno);
    const bool listed = fd.ok() && listFolder(fd.get(), entries, progress);
    if (!listed)
        entries.clear();
    return listed;
}

bool listFolder(int folderFd, std::vector<FolderEntry>& entries, const Progress& progress)
{
    entries.clear();
    // A listing of its own, so that the held handle's position stays.
    UniqueFd listFd(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // On success the stream owns the descriptor, hence the release below; if fdopendir fails,
    // `listFd` still closes it.
    DIR* dir = listFd.ok() ? ::fdopendir(listFd.get()) : nullptr;
    if (!dir) {
        setLastErrorNumber(errno);
        return false;
    }
    listFd.release(); // the listing closes it
    // The folder's own entries first, whatever order the listing gives.
    entries.push_back({".", false});
    entries.push_back({"..", false});
    // Sorting starts after these two, because a name such as "-a" would otherwise come before ".".
    constexpr std::size_t kOwn = 2;
    ProgressCounter counter(progress, 0);
    while (const dirent* e = ::readdir(dir)) {
        counter.step();
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        entries.push_back({std::move(name), isRegular(::dirfd(dir), *e)});
    }
    ::closedir(dir);
    // The rest by name, sorted in runs that are then merged, so that the
    // caller hears from a listing of hundreds of thousands meanwhile.
    const auto byName = [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; };
    constexpr std::size_t kRun = 16 * kProgressRecords;
    const std::size_t count = entries.size();
    // Clamped to the end, so the last run or merge may be short.
    const auto at = [&](std::size_t i) { return entries.begin() + static_cast<std::ptrdiff_t>(std::min(i, count)); };
    const auto sorting = [&] {
        if (progress)
            progress(count, 0);
    };
    for (std::size_t i = kOwn; i < count; i += kRun) {
        std::sort(at(i), at(i + kRun), byName);
        sorting();
    }
    // Each pass merges neighbouring sorted runs and doubles the width. Five runs become three,
    // then two, then one; a run without a neighbour waits for a later pass.
    for (std::size_t width = kRun; kOwn + width < count; width *= 2) {
        for (std::size_t i = kOwn; i + width < count; i += 2 * width) {
            std::inplace_merge(at(i), at(i + width), at(i + 2 * width), byName);
            sorting();
        }
    }
    clearLastError();
    return true;
}

std::string folderReadError(const std::string& path)
{
    // Opening is the whole test: nothing is listed, and an empty result means that the folder
    // opened.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.ok())
        return reasonText(errno);
    return {};
}

} // namespace ulv
