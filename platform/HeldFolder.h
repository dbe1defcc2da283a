#pragma once
// A shared server folder is opened once and everything after is done
// relative to that handle: a folder renamed or swapped meanwhile redirects
// nothing. Its holders also open through it (OwnLinks.h) and lock it
// (FolderLock.h).

#include "platform/UniqueFd.h"

#include <string>

namespace ulv {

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
    // Opens the folder at `path` the system's way into `fd`; the error number.
    static int open(const std::string& path, UniqueFd& fd);

    std::string path_;
    UniqueFd fd_;
    int error_ = 0;
};

} // namespace ulv
