/*
 * Caches one folder handle under the path it was opened with, beside the error of the last open.
 * Moving hands over all three and leaves the source as if newly made.
 */
#include "platform/HeldFolder.h"

#include "platform/LastError.h"
#include "platform/SystemError.h"

#include <utility>

namespace ulv {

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
    // The handle must be open as well as the path equal, so a folder that failed to open is tried
    // again on the next call.
    if (fd_.ok() && path == path_)
        return fd_.get();
    close();
    path_ = path;
    error_ = open(path.empty() ? "." : path, fd_);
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
