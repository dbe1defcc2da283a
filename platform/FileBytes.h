#pragma once
// Plain reads, writes and removals of whole files, with the system calls'
// interruptions and short counts handled in one place. The functions that
// open a file by its name say why they failed in lastSystemError() (LastError.h);
// readUpTo and writeAll work on a descriptor the caller holds and give the
// system's error number (errno, or writeAll's result) as a read(2) does.

#include "platform/FileIdentity.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ulv {

// Reads up to `limit` bytes, stopping early only at the end of the file;
// `got` receives the count. False when a read failed.
bool readUpTo(int fd, char* bytes, std::size_t limit, std::size_t& got);

// Writes every byte; 0, or the system's error number.
int writeAll(int fd, std::string_view bytes);

// The size of a file that would open for reading, or -1 when it would not
// open as a file (missing, unreadable, a folder). Asked of the file system
// rather than by opening it: a scan of thousands of files pays for every call.
long long readableFileSize(const std::string& path);

// The same for `name` in the folder `folderFd`, following only the links of
// the user or root (see OwnLinks.h).
long long readableFileSizeAt(int folderFd, const std::string& name);

// Opens a regular file for reading, following only the links of the user or
// root (see OwnLinks.h): its descriptor, with its size in `size`, or -1
// when it is missing, unreadable or not a regular file (a folder opens on
// this platform, so it is checked; lastSystemError() says which). Opening does not
// block on a named pipe put in a file's place.
int openRegularFile(const std::string& path, std::size_t& size);

// Reads a file that must hold exactly `size` bytes when it is read, not only
// when it was listed, so that a file being rewritten is not taken with a
// tail of zeros: the identity of the version read, taken before the bytes,
// or none when it could not be read whole (lastSystemError() says why). A pipe
// put in a file's place is never waited for (OpenAs::readingNow), and a folder, which
// opens here, fails to read.
std::optional<FileIdentity> readExactFile(const std::string& path, void* bytes, std::size_t size);

// The same for `name` in the folder `folderFd` (kCurrentFolder: the current one).
std::optional<FileIdentity> readExactFileAt(int folderFd, const std::string& name, void* bytes, std::size_t size);

// Removes the file; false when it could not be removed (see lastSystemError()).
bool removeFile(const std::string& path);

// Writes `bytes` to a new file in the system's temporary folder, named
// `prefix` and six random characters: its path, or empty when it could not
// be written whole (nothing is then left behind).
std::string writeTemporaryFile(std::string_view prefix, std::string_view bytes);
// Removes such a file, leaving lastSystemError() as it was.
void removeTemporaryFile(const std::string& path);

} // namespace ulv
