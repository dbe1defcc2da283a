#pragma once
// What tells one version of a file from another without reading it: the
// device and inode it lives on, its size, and its modification and change
// times to the nanosecond. The change time cannot be set back by whoever
// changes the file, as the modification time can (touch -r). A store remembers the identity of each file it read or wrote,
// so that a save can tell when someone else has changed the file since.

#include <cstdint>
#include <string>

namespace ulv {

struct FileIdentity {
    bool exists = false; // false: nothing at the path (or nothing that could be looked at)
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Whether two identities of one file differ in the change time alone: its
// owner, mode or links were changed (chmod), or its bytes were rewritten with
// the modification time put back; only its bytes can tell which.
bool differsInChangeTimeOnly(const FileIdentity& a, const FileIdentity& b);

// The identity of what the path names now, following symbolic links as a
// read or a save does.
FileIdentity fileIdentity(const std::string& path);
// The identity of what `name` names in the folder `folderFd` now, following
// only the links of the user or root (see OwnLinks.h): another's link, or
// a dangling one, is itself what is there.
FileIdentity fileIdentityAt(int folderFd, const std::string& name);
// The identity of an open file.
FileIdentity fileIdentity(int fd);

// Whose a file is and who may change it: what a new file that stands for
// another (a backup) takes from it. Windows keeps no such numbers: there a
// new file takes its folder's permissions and these are not looked at.
struct FileOwnership {
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t permissions = 0; // the permission bits, set-id and sticky among them
};

} // namespace ulv
