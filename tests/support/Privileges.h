#pragma once
// Running parts of a test with less power than root: without the capability
// to write through permission bits, or as an ordinary user in a child
// process.

#include "WorkDir.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <linux/capability.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Root writes through permission bits. For the guard's lifetime the process
// loses that power (the capabilities stay permitted and come back after), so
// a read-only file or folder refuses the tests as it refuses any user.
class PermissionBitsApply {
public:
    PermissionBitsApply()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved_, sizeof reduced);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~PermissionBitsApply()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    PermissionBitsApply(const PermissionBitsApply&) = delete;
    PermissionBitsApply& operator=(const PermissionBitsApply&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// Whether a read-only file really refuses writing here (a root whose
// capabilities cannot be dropped would get through).
inline bool permissionBitsHold()
{
    WorkDir::write("probe", "x");
    ::chmod("probe", 0444);
    int fd = -1;
    {
        PermissionBitsApply bits;
        fd = ::open("probe", O_WRONLY);
    }
    if (fd >= 0)
        ::close(fd);
    std::filesystem::remove("probe");
    return fd < 0;
}

// An ordinary user and group that own nothing here.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

// Runs `body` in a child process as user `uid` and group `gid` (with no
// other groups): 1 when it returned true, 0 when false, -1 when the child
// could not take that identity (the test is then not run as root).
inline int runAsUser(uid_t uid, gid_t gid, const std::function<bool()>& body)
{
    pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return -1;
    return WEXITSTATUS(status) == 0 ? 1 : 0;
}

// Another user's process holding the advisory lock of `folder`, started as
// an admin would see it: `setpriv --reuid=nobody ... flock -x FOLDER sleep 30`.
// Killed (with the sleep it started, by its process group) when the guard
// ends. held() tells whether the lock was taken.
class LockHeldByNobody {
public:
    explicit LockHeldByNobody(const std::string& folder) : folder_(folder)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::execlp("setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "flock", "-x",
                     folder.c_str(), "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0)
            return;
        ::setpgid(pid_, pid_);
        held_ = waitFor(true);
    }
    ~LockHeldByNobody() { release(); }
    LockHeldByNobody(const LockHeldByNobody&) = delete;
    LockHeldByNobody& operator=(const LockHeldByNobody&) = delete;

    bool held() const { return held_; }
    pid_t pid() const { return pid_; }
    // How the editor names the holder.
    std::string holder() const { return "usuário nobody, processo " + std::to_string(pid_) + " (flock)"; }
    // Ends the processes, and waits until the lock they held is free (the
    // sleep that shares it goes a little after the flock that took it).
    void release()
    {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            waitFor(false);
        }
        pid_ = -1;
        held_ = false;
    }

private:
    // Whether the lock became held (or free) within 10 s: a lock of our own
    // is refused while it is held.
    bool waitFor(bool held) const
    {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool reached = false;
        for (int tries = 0; fd >= 0 && tries < 1000 && !reached; ++tries) {
            const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (free)
                ::flock(fd, LOCK_UN);
            reached = free != held;
            if (!reached)
                ::usleep(10000);
        }
        if (fd >= 0)
            ::close(fd);
        return reached;
    }

    std::string folder_;
    pid_t pid_ = -1;
    bool held_ = false;
};
