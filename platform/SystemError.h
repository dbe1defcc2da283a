#pragma once
// The system's reasons for a failure in the words every message uses, for
// writes and reads alike.

#include <string>

namespace ulv {

// An error number of this system's own: the path holds something other than
// a regular file (a pipe, a device, a socket).
inline constexpr int kNotAFile = -1;
// A symbolic link on the way belongs to another user and was not followed
// (see OwnLinks.h).
inline constexpr int kForeignLink = -2;
// A symbolic link on the way sits in a folder another user may write (see
// OwnLinks.h), and was not followed.
inline constexpr int kLinkInOpenFolder = -6;
// A pipe whose other end no one has open: writing it would wait for ever.
inline constexpr int kNoReader = -7;
// The file was put in place, but the disk did not confirm it (the flush of
// its folder failed): see SafeWriter::unconfirmed().
inline constexpr int kUnconfirmed = -8;
// The file is no longer the version its store read (or its user was asked
// about).
inline constexpr int kChangedOnDisk = -3;
// The disk has blocks left but no inode for a new file.
inline constexpr int kNoInodes = -4;
// The file does not hold the number of bytes it must (a creature file being
// rewritten meanwhile).
inline constexpr int kWrongSize = -5;
// Another program holds the file open without letting it be replaced (on
// Windows, the game server's own handle): nothing of it was changed.
inline constexpr int kOpenElsewhere = -9;

// The Portuguese text of a system error number, as the messages show it
// after the name of the file ("disco cheio", "permissão negada").
std::string reasonText(int error);
// Why `path` cannot be read as a file, or listed as a folder, in the same
// words; empty when it can be now.
std::string readError(const std::string& path);
std::string folderReadError(const std::string& path);

} // namespace ulv
