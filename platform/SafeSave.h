#pragma once
// Safe file writing: every file the system writes goes through here, so that
// no crash, full disk or failed write ever leaves a half-written file where a
// good one was, and a save keeps what the admin set up around the file.
//
// A data file is written where it really is: a symbolic link is followed (a
// dangling one creates its target) and stays a link. The new bytes go to a
// temporary file in that folder (an unnamed one where the file system offers
// it), which takes the old file's owner, group, extended attributes (ACLs
// among them) and permission bits, is flushed to disk and renamed over the
// old file in one step; then the folder is flushed. Where the replacement
// would change what the file is (its owner or group cannot be kept, it has
// more than one hard link, its attributes cannot be carried over) or the
// folder refuses the temporary file while the file itself may be written, the
// file is written in place instead: its identity stays, but a crash in the
// middle can leave it part old, part new.
//
// A side file (Log.log) belongs to this system alone: whatever is found in
// its place, a link included, is replaced and never followed or written
// through. A new file (a spawn backup, a saved item list) never replaces
// anything and never follows a link: it takes the first free name.
//
// Every failure keeps the system's reason, readable with error().

#include "platform/Progress.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ulv {

enum class FileKind {
    data,    // a file the admin keeps: see above
    side,    // replaces what is in its place, never following a link
    newFile, // replaces nothing: see SafeWriter::commitNew
};

// Writes the whole file at once; `reason`, when given, receives why it could
// not be written (empty on success).
bool replaceFile(const std::string& path, std::string_view bytes, std::string* reason = nullptr);

// The same for a file that is put together in pieces, so that a large file
// never has to sit whole in memory first: write() the pieces in order, then
// commit(). A writer dropped without a successful commit removes its
// temporary file and leaves the target as it was.
class SafeWriter {
public:
    explicit SafeWriter(const std::string& path, FileKind kind = FileKind::data);
    ~SafeWriter();
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;

    // False once anything has failed; later pieces are then ignored.
    bool write(std::string_view bytes);
    // Puts the file in place and flushes it; true when the file on disk now
    // holds every piece.
    bool commit();
    // For FileKind::newFile: puts the file in place under the first of
    // nameOf(first), nameOf(first + 1), ... (up to `tries` names, all in the
    // folder of the writer's path) that nothing holds yet, not even a
    // dangling link. path() then gives the name taken.
    bool commitNew(const std::function<std::string(long long)>& nameOf, long long first, int tries = 1000);

    // The file written (after commitNew, the name it took).
    const std::string& path() const { return path_; }
    // Why the writer failed, in Portuguese ("disco cheio"); empty while it
    // has not.
    std::string error() const;

    struct State;

private:
    bool fail(int error);

    std::string path_;
    FileKind kind_;
    std::unique_ptr<State> state_;
    int error_ = 0;
};

// Many data files saved together and made durable with about one flush: add()
// writes each to its temporary file (or, where it must be written in place,
// writes it there), commit() flushes them all at once, renames each over its
// file and flushes every folder once. A batch dropped before commit() removes
// its temporary files.
class SafeBatch {
public:
    // `progress`, when given, counts the files put in place (or found
    // failed) of those added so far, and is called meanwhile while a disk is
    // flushed: that may happen within add() when many files are held open.
    explicit SafeBatch(Progress progress = {});
    ~SafeBatch();
    SafeBatch(const SafeBatch&) = delete;
    SafeBatch& operator=(const SafeBatch&) = delete;

    // Adds the next file; false (and error() of its index says why) when it
    // could not be written. Files are numbered from 0 in the order added.
    bool add(const std::string& path, std::string_view bytes);
    // True when every file added is now on disk.
    bool commit();

    std::size_t size() const;
    bool saved(std::size_t index) const;
    std::string error(std::size_t index) const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Temporary files are named with this prefix; a crash between writing and
// renaming may leave one behind, and folder scans must not take it for data.
// A save into a folder removes the ones older than an hour: by then no save
// that made them can still be running.
inline constexpr std::string_view kTempFilePrefix = ".ulvtmp-";
bool isTempFileName(std::string_view name);

// For tests: make the next writes fail after `bytes` bytes of each file, as a
// full disk would (-1 turns it off). A file written in place reserves its room
// first, so it fails before a byte of it changes.
void setWriteLimitForTesting(long long bytes);
// For tests: the steps of every save are appended to `steps` ("create
// temporary", "write", "flush file", "rename", "flush folder", "flush file
// system", "write in place", ...); null stops the record.
void setSaveStepsForTesting(std::vector<std::string>* steps);
// For tests: makes the file system look as if it had no unnamed temporary
// files, so that the named ones are used.
void setUnnamedTemporariesForTesting(bool allowed);

} // namespace ulv
