#pragma once
// The creature folder (npc/ of a working folder) as every part of the system
// sees it: the editor's store, `ulv creatures table/apply` and `ulv check`
// list, read and write it here, so they agree on which files are creatures.
// The folder is opened once, following only links of the user or root, and
// every file is then read and written relative to that handle, so a folder
// renamed or swapped meanwhile redirects nothing.

#include "creatures/Mob.h"
#include "platform/FileIdentity.h"
#include "platform/Hash128.h"
#include "platform/Folder.h"
#include "platform/FolderLock.h"
#include "platform/HeldFolder.h"
#include "platform/Progress.h"
#include "platform/WorkingFolder.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulv {

// What a listing of the creature folder holds: every entry but the
// temporary files and old copies of interrupted saves, which are never
// creatures, in listing order; and the old copies' names apart.
struct CreatureListing {
    std::vector<FolderEntry> entries;
    std::vector<std::string> oldCopies;
    std::size_t listed = 0; // every entry the folder holds, these and the others
};

// The version of a creature file's bytes, as a table row carries it: what
// apply compares with the file it would replace.
inline Hash128 fileVersion(std::string_view image) { return hash128(image); }

// One file of a batch written all or none: its bytes before (empty for a
// file that is not there) and after, and the version read, the only one the
// write may replace.
struct CreatureWrite {
    std::string file; // name in the folder, in the files' code page
    std::string before;
    std::string after;
    FileIdentity version;
};

// A file of a batch that could not be written, or not put back as it was.
struct CreatureWriteFailure {
    std::string file;
    bool created = false; // the batch created it (put back means removed)
    std::string reason;
    bool changed = false; // another version was there as it was to be replaced
};

// What writeAllOrNone did: nothing failed, or the files that could not be
// written and the ones of those put in place meanwhile that could not be put
// back as they were. When all went through, the files in place whose folder's
// flush then failed, with that reason ("gravado, mas o disco não confirmou a
// gravação: …"): they hold the new bytes and count as written.
struct AllOrNoneResult {
    std::vector<CreatureWriteFailure> failed;
    std::vector<CreatureWriteFailure> notPutBack;
    std::vector<CreatureWriteFailure> unconfirmed;
    bool ok() const { return failed.empty(); }
};

class CreatureFolder {
public:
    // Opens the folder at `path` ("./npc/", "server/npc"), closing the one
    // held before (and the working folder's, for another path); false when
    // it cannot be opened (lastError() says why).
    bool open(const std::string& path);
    // Closes both handles, so that the next open finds the folders there now.
    void close();
    // The folder's handle, -1 when it is not open; its path as given.
    int fd() const { return held_.fd(); }
    const std::string& path() const { return path_; }
    // Why the last open failed, and its error number; empty and 0 when it did not.
    std::string lastError() const { return held_.lastError(); }
    int errorNumber() const { return held_.errorNumber(); }
    // Why the folder cannot be read, for a message: the open's reason, or
    // the listing's; empty when neither is known.
    std::string whyNotRead() const;
    // Takes the lock of the working folder (see WorkingFolder) and of this
    // folder as it really is, its links followed (the one written), for as
    // long as the result lives: two working folders whose npc/ is one folder
    // exclude each other. `wait` is asked while another process holds one.
    std::unique_ptr<FolderLock> lock(const LockWait& wait = {}) const { return working_.lock(path_, wait, fd()); }
    // Why the last lock gave up, naming the holder (empty when it did not);
    // taken, the refusal is handed to the one operation it stops.
    const std::string& lockRefusal() const { return working_.refusal(); }
    std::string takeLockRefusal() const { return working_.takeRefusal(); }

    // Lists the folder (see CreatureListing); false when it cannot be listed
    // (lastSystemError() says why). `progress` counts the entries.
    bool list(CreatureListing& listing, const Progress& progress = {}) const;

    // Reads the file `name`: up to one byte more than a creature's (so that
    // a longer file shows in its size) into `image`, and its version into
    // `version` when asked. 0, or why it could not be read (kForeignLink
    // for another user's link, ENOENT for no file, kNotAFile for what is no
    // regular file). A pipe put in a file's place does not block.
    int read(const std::string& name, std::string& image, FileIdentity* version = nullptr) const;
    // Whether `name` reads as a creature file: exactly its 756 bytes.
    bool readCreature(const std::string& name, std::string& image) const;
    // The editor's read of a record: the version read, or none
    // (lastSystemError() says why) with `record` as it was when the file
    // does not hold exactly one creature when it is read.
    std::optional<FileIdentity> readRecord(const std::string& name, Mob& record) const;

    // Hands every creature file of the folder (a regular file that reads as
    // exactly 756 bytes), in listing order, to `creature` with its bytes,
    // and every other regular file that reads to `other` with its size. False when the folder cannot be listed
    // (whyNotRead() says why).
    using CreatureTaker = std::function<void(const std::string& name, const std::string& image)>;
    using OtherTaker = std::function<void(const std::string& name, long long size)>;
    bool readAll(const CreatureTaker& creature, const OtherTaker& other = {}) const;

    // The longest file name the folder takes.
    std::size_t nameMax() const { return nameMax_; }

    // Writes the files as one batch, as "Salvar todos" writes: each file
    // whole or as it was, made durable together, each replacing only its
    // version read. A file the batch cannot take stops it before anything
    // is put in place, and what was put in place meanwhile is put back: every
    // file or none, as far as putting back succeeds.
    AllOrNoneResult writeAllOrNone(const std::vector<CreatureWrite>& files) const;

private:
    std::vector<CreatureWriteFailure> putBack(const std::vector<CreatureWrite>& files, std::size_t count) const;

    std::string path_;
    HeldFolder held_;
    mutable WorkingFolder working_;
    std::size_t nameMax_ = 0;
};

} // namespace ulv
