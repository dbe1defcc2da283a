#pragma once
// Many creature files changed at once, as `ulv creatures apply` writes back a
// table: each row's file is checked and read once, under the working
// folder's lock from before the first read until the last write, so that
// the versions checked are the ones replaced; a row made from a version of
// its file that is no longer there, or two rows that would write one file,
// are found before anything is written, and the files go out all or none
// (CreatureFolder::writeAllOrNone). Rows are told apart by a number of the
// caller's (a line of the table).

#include "creatures/CreatureFolder.h"
#include "platform/FolderLock.h"
#include "platform/Hash128.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ulv {

class CreatureUpdate {
public:
    explicit CreatureUpdate(const CreatureFolder& folder) : folder_(folder) {}

    // Takes the working folder's lock, waiting as `wait` says; false when
    // the wait was given up (lockError() names the holder).
    bool lock(const LockWait& wait);
    std::string lockError() const { return lock_ ? lock_->lastError() : std::string(); }

    // Why a row's file cannot be taken.
    enum class Refusal {
        none,
        invalidName, // cannot be the name of a file in the folder
        tooLong,     // longer than the folder takes
        repeated,    // an earlier row has it (rowOf says which)
        unreadable,  // `error` says why
        wrongSize,   // not a creature's size (`write.version.size`)
    };
    // Checks the file name of the row `row` and reads its file once:
    // `write` receives its name, its bytes before (none for a file not
    // there, a new one) and after (the same, or all zero for a new file),
    // and its version.
    Refusal take(const std::string& file, int row, CreatureWrite& write, int& error);
    // The row that took or passed over `file` first.
    int rowOf(const std::string& file) const;
    // Reads, as take does, the creature file of a row whose name take
    // refuses but that another program gave a file of the folder (a control
    // byte in it): such a row may be passed over when it changes nothing.
    // False when the name could lead elsewhere ('/', "..") or names no
    // creature file, or an earlier row has it.
    bool takeUnderRefusedName(const std::string& file, int row, CreatureWrite& write);
    // Whether a row's file may be passed over as unchanged without take:
    // its name is one take would accept, and no earlier row has it.
    bool mayPassOver(const std::string& file) const;
    // Marks the file of a row passed over as taken.
    void passOver(const std::string& file, int row) { taken_.emplace(file, row); }

    // How a row's file stands against the version of it the row was made
    // from (none when its version cell is empty: the row makes a new file).
    enum class Since {
        same,    // the version read, or the row writes nothing
        changed, // another version is there now
        removed, // the file is gone
        exists,  // a row for a new file, but the file is there
    };
    static Since since(const CreatureWrite& write, const std::optional<Hash128>& version);

    // Adds the write of the row `row` to the batch when it changes its file.
    void add(const CreatureWrite& write, int row);
    // The writes of the batch, earlier and later (indices into writes()),
    // that reach one file by two names (links to one file, or hard links):
    // one's change would be lost.
    std::vector<std::pair<std::size_t, std::size_t>> sharedFiles() const;
    // The row of a write of the batch.
    int rowOfWrite(std::size_t write) const { return rows_[write]; }
    // Leaves the writes of these rows out of the batch.
    void drop(const std::set<int>& rows);
    // The writes of the batch, in row order.
    const std::vector<CreatureWrite>& writes() const { return writes_; }
    AllOrNoneResult write() const { return folder_.writeAllOrNone(writes_); }

private:
    const CreatureFolder& folder_;
    std::unique_ptr<FolderLock> lock_;
    std::unordered_map<std::string, int> taken_; // each row's file, and its row
    std::vector<CreatureWrite> writes_;
    std::vector<int> rows_; // the row of each write
};

} // namespace ulv
