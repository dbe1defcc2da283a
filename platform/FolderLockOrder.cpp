// What the folder lock does the same on every system: each folder once, in
// one order, and the reason a wait was given up. Taking and releasing one
// folder's lock is the backend's (FolderLock.cpp, win/FolderLock.cpp).

#include "platform/FolderLock.h"

#include "platform/FileIdentity.h"

#include <map>
#include <string>
#include <vector>

namespace ulv {

FolderLock::FolderLock(int folderFd, const LockWait& wait) : FolderLock(std::vector<int>{folderFd}, wait) {}

FolderLock::FolderLock(const std::vector<int>& folderFds, const LockWait& wait)
{
    // Each folder once, in the order of its device and inode: two writers
    // that reach the same folders through different working folders take
    // them in one order, so neither holds one the other waits for while it
    // waits for the other's.
    std::map<Key, int> folders;
    for (const int fd : folderFds) {
        const FileIdentity folder = fd >= 0 ? fileIdentity(fd) : FileIdentity{};
        if (folder.exists)
            folders.try_emplace(Key{folder.device, folder.inode}, fd);
    }
    held_ = !folders.empty();
    for (const auto& [key, fd] : folders) {
        const Taken taken = take(fd, key, wait);
        if (taken == Taken::gaveUp) {
            gaveUp_ = true;
            held_ = false;
            release();
            return;
        }
        if (taken == Taken::unlockable)
            held_ = false;
    }
}

FolderLock::~FolderLock()
{
    release();
}

std::string FolderLock::lastError() const
{
    if (!gaveUp_)
        return {};
    return "a pasta continua travada por " + (holder_.empty() ? std::string("outro processo") : holder_);
}

} // namespace ulv
