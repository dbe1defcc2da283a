#pragma once
// Two editors may save a shared folder at once: the writes of one working
// folder take an advisory lock on it for their check and their write
// together.

#include "platform/LockWait.h"

#include <string>
#include <utility>
#include <vector>

namespace ulv {

// The working folder of a store's path: the folder that holds the path's
// last name as it is written ("./npc/" and "./NPCGener.txt" are both in
// "."), never the folder a link there leads to. Its lock stands for the
// files of its own (the spawn list, the side files); a folder reached
// through it (npc/, a link to another server's) is locked as well, as the
// real folder it is, so that every working folder that reaches it takes
// that same lock.
std::string workingFolderOf(const std::string& path);

// Holds the advisory locks (flock) of a working folder and the folders
// written through it for its lifetime. Locks of one folder within one
// process nest: only the first takes it from the system, so that a page's
// lock over its question and its store's lock for the write do not wait for
// each other. Every writer takes its folders' locks together, in one order,
// before it writes (the safe-save helper takes none), so no two writers can
// wait for each other. A folder that cannot be locked (the file system has
// no locks, the folder cannot be read) is written unlocked, as before.
class FolderLock {
public:
    // Locks the folder of the handle `folderFd` (a working folder: see
    // workingFolderOf). While another process holds it, `wait` is asked
    // whether to go on waiting; without one the lock is waited for as long
    // as it takes.
    explicit FolderLock(int folderFd, const LockWait& wait = {});
    // Locks every folder of the handles `folderFds` (a working folder and
    // the real folders written through it), each once, in the order of
    // their device and inode, so that two writers reaching one folder
    // through different working folders exclude each other and never wait
    // for each other's. Given up, none of them is held.
    explicit FolderLock(const std::vector<int>& folderFds, const LockWait& wait = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether this process holds the lock of every folder now.
    bool held() const { return held_; }
    // Whether `wait` gave the wait up: nothing may be written then.
    bool gaveUp() const { return gaveUp_; }
    // Who held the lock while this one waited, as far as the system tells:
    // "usuário nobody, processo 1234 (flock)"; empty when it never waited or
    // the holder could not be found.
    const std::string& holder() const { return holder_; }
    // Why nothing may be written when the wait was given up, naming the
    // holder ("a pasta continua travada por usuário nobody, processo 1234
    // (flock)", or "… por outro processo"); empty when not given up.
    std::string lastError() const;

    // A folder, by its device and inode.
    using Key = std::pair<unsigned long long, unsigned long long>;

private:
    enum class Taken { held, unlockable, gaveUp };
    Taken take(int folderFd, const Key& key, const LockWait& wait);
    void release();

    std::vector<Key> keys_; // the folders locked, each counted once in the process's locks
    bool held_ = false;
    bool gaveUp_ = false;
    std::string holder_;
};

// Who holds a lock on the folder with this device and inode, read from
// /proc/locks and the holder's /proc entry where they can be read; empty
// when no holder is found.
std::string folderLockHolder(unsigned long long device, unsigned long long inode);

} // namespace ulv
