/*
 * Asks the system about standard output on every call; a width of 0 means no terminal or no known
 * size.
 */
#include "platform/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace ulv {

int standardOutputColumns()
{
    winsize size{};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 0;
}

bool standardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

} // namespace ulv
