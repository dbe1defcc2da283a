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
// A data file's links are followed only when they belong to the user who
// saves or to root and sit in a folder no one else can write (see
// OwnLinks.h); a pipe, socket or device in a data file's place is never
// opened (kNotAFile). Temporary names are random, never the file's own. The caller of a write that checks a
// version holds its working folder's lock (FolderLock) over its check and
// its write; the helper takes no lock of its own, so that a link into
// another folder never makes a second lock to wait for. A file written in place keeps
// its old bytes in an old copy until the new ones are on disk (OldCopy.h).
//
// A writer or batch keeps the system's reason of its failure, readable with
// lastError() (and, as a number, errorNumber()); replaceFile gives it in the
// thread's lastSystemError() (LastError.h).

#include "platform/FileIdentity.h"
#include "platform/Progress.h"
#include "platform/UniqueFd.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ulv {

// Where a save finds its file, and what it checks before writing it.
struct SaveOptions {
    // The folder the path is relative to: a handle the caller holds (see
    // HeldFolder.h), so that a folder renamed or swapped since it was opened
    // redirects nothing.
    int folderFd = kCurrentFolder;
    // The version of the file the caller accepted (an identity that does not
    // exist: no file). Checked, within the caller's lock, against the file
    // the save replaces; any other version fails the save with
    // kChangedOnDisk and leaves it as it is.
    const FileIdentity* expected = nullptr;
    // For a new file that stands for another (a backup): that file's owner,
    // group and permission bits are given to it.
    const FileOwnership* like = nullptr;
};

enum class FileKind {
    data,    // a file the admin keeps: see above
    side,    // replaces what is in its place, never following a link
    newFile, // replaces nothing: see SafeWriter::commitNew
};

// Writes the whole file at once; false when it could not be written, with
// lastSystemError() saying why (also, with true, when the disk did not
// confirm it: see unconfirmedText).
bool replaceFile(const std::string& path, std::string_view bytes);

// "gravado, mas o disco não confirmou a gravação: <reason of error>", the
// report of a file put in place whose flush failed; empty for 0.
std::string unconfirmedText(int error);

// The same for a file that is put together in pieces, so that a large file
// never has to sit whole in memory first: write() the pieces in order, then
// commit(). A writer dropped without a successful commit removes its
// temporary file and leaves the target as it was.
class SafeWriter {
public:
    explicit SafeWriter(const std::string& path, FileKind kind = FileKind::data, const SaveOptions& options = {});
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
    // The identity of the file written, taken from the written file itself
    // once it is in place; none before then or after a failure.
    FileIdentity identity() const;
    // Why the writer failed, in Portuguese ("disco cheio"); after a commit
    // whose file is in place but whose folder's flush failed, that
    // ("gravado, mas o disco não confirmou a gravação: erro de entrada e
    // saída"); empty otherwise.
    std::string lastError() const;
    // After a successful commit: why the disk did not confirm the file put in
    // place (the system's error number of the folder's flush), 0 when it did.
    // The file holds the new bytes; whether they survive a power cut is not
    // known.
    int unconfirmed() const;
    // The error number of the failure (see SystemError.h), 0 while none.
    int errorNumber() const { return error_; }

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

    // Adds the next file; false (and lastErrorOf its index says why) when it
    // could not be written. Files are numbered from 0 in the order added.
    bool add(const std::string& path, std::string_view bytes, const SaveOptions& options = {});
    // True when every file added now holds its new bytes (see unconfirmed()
    // for whether the disk confirmed them).
    bool commit();

    std::size_t size() const;
    // Whether the file `index` holds its new bytes: also when the disk then
    // did not confirm them (unconfirmed()).
    bool saved(std::size_t index) const;
    // For a file saved: why the disk did not confirm it (the flush of its
    // folder failed), 0 when it did.
    int unconfirmed(std::size_t index) const;
    // The identity of a file saved, taken from the written file itself.
    FileIdentity identity(std::size_t index) const;
    // Why the file `index` could not be saved, in Portuguese; for a file
    // saved but not confirmed, unconfirmedText; empty when it was. Kept for
    // each file, not once for the batch, since a file that fails stops none
    // of the others and each caller reports every file.
    std::string lastErrorOf(std::size_t index) const;
    // Its error number (kChangedOnDisk: another version was found there as
    // it was put in place), 0 when it was saved.
    int errorNumberOf(std::size_t index) const;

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

#ifdef ULV_TESTING
// The switches that ulv_core_testing adds for tests: one probe given to
// every save of the process (SaveProbe.h).
// For tests: make the next writes fail after `bytes` bytes of each file, as a
// full disk would (-1 turns it off). A file written in place reserves its room
// first, so it fails before a byte of it changes.
void setWriteLimitForTesting(long long bytes);
// For tests: the steps of every save are appended to `steps` ("create
// temporary", "write", "flush file", "rename", "flush folder", "flush file
// system", "write in place", ...); null stops the record.
void setSaveStepsForTesting(std::vector<std::string>* steps);
// For tests: `hook` is called as each step of a save begins, with the name
// the steps record (a test may stop the process there); empty stops it.
void setSaveStepHookForTesting(std::function<void(std::string_view)> hook);
// For tests: makes the file system look as if it had no unnamed temporary
// files, so that the named ones are used.
void setUnnamedTemporariesForTesting(bool allowed);
// For tests: every save's step `step` ("flush folder", ...) fails with the
// error number `error` (0 turns it off).
void setStepFailureForTesting(std::string_view step, int error);
#endif

} // namespace ulv
