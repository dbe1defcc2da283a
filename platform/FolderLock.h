#pragma once
// Two editors may save a shared folder at once: the writes of one working
// folder take an advisory lock on it for their check and their write
// together.

#include "platform/LockWait.h"

#include <string>

namespace ulv {

// The working folder of a store's path: the folder that holds the path's
// last name as it is written ("./npc/" and "./NPCGener.txt" are both in
// "."), never the folder a link there leads to. Its lock stands for every
// file reached through it, so that each writer takes one lock only and two
// writers cannot each hold one lock and wait for the other's.
std::string workingFolderOf(const std::string& path);

// Holds the advisory lock (flock) of a working folder for its lifetime.
// Locks of one folder within one process nest: only the first takes it from
// the system, so that a page's lock over its question and its store's lock
// for the write do not wait for each other. Every writer of a working folder
// takes this one lock first and no other (the safe-save helper takes none),
// so no two writers can wait for each other. A folder that cannot be locked
// (the file system has no locks, the folder cannot be read) is written
// unlocked, as before.
class FolderLock {
public:
    // Locks the folder of the handle `folderFd` (a working folder: see
    // workingFolderOf). While another process holds it, `wait` is asked
    // whether to go on waiting; without one the lock is waited for as long
    // as it takes.
    explicit FolderLock(int folderFd, const LockWait& wait = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether this process holds the folder's lock now.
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

private:
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
    bool held_ = false;
    bool gaveUp_ = false;
    std::string holder_;
};

// Who holds a lock on the folder with this device and inode, read from
// /proc/locks and the holder's /proc entry where they can be read; empty
// when no holder is found.
std::string folderLockHolder(unsigned long long device, unsigned long long inode);

} // namespace ulv
