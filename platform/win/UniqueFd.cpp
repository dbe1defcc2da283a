// A descriptor on Windows owns its handle: closing the one closes the other.

#include "platform/UniqueFd.h"

#include <cerrno>
#include <io.h>

namespace ulv {

void UniqueFd::reset(int fd)
{
    if (fd_ >= 0)
        ::_close(fd_);
    fd_ = fd;
}

int UniqueFd::close()
{
    if (fd_ < 0)
        return 0;
    return ::_close(release()) == 0 ? 0 : errno;
}

} // namespace ulv
