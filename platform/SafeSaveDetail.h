#pragma once
// The parts of the safe-save helper (SafeSave.h) that its files share and
// nothing else uses: the file a save writes, its folder, its temporary file
// and how it gets to disk. Every function returns 0 or the system's error
// number.

#include "platform/Progress.h"
#include "platform/SafeSave.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace ulv::detail {

// ---- test hooks (SaveTestHooks.cpp) -------------------------------------

// Records a step of a save for setSaveStepsForTesting.
void step(const char* what);
// The byte count after which writes fail for setWriteLimitForTesting, or -1.
long long writeLimit();
// False while setUnnamedTemporariesForTesting turns unnamed files off.
bool unnamedAllowed();

// ---- the file written (SaveTarget.cpp) ------------------------------------

// "dir/name" split into "dir" and "name"; a bare name is in ".".
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);
std::string join(const std::string& folder, const std::string& name);

struct Target {
    std::string folder; // where the file is, links followed
    std::string name;   // its name there
    std::string path;   // the two joined
    bool exists = false;
    struct stat st {};
};

// Finds the file that a save of `path` writes: for data files the end of a
// chain of symbolic links, for side files the path itself.
int resolve(const std::string& path, FileKind kind, Target& target);

// ---- folders (SaveFolder.cpp) -----------------------------------------------

struct Folder {
    int fd = -1;
    bool flushable = false; // opened for reading, as fsync and syncfs need
    dev_t device = 0;
    bool defaultAcl = false; // new files in it are given an ACL
    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();
};

// The folders of one save or batch, each opened once (and cleared of their
// old leftover temporary files then).
class Folders {
public:
    // Called while a folder is opened, with nothing counted.
    Progress waiting;

    int open(const std::string& path, std::shared_ptr<Folder>& folder);

private:
    struct Opened {
        std::shared_ptr<Folder> folder;
        int error = 0;
    };
    std::map<std::string, Opened> opened_;
};

int flushFolder(const Folder& folder);

// ---- temporary files (TempFile.cpp) -----------------------------------------

// A fresh name for a temporary file, with kTempFilePrefix.
std::string randomTempName();
// Creates the temporary file in the folder: unnamed (`name` empty) where the
// file system has them and `unnamed` is asked for, so that a crash leaves
// nothing behind.
int createTemporary(int folderFd, mode_t mode, bool unnamed, int& fd, std::string& name);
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

// Writes the bytes, stopping where the write limit for tests makes the file
// full; `written` counts what the file holds so far.
int writeLimited(int fd, std::string_view bytes, long long& written);
int flushFile(int fd);
// Writes the file over its old bytes, keeping everything else about it.
int writeInPlace(const std::string& path, std::string_view bytes, bool flush);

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
    int fd = -1;          // the temporary file while it is open
    std::string tempName; // its name in the folder; empty while unnamed
    SaveStrategy strategy = SaveStrategy::replace;
    long long written = 0;
    int error = 0;
    bool saved = false;

    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() { drop(); }

    bool inPlace() const { return strategy == SaveStrategy::writeInPlace; }
    bool heldOpen() const { return fd >= 0 && tempName.empty(); }

    // Removes the temporary file, if there still is one.
    void drop();
    int closeFile();
    // Gives the temporary file the name `name`; with `replace` false a name
    // that is taken is left alone (EEXIST).
    int putInPlace(const std::string& name, bool replace);
    // Puts a data or side file in place of its target.
    int install(FileKind kind);
};

// Gets a save of `path` ready: finds the file, chooses its strategy and, but
// for a write in place, creates its temporary file with the old file's
// attributes. 0, or the reason the save cannot be made.
int prepare(Pending& file, const std::string& path, FileKind kind, Folders& folders);

} // namespace ulv::detail
