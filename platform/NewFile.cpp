/*
 * Claims unused file names by exclusive creation, and removes a claim only while its path still
 * shows the identity recorded at creation.
 */
#include "platform/NewFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ulv {

ClaimedFile claimNewFile(const std::function<std::string(long long)>& nameOf, long long first, int tries)
{
    for (int i = 0; i < tries; ++i) {
        std::string path = nameOf(first + i);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Taken from the descriptor, so it describes the created file even if the path is
            // replaced meanwhile.
            ClaimedFile claimed{std::move(path), fileIdentity(fd)};
            ::close(fd);
            return claimed;
        }
        if (errno != EEXIST)
            break;
    }
    return {};
}

void releaseClaimedFile(const ClaimedFile& claimed)
{
    if (!claimed.path.empty() && fileIdentity(claimed.path) == claimed.identity)
        ::unlink(claimed.path.c_str());
}

} // namespace ulv
