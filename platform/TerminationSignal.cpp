/*
 * Turns SIGTERM into bytes on a non-blocking socket pair. The first successful
 * terminationSignalFd() makes the pair and installs the handler, and later calls return the same
 * descriptor; takeTerminationSignals() then empties it.
 */
#include "platform/TerminationSignal.h"

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ulv {
namespace {

int ends[2] = {-1, -1};

void onTermination(int)
{
    const char byte = 1;
    // A full pipe already holds a request: a lost byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(ends[1], &byte, 1);
}

} // namespace

int terminationSignalFd()
{
    if (ends[0] >= 0)
        return ends[0];
    int made[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, made) != 0)
        return -1;
    // Both ends are stored before sigaction, because the handler can run as soon as it is
    // installed and writes to ends[1].
    ends[0] = made[0];
    ends[1] = made[1];
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0) {
        ::close(made[0]);
        ::close(made[1]);
        ends[0] = ends[1] = -1;
        return -1;
    }
    return ends[0];
}

bool takeTerminationSignals()
{
    if (ends[0] < 0)
        return false;
    bool any = false;
    char bytes[64];
    // With 70 bytes waiting, two reads take 64 and 6, and the third fails instead of blocking.
    while (::read(ends[0], bytes, sizeof bytes) > 0)
        any = true;
    return any;
}

} // namespace ulv
