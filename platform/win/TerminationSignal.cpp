// Windows sends no SIGTERM: a request to end comes to a window as a message
// of its own, which the editor's main window already answers. There is no
// descriptor to watch.

#include "platform/TerminationSignal.h"

namespace ulv {

int terminationSignalFd()
{
    return -1;
}

bool takeTerminationSignals()
{
    return false;
}

} // namespace ulv
