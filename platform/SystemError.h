#pragma once
// The system's reasons for a failure in the words every message uses, for
// writes and reads alike.

#include <string>

namespace ulv {

// An error number of this system's own: the path holds something other than
// a regular file (a pipe, a device, a socket).
inline constexpr int kNotAFile = -1;

// The Portuguese text of a system error number, as the messages show it
// after the name of the file ("disco cheio", "permissão negada").
std::string reasonText(int error);
// Why `path` cannot be read as a file, or listed as a folder, in the same
// words; empty when it can be now.
std::string readError(const std::string& path);
std::string folderReadError(const std::string& path);

} // namespace ulv
