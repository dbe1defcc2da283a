#pragma once
// Many creature files changed at once, as `ulv creatures apply` writes back a
// table: each row's file is checked and read once, under the working
// folder's lock from before the first read until the last write, so that
// the versions checked are the ones replaced; a row made from a version of
// its file that is no longer there is found before anything is written, and
// the files go out all or none (CreatureFolder::writeAllOrNone).

#include "creatures/CreatureFolder.h"
#include "platform/Hash128.h"
#include "platform/HeldFolder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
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
        repeated,    // an earlier row has it
        unreadable,  // `error` says why
        wrongSize,   // not a creature's size (`write.version.size`)
    };
    // Checks a row's file name and reads its file once: `write` receives its
    // name, its bytes before (none for a file not there, a new one) and
    // after (the same, or all zero for a new file), and its version.
    Refusal take(const std::string& file, CreatureWrite& write, int& error);
    // Whether a row's file may be passed over as unchanged without take:
    // its name is one take would accept, and no earlier row has it.
    bool mayPassOver(const std::string& file) const;
    // Marks the file of a row passed over as taken.
    void passOver(const std::string& file) { taken_.insert(file); }

    // The version of its file a row was made from (none when its cell is
    // empty), for a row whose write was taken. `label` is what
    // changedSinceMade gives back for it.
    void madeFrom(const CreatureWrite& write, const std::optional<Hash128>& version, std::string label);
    // Adds a row's write to the batch when it changes its file.
    void add(const CreatureWrite& write);

    // The labels of the rows that would write over a change made since the
    // table: a file changed since, then the files removed since (a row
    // without a file whose version is no other row's file's).
    std::vector<std::string> changedSinceMade() const;
    // The writes of the batch, in row order.
    const std::vector<CreatureWrite>& writes() const { return writes_; }
    AllOrNoneResult write() const { return folder_.writeAllOrNone(writes_); }

private:
    const CreatureFolder& folder_;
    std::unique_ptr<FolderLock> lock_;
    std::unordered_set<std::string> taken_;
    std::vector<CreatureWrite> writes_;
    std::vector<std::string> changed_;
    // The rows of files not there, made from a version: label, version.
    std::vector<std::pair<std::string, Hash128>> gone_;
    // The versions of the rows whose files are there: a row copied from
    // another to make a new creature carries that one's version.
    std::vector<Hash128> versionsOfRows_;
};

} // namespace ulv
