#pragma once
// Running parts of a test with less power than root: without the capability
// to write through permission bits, or as an ordinary user in a child
// process.

#include "WorkDir.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <linux/capability.h>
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
