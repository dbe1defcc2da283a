#pragma once
// Writing to a pipe or a device that a command is told to write to, as a
// stream: opened without waiting, and only where no other user put it.

#include <string>

namespace ulv {

// What openStreamOutput answers when a regular file stands at the path by
// now: the safe save (SafeSave.h) takes it.
inline constexpr int kRegularNow = -1000;

// Whether `path` is standard output under another name (/dev/stdout): a
// name that is no regular file itself and leads to what standard output is.
// A regular file's own name always goes through the safe save. Nothing is
// opened by the name: what is written goes to the standard output held.
bool namesStandardOutput(const std::string& path);

// Whether something that is neither a regular file nor a folder (a pipe, a
// device) stands at `path`, looked at by the name only.
bool namesSpecialFile(const std::string& path);

// Opens the pipe or character device that `path` leads to (links followed
// as OwnLinks.h allows) for writing: 0 with `fd`, kRegularNow, or why it is
// not written to. Only one that its user or root put in a folder no one else
// can write is opened (isTrustedPlace): one that another user put in a
// shared folder, in place of a data file, is refused (kNotAFile) and never
// opened, so that nothing meant for the file goes to whoever reads it. A
// pipe that no one reads is refused (kNoReader), never waited for; a socket
// or a disk device is no output at all. Once open, writes wait for a full
// pipe's reader as on any stream.
int openStreamOutput(const std::string& path, int& fd);

} // namespace ulv
