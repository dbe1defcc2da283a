#pragma once
// The parts of the safe-save helper (SafeSave.h) that its files share and
// nothing else uses: the file a save writes, its folder, its temporary file
// and how it gets to disk. Every function returns 0 or the system's error
// number: the callers here branch on the number (EEXIST, ENOSPC) and keep
// it for errorNumber(); only the public objects turn it into lastError().

#include "platform/OwnLinks.h"
#include "platform/Progress.h"
#include "platform/SafeSave.h"
#include "platform/UniqueFd.h"
#include "platform/posix/Stat.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace ulv::detail {

// ---- the file written (SaveTarget.cpp) ------------------------------------

// "dir/name" split into "dir" and "name"; a bare name is in ".".
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

// The file a save writes, found through handles: the folder it is in, held
// open, and the file it replaces (when there is one) as a handle of its own,
// opened without following a link, so that what the save looks at, takes
// attributes from and checks is the file itself, wherever its path leads
// meanwhile.
struct Target {
    UniqueFd folderFd;   // where the file is, links followed (O_PATH)
    UniqueFd originalFd; // the data file replaced (O_PATH | O_NOFOLLOW)
    std::string name;    // its name there
    bool exists = false;
    struct stat st {};

    // Closes the handles once nothing more is looked up through them.
    void release()
    {
        folderFd.reset();
        originalFd.reset();
    }
};

// Finds the file that a save of `path` (relative to the folder `at`) writes:
// for data files the end of a chain of symbolic links that belong to the
// user or root (see OwnLinks.h), for side and new files the path itself.
int resolve(int at, const std::string& path, FileKind kind, Target& target);

// The path through which the attributes of a file are reached for a handle
// (O_PATH) that the *xattr calls do not take.
std::string procPath(int fd);

// ---- folders (SaveFolder.cpp) -----------------------------------------------

struct Folder {
    UniqueFd fd;
    bool flushable = false; // opened for reading, as fsync and syncfs need
    dev_t device = 0;
    bool defaultAcl = false; // new files in it are given an ACL
    // This user's temporary files younger than an hour found when it was
    // opened, by the mark of the file they stand for (see leftoverMark).
    std::multimap<long, std::string> youngLeftovers;

    // Removes what a save of `name` that stopped between linking its file
    // in and renaming it left here (see markLeftover).
    void removeLeftoversOf(const std::string& name);
};

// The folders of one save or batch, each opened once (and cleared of their
// old leftover temporary files then).
class Folders {
public:
    // Called while a folder is opened, with nothing counted.
    Progress waiting;

    // Opens the folder that the handle `handle` (see Target) names.
    int open(int handle, std::shared_ptr<Folder>& folder);

private:
    struct Opened {
        std::shared_ptr<Folder> folder;
        int error = 0;
    };
    std::map<std::pair<dev_t, ino_t>, Opened> opened_; // by device and inode
};

int flushFolder(const Folder& folder);

// ---- temporary files (TempFile.cpp) -----------------------------------------

// A fresh random name for a temporary file, with kTempFilePrefix; never
// derived from the file it stands for, so that nothing planted under a name
// can stop the saves of one file.
std::string randomTempName();
// How many fresh names a save tries before it gives up: a name is taken by
// chance only once in 62^10 tries.
inline constexpr int kTempNameTries = 16;
// Creates the temporary file in the folder: unnamed (`name` empty) where the
// file system has them and `unnamed` is asked for, so that a crash leaves
// nothing behind.
int createTemporary(int folderFd, mode_t mode, bool unnamed, UniqueFd& fd, std::string& name);
// The mark by which a temporary file linked in to replace `target` is
// known as its leftover, should the save stop before the rename: its
// access time's nanoseconds. Its name stays random; the mark names no file
// and stops no save, whoever copies it.
long leftoverMark(const std::string& target);
// Gives the unnamed temporary file `fd` the mark of `target`.
void markLeftover(int fd, const std::string& target);
// Links an unnamed temporary file into the folder under `name`; EEXIST when
// the name is taken.
int linkUnnamed(int fd, int folderFd, const std::string& name);
// Renames within the folder, leaving a name that is taken alone (EEXIST).
int renameNoReplace(int folderFd, const std::string& from, const std::string& to);

