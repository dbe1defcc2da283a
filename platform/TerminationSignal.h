#pragma once
// SIGTERM as bytes on a pipe that an event loop can watch: the signal's
// handler only writes one byte, and the loop does the rest when it next
// looks (the self-pipe pattern).

namespace ulv {

// The pipe's read end, installing the handler the first time; -1 when no
// pipe could be made (the signal then ends the process as it would).
int terminationSignalFd();
// Reads what the handler wrote; true when it had written anything since the
// last call.
bool takeTerminationSignals();

} // namespace ulv
