#pragma once
// What tells one version of a file from another without reading it: the
// device and inode it lives on, its size and its modification time to the
// nanosecond. A store remembers the identity of each file it read or wrote,
// so that a save can tell when someone else has changed the file since.

#include <cstdint>
#include <string>

struct stat;

namespace ulv {

struct FileIdentity {
    bool exists = false; // false: nothing at the path (or nothing that could be looked at)
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of what the path names now, following symbolic links as a
// read or a save does.
FileIdentity fileIdentity(const std::string& path);
// The identity of an open file.
FileIdentity fileIdentity(int fd);
// The identity that a stat() or fstat() call gave.
FileIdentity fileIdentity(const struct stat& st);

} // namespace ulv
