// A working folder held open on Windows, through reparse points only of
// trusted owners (OwnLinks.h).

#include "platform/HeldFolder.h"

#include "platform/LastError.h"
#include "platform/OwnLinks.h"
#include "platform/SafeSave.h"
#include "platform/SystemError.h"
#include "platform/win/Win.h"

#include <cerrno>
#include <utility>

namespace ulv {

// Keeps one folder open across calls: fd() hands back the held descriptor while the path stays the
// same, and otherwise closes it and opens the new one. Path, descriptor and error change together,
// and a move carries all three over.
HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), fd_(std::move(other.fd_)), error_(std::exchange(other.error_, 0))
{
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept
{
    if (this != &other) {
        path_ = std::exchange(other.path_, {});
        fd_ = std::move(other.fd_);
        error_ = std::exchange(other.error_, 0);
    }
    return *this;
}

int HeldFolder::fd(const std::string& path)
{
    // Paths are compared as text, so "a" followed by "./a" opens the folder again.
    if (fd_.ok() && path == path_)
        return fd_.get();
    close();
    path_ = path;
    error_ = openFollowingOwnLinks(kCurrentFolder, path.empty() ? "." : path, OpenAs::folder, fd_);
    if (!error_) {
        // The open succeeds on a plain file as well, so the handle itself is asked whether it is a
        // folder.
        FILE_STANDARD_INFO standard{};
        if (!::GetFileInformationByHandleEx(win::handleOf(fd_.get()), FileStandardInfo, &standard, sizeof standard))
            error_ = win::lastError();
        else if (!standard.Directory)
            error_ = ENOTDIR;
        // With no descriptor left, the next call for the same path tries again.
        if (error_)
            fd_.reset();
    }
    // The thread's reason too, as every free platform/ function keeps it.
    if (error_)
        setLastErrorNumber(error_);
    return fd_.get();
}

std::string HeldFolder::lastError() const
{
    return error_ ? reasonText(error_) : std::string();
}

void HeldFolder::close()
{
    fd_.reset();
    error_ = 0;
    path_.clear();
}

} // namespace ulv
