// Folder listings on Windows (FindFirstFileExW), in the same order and
// with the same entries as elsewhere.

#include "platform/Folder.h"

#include "platform/LastError.h"
#include "platform/SystemError.h"
#include "platform/win/Win.h"

#include <algorithm>

namespace ulv {

namespace {

// Success gives "." and ".." followed by the other entries in byte order of their names, so "B"
// comes before "a". On failure `entries` is empty and lastSystemError() is set.
bool listPath(const std::wstring& folder, std::vector<FolderEntry>& entries, const Progress& progress)
{
    entries.clear();
    WIN32_FIND_DATAW found{};
    // "C:\data" becomes "C:\data\*"; an empty folder name becomes ".\*", the current folder.
    const std::wstring pattern = (folder.empty() ? std::wstring(L".") : folder) + L"\\*";
    const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        setLastErrorNumber(win::lastError());
        return false;
    }
    // The folder's own entries first, whatever order the listing gives.
    entries.push_back({".", false});
    entries.push_back({"..", false});
    // Sorting and merging start at this index, which keeps the two entries above in front.
    constexpr std::size_t kOwn = 2;
    ProgressCounter counter(progress, 0);
    do {
        counter.step();
        std::string name = win::narrowName(found.cFileName);
        // Already added above; taking them from the listing too would double them.
        if (name == "." || name == "..")
            continue;
        bool regular = !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            const DWORD target = ::GetFileAttributesW((folder + L"\\" + found.cFileName).c_str());
            regular = target != INVALID_FILE_ATTRIBUTES && !(target & FILE_ATTRIBUTE_DIRECTORY);
        }
        entries.push_back({std::move(name), regular});
    } while (::FindNextFileW(find, &found));
    // FindNextFileW returns false both at the end and on an error, and only this code tells them
    // apart. It is read before FindClose can change it.
    const DWORD end = ::GetLastError();
    ::FindClose(find);
    if (end != ERROR_NO_MORE_FILES) {
        // A listing cut short is dropped whole, so that it cannot pass for a complete one.
        entries.clear();
        setLastErrorNumber(win::errorOf(end));
        return false;
    }
    // The rest by name, sorted in runs that are then merged, so that the
    // caller hears from a listing of hundreds of thousands meanwhile.
    const auto byName = [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; };
    constexpr std::size_t kRun = 16 * kProgressRecords;
    const std::size_t count = entries.size();
    // Clamped to the end, since the last run may be shorter than the others.
    const auto at = [&](std::size_t i) { return entries.begin() + static_cast<std::ptrdiff_t>(std::min(i, count)); };
    const auto sorting = [&] {
        if (progress)
            progress(count, 0);
    };
    for (std::size_t i = kOwn; i < count; i += kRun) {
        std::sort(at(i), at(i + kRun), byName);
        sorting();
    }
    // Each pass merges neighbouring runs and doubles their width; a run without a neighbour waits
    // for a later pass. Five full runs become three, then two, then one.
    for (std::size_t width = kRun; kOwn + width < count; width *= 2) {
        for (std::size_t i = kOwn; i + width < count; i += 2 * width) {
            std::inplace_merge(at(i), at(i + width), at(i + 2 * width), byName);
            sorting();
        }
    }
    clearLastError();
    return true;
}

} // namespace

bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries, const Progress& progress)
{
    return listPath(win::wide(folder.empty() ? "." : folder), entries, progress);
}

bool listFolder(int folderFd, std::vector<FolderEntry>& entries, const Progress& progress)
{
    const std::string path = win::pathOf(folderFd);
    // No path for the handle counts as a bad descriptor. Without this check listPath would take
    // the empty name for the current folder.
    if (path.empty()) {
        entries.clear();
        setLastErrorNumber(EBADF);
        return false;
    }
    return listPath(win::wide(path), entries, progress);
}

// Makes a full listing just to learn whether it succeeds, so the cost grows with the folder.
std::string folderReadError(const std::string& path)
{
    std::vector<FolderEntry> entries;
    return listFolder(path, entries) ? std::string() : lastSystemError();
}

} // namespace ulv
