// The lock of a working folder on Windows: an exclusive LockFileEx lock on
// a lock file in the folder, opened to be deleted when its last handle
// closes, so that nothing stays behind. Polled, and given up, as elsewhere;
// who holds it is asked of the Restart Manager.

#include "platform/FolderLock.h"

#include "platform/ControlText.h"
#include "platform/FileIdentity.h"
#include "platform/SafeSave.h"
#include "platform/UniqueFd.h"
#include "platform/win/Win.h"

#include <chrono>
#include <map>
#include <mutex>
#include <restartmanager.h>
#include <thread>
#include <utility>
#include <vector>

namespace ulv {

namespace {

constexpr auto kPollEvery = std::chrono::milliseconds(100);
constexpr int kPollsPerLookup = 10;

// The lock file's name: a temporary file's, which every folder scan passes by.
const std::string kLockName = std::string(kTempFilePrefix) + "trava";

struct HeldLock {
    HANDLE file = INVALID_HANDLE_VALUE;
    int count = 0;
};
std::mutex g_locksMutex;
std::map<FolderLock::Key, HeldLock> g_locks;

// The folder each lock's identity stands for, to name its holder.
std::map<FolderLock::Key, std::wstring> g_lockFiles;

HANDLE openLockFile(const std::wstring& path)
{
    return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// "processo 1234 (tools-ulv.exe)" for the first program the Restart Manager
// finds holding the file.
std::string holderOf(const std::wstring& file)
{
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    if (::RmStartSession(&session, 0, key) != ERROR_SUCCESS)
        return {};
    std::string holder;
    LPCWSTR files[] = {file.c_str()};
    UINT needed = 0, count = 0;
    DWORD reasons = 0;
    if (::RmRegisterResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS &&
        ::RmGetList(session, &needed, &count, nullptr, &reasons) == ERROR_MORE_DATA && needed > 0) {
        std::vector<RM_PROCESS_INFO> found(needed);
        count = needed;
        if (::RmGetList(session, &needed, &count, found.data(), &reasons) == ERROR_SUCCESS) {
            for (UINT i = 0; i < count; ++i) {
                if (found[i].Process.dwProcessId == ::GetCurrentProcessId())
                    continue;
                const std::string name = escapeControlText(win::narrow(found[i].strAppName));
                holder = "processo " + std::to_string(found[i].Process.dwProcessId) +
                         (name.empty() ? "" : " (" + name + ")");
                break;
            }
        }
    }
    ::RmEndSession(session);
    return holder;
}

} // namespace

std::string workingFolderOf(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    const auto slash = folder.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (folder.empty() || last == "." || last == ".." || folder == "/" || (folder.size() == 2 && folder[1] == ':'))
        return folder.empty() ? "." : folder;
    if (slash == std::string::npos)
        return ".";
    return slash == 0 || (slash == 2 && folder[1] == ':') ? folder.substr(0, slash + 1) : folder.substr(0, slash);
}

std::string folderLockHolder(unsigned long long device, unsigned long long inode)
{
    std::wstring file;
    {
        std::lock_guard<std::mutex> guard(g_locksMutex);
        auto it = g_lockFiles.find({device, inode});
        if (it == g_lockFiles.end())
            return {};
        file = it->second;
    }
    return holderOf(file);
}

FolderLock::Taken FolderLock::take(int folderFd, const Key& key, const LockWait& wait)
{
    const std::wstring lockFile = win::pathAt(folderFd, kLockName);
    {
        std::lock_guard<std::mutex> guard(g_locksMutex);
        g_lockFiles[key] = lockFile;
    }
    for (int polls = 0;; ++polls) {
        {
            std::lock_guard<std::mutex> guard(g_locksMutex);
            auto it = g_locks.find(key);
            if (it != g_locks.end()) {
                ++it->second.count;
                keys_.push_back(key);
                return Taken::held;
            }
            // A lock file being deleted by the last holder opens again at
            // the next try.
            const HANDLE file = openLockFile(lockFile);
            const DWORD openError = file == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
            if (file == INVALID_HANDLE_VALUE && openError != ERROR_ACCESS_DENIED &&
                openError != ERROR_SHARING_VIOLATION)
                return Taken::unlockable;
            if (file != INVALID_HANDLE_VALUE) {
                OVERLAPPED whole{};
                if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
                    g_locks[key] = {file, 1};
                    keys_.push_back(key);
                    return Taken::held;
                }
                const DWORD code = ::GetLastError();
                ::CloseHandle(file);
                if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING)
                    return Taken::unlockable;
            }
        }
        // Polled rather than blocked on, so that a wait can end.
        if (polls % kPollsPerLookup == 0)
            holder_ = holderOf(lockFile);
        if (wait && !wait(holder_))
            return Taken::gaveUp;
        std::this_thread::sleep_for(kPollEvery);
    }
}

void FolderLock::release()
{
    std::lock_guard<std::mutex> guard(g_locksMutex);
    for (const Key& key : keys_) {
        auto it = g_locks.find(key);
        if (it != g_locks.end() && --it->second.count == 0) {
            ::CloseHandle(it->second.file); // releases the lock, and deletes the file with the last handle
            g_locks.erase(it);
        }
    }
    keys_.clear();
}

} // namespace ulv