// ---- attributes (FileAttributes.cpp) ----------------------------------------

// Gives the temporary file `fd` what the file it replaces had: owner, group,
// extended attributes (ACLs among them) and permission bits.
int keepAttributes(int fd, const Target& original, const Folder& folder);

// ---- writing (InPlaceWrite.cpp) ---------------------------------------------

// Writes the bytes, stopping where the write limit for tests (SaveHooks.h)
// makes the file full; `written` counts what the file holds so far.
int writeLimited(int fd, std::string_view bytes, long long& written);
int flushFile(int fd);
// Writes the file over its old bytes, keeping everything else about it: the
// file the save looked at (kChangedOnDisk for any other found there now),
// with its old bytes kept in its old copy (OldCopy.h, in `folderFd`) until
// they are flushed.
struct InPlaceWrite {
    int error = 0;
    std::string oldCopy;   // the copy left for the caller to drop after a later flush
    FileIdentity identity; // the file's once written
};
InPlaceWrite writeInPlace(const Target& target, int folderFd, std::string_view bytes, bool flush);

// ---- one file on its way (PendingSave.cpp) ----------------------------------

// How a save puts its bytes on disk.
enum class SaveStrategy {
    replace,      // a temporary file takes the file's name in one step
    writeInPlace, // the old file is written over
    newName,      // a temporary file takes the first free name
};

struct Pending {
    Target target;
    std::shared_ptr<Folder> folder;
    UniqueFd fd;          // the temporary file while it is open
    std::string tempName; // its name in the folder; empty while unnamed
    // The named temporary file closed before its rename (a batch holds few
    // files open), known by its device and inode.
    dev_t closedDevice = 0;
    ino_t closedInode = 0;
    SaveStrategy strategy = SaveStrategy::replace;
    std::string oldCopy;   // written in place, its old copy still there
    FileIdentity identity; // of the file written, once in place
    // The version the caller accepted, checked again as the file takes its
    // name (see replaceVersion).
    std::optional<FileIdentity> expected;
    long long written = 0;
    int error = 0;
    bool saved = false;
    int unconfirmed = 0; // saved, but its folder's flush (or its close) failed

    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() { drop(); }

    bool inPlace() const { return strategy == SaveStrategy::writeInPlace; }
    bool heldOpen() const { return fd.ok() && tempName.empty(); }

    // Removes the temporary file, if there still is one.
    void drop();
    int closeFile();
    // Closes the named temporary file until reopen(), noting which it is.
    int closeNamed();
    // Opens the named temporary file again (O_PATH), so that the file put in
    // place is known by its handle, never by its name; kChangedOnDisk when
    // its name now holds another file.
    int reopen();
    // Gives the temporary file the name `name`; with `replace` false a name
    // that is taken is left alone (EEXIST).
    int putInPlace(const std::string& name, bool replace);
    // Gives an unnamed temporary file a random name in the folder, the one
    // it is renamed from.
    int nameTemporary(const std::string& name);
    // Replaces the file `name` when it is still `version`, checked right
    // before and, where the file system can exchange two names, right after
    // the rename, the file replaced getting its name back when it changed
    // meanwhile; kChangedOnDisk when it is another version.
    int replaceVersion(const std::string& name, const FileIdentity& version);
    // Puts a data or side file in place of its target.
    int install(FileKind kind);
    // Writes the bytes over the target (see writeInPlace), noting its old
    // copy and, once written, its identity.
    int writeInPlace(std::string_view bytes, bool flush);
};

// Gets a save of `path` ready: finds the file, opens its folder, checks the
// file against the version the caller accepted, chooses its strategy and,
// but for a write in place, creates its temporary file with the old file's
// attributes. 0, or the reason the save cannot be made.
int prepare(Pending& file, const std::string& path, FileKind kind, Folders& folders, const SaveOptions& options);
// The error to keep for a failure of the file: ENOSPC becomes kNoInodes
// where the disk has blocks left but no inode to give.
int withNoInodes(int error, const Pending& file);

} // namespace ulv::detail
