#pragma once
// A shared server folder: the game server's own user may write it while an
// admin edits as root, and two editors may save it at once. So a folder is
// opened once and everything after is done relative to that handle (a folder
// renamed or swapped meanwhile redirects nothing), a symbolic link is
// followed only when it belongs to the user who saves or to root, and the
// writes of one working folder take an advisory lock on it for their check
// and their write together.

#include "platform/SystemError.h"
#include "platform/UniqueFd.h"

#include <functional>
#include <string>

struct stat;

namespace ulv {

// Whether a link with this owner may be followed by this process: it belongs
// to the effective user or to root. Whoever else put it there could lead a
// save of ours to a file of theirs choosing. Where the link leads must still
// let the user in as any other file does: a write through it is checked
// against the file it reaches.
bool mayFollowLinkOf(unsigned ownerUid);

// Opens `path`, relative to the folder `at` (AT_FDCWD: the current folder),
// a component at a time, following only links mayFollowLinkOf allows (40 at
// most, as the system does). `flags` are those of the last component (other
// components open as folders); 0, or why it could not be opened
// (kForeignLink, or the system's error number), with the descriptor in `fd`.
int openFollowingOwnLinks(int at, const std::string& path, int flags, int& fd);
int openFollowingOwnLinks(int at, const std::string& path, int flags, UniqueFd& fd);

// The folder and name that `path` (relative to `at`) leads to, its links
// followed as above but the last name not opened: what a save replaces.
// `folderFd` is an O_PATH handle of that folder, `name` the file's name in
// it. 0, or why it cannot be found.
int resolveFollowingOwnLinks(int at, const std::string& path, int& folderFd, std::string& name);
int resolveFollowingOwnLinks(int at, const std::string& path, UniqueFd& folderFd, std::string& name);

// A folder opened once, by its path when first asked for; every later file
// operation of its store goes relative to fd().
class HeldFolder {
public:
    HeldFolder() = default;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    // A store reset by assignment takes the other's handle and closes its own.
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;

    // The handle of `path` ("" is the current folder): opened on the first
    // call, or again when the path given is another; -1 when it cannot be
    // opened (lastError() says why).
    int fd(const std::string& path);
    // The handle held, -1 when none.
    int fd() const { return fd_.get(); }
    // Why the last open failed, in Portuguese, and its error number (see
    // SystemError.h); empty and 0 while the folder is open.
    std::string lastError() const;
    int errorNumber() const { return error_; }
    // Drops the handle, so that the next fd() opens the folder anew (a new
    // Load sees the folder that is there now).
    void close();

private:
    std::string path_;
    UniqueFd fd_;
    int error_ = 0;
};

// The working folder of a store's path: the folder that holds the path's
// last name as it is written ("./npc/" and "./NPCGener.txt" are both in
// "."), never the folder a link there leads to. Its lock stands for every
// file reached through it, so that each writer takes one lock only and two
// writers cannot each hold one lock and wait for the other's.
std::string workingFolderOf(const std::string& path);

// What a wait for a folder's lock does while another process holds it:
// called about every tenth of a second with who holds it (see FolderLock::
// holder), true to wait on, false to give the wait up.
using LockWait = std::function<bool(const std::string& holder)>;

// A wait that gives up `seconds` after it is first asked (ulv's --wait).
LockWait lockWaitOf(double seconds);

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
