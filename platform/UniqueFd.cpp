/*
 * Closes a held descriptor before taking another; close() returns the error number, reset() drops
 * it.
 */
#include "platform/UniqueFd.h"

#include <cerrno>
#include <unistd.h>

namespace ulv {

void UniqueFd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

int UniqueFd::close()
{
    if (fd_ < 0)
        return 0;
    return ::close(release()) == 0 ? 0 : errno;
}

} // namespace ulv
