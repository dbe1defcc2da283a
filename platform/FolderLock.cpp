// The advisory lock of a working folder, and who holds it while it is
// waited for.

#include "platform/FolderLock.h"

#include "platform/ControlText.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ulv {

namespace {

// How often a lock held by another process is tried again, and how many of
// those tries go by before its holder is looked up again.
constexpr auto kPollEvery = std::chrono::milliseconds(100);
constexpr int kPollsPerLookup = 10;

// The locks this process holds, by folder: one system lock each, counted.
struct HeldLock {
    UniqueFd fd;
    int count = 0;
};
std::mutex g_locksMutex;
std::map<FolderLock::Key, HeldLock> g_locks;

std::string userName(unsigned uid)
{
    std::vector<char> buffer(4096);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    return std::to_string(uid);
}

// "usuário nobody, processo 1234 (flock)" from the process's status, or just
// "processo 1234" where it cannot be read.
std::string processText(long pid)
{
    const std::string process = "processo " + std::to_string(pid);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line, name;
    std::optional<unsigned> uid;
    while (std::getline(status, line)) {
        if (line.rfind("Name:", 0) == 0) {
            std::istringstream(line.substr(5)) >> name;
        } else if (line.rfind("Uid:", 0) == 0) {
            unsigned real = 0;
            if (std::istringstream(line.substr(4)) >> real)
                uid = real;
        }
    }
    if (!uid)
        return process;
    // Both names are the holder's to choose: they reach a terminal or a
    // dialog only escaped.
    name = escapeControlText(name);
    return "usuário " + escapeControlText(userName(*uid)) + ", " + process + (name.empty() ? "" : " (" + name + ")");
}

} // namespace

std::string workingFolderOf(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const auto slash = folder.find_last_of('/');
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    // A path that names a folder by "." or ".." is its own working folder.
    if (folder.empty() || last == "." || last == ".." || folder == "/")
        return folder.empty() ? "." : folder;
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : folder.substr(0, slash);
}

std::string folderLockHolder(unsigned long long device, unsigned long long inode)
{
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF", where a process
    // that waits has "->" after the number; the device is major:minor in hex.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, where;
        long pid = 0;
        if (!(fields >> number >> kind) || kind == "->")
            continue;
        if (!(fields >> advisory >> mode >> pid >> where))
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long ino = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &ino) != 3)
            continue;
        if (ino == inode && ::makedev(major, minor) == device && pid > 0)
            return processText(pid);
    }
    return {};
}

FolderLock::Taken FolderLock::take(int folderFd, const Key& key, const LockWait& wait)
{
    // A lock of its own open file: a handle opened for a path (O_PATH)
    // cannot be locked.
    UniqueFd fd;
    for (int polls = 0;; ++polls) {
        {
            std::lock_guard<std::mutex> guard(g_locksMutex);
            auto it = g_locks.find(key);
            if (it != g_locks.end()) {
                ++it->second.count;
                keys_.push_back(key);
                return Taken::held;
            }
            if (!fd.ok())
                fd.reset(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!fd.ok())
                return Taken::unlockable;
            if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
                g_locks[key] = {std::move(fd), 1};
                keys_.push_back(key);
                return Taken::held;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return Taken::unlockable;
        }
        // Polled rather than blocked on, so that a wait can end.
        if (polls % kPollsPerLookup == 0)
            holder_ = folderLockHolder(key.first, key.second);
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
        if (it != g_locks.end() && --it->second.count == 0)
            g_locks.erase(it); // closing the only handle of the lock releases it
    }
    keys_.clear();
}

} // namespace ulv
