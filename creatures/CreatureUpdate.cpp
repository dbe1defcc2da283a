/*
 * Gathers the file changes of many rows into one batch. The lock comes first; each row's file is
 * then taken or passed over, compared with the row's version through since, and queued by add.
 * sharedFiles and drop work on the queue before write sends it. writes_ and rows_ run in parallel,
 * index for index, so they must grow and shrink together.
 */
#include "creatures/CreatureUpdate.h"

#include "creatures/Creatures.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <map>

namespace ulv {

bool CreatureUpdate::lock(const LockWait& wait)
{
    // The lock object is kept even when the wait was given up, because lockError() reads its
    // reason from it.
    lock_ = folder_.lock(wait);
    return !lock_->gaveUp();
}

bool CreatureUpdate::mayPassOver(const std::string& file) const
{
    return Creatures::isValidName(file) && file.size() <= folder_.nameMax() && !taken_.count(file);
}

int CreatureUpdate::rowOf(const std::string& file) const
{
    const auto it = taken_.find(file);
    // Zero stands for a file no row has, so callers need row numbers other than 0.
    return it == taken_.end() ? 0 : it->second;
}

CreatureUpdate::Refusal CreatureUpdate::take(const std::string& file, int row, CreatureWrite& write, int& error)
{
    error = 0;
    if (!Creatures::isValidName(file))
        return Refusal::invalidName;
    // What only the write would find otherwise, after other files were written.
    if (file.size() > folder_.nameMax()) {
        error = ENAMETOOLONG;
        return Refusal::tooLong;
    }
    // The name is noted before the file is read: a file then refused as unreadable or of the wrong
    // size still makes a later row with its name a repeat.
    if (!taken_.emplace(file, row).second)
        return Refusal::repeated;
    write.file = file;
    write.version = {};
    if (const int e = folder_.read(file, write.before, &write.version); e == ENOENT) {
        // read sizes the buffer before it tries the file, and an empty `before` is what marks a
        // new file from here on. An existing file of zero bytes cannot pass for one, as its size
        // is refused below.
        write.before.clear();
        write.version = {};
    } else if (e) {
        error = e;
        return Refusal::unreadable;
    } else if (write.version.size != static_cast<std::int64_t>(kMobFileSize)) {
        return Refusal::wrongSize;
    }
    write.after = write.before.empty() ? std::string(kMobFileSize, '\0') : write.before;
    return Refusal::none;
}

bool CreatureUpdate::takeUnderRefusedName(const std::string& file, int row, CreatureWrite& write)
{
    if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos ||
        file.size() > folder_.nameMax() || taken_.count(file))
        return false;
    write.file = file;
    write.version = {};
    if (folder_.read(file, write.before, &write.version) != 0 || write.before.size() != kMobFileSize)
        return false;
    // Unlike in take, the name is noted only after a successful read, so a false result leaves no
    // trace in taken_.
    taken_.emplace(file, row);
    write.after = write.before;
    return true;
}

CreatureUpdate::Since CreatureUpdate::since(const CreatureWrite& write, const std::optional<Hash128>& version)
{
    // Only a row that writes its file can lose another's change.
    if (write.after == write.before)
        return Since::same;
    if (write.before.empty())
        return version ? Since::removed : Since::same;
    if (!version)
        return Since::exists;
    return *version == fileVersion(write.before) ? Since::same : Since::changed;
}

void CreatureUpdate::add(const CreatureWrite& write, int row)
{
    // A new file is queued even if its row left it all zero, since 756 zero bytes differ from an
    // empty `before`.
    if (write.after == write.before)
        return;
    writes_.push_back(write);
    rows_.push_back(row);
}

std::vector<std::pair<std::size_t, std::size_t>> CreatureUpdate::sharedFiles() const
{
    // The identities were taken from each file as opened, its links followed.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> first;
    std::vector<std::pair<std::size_t, std::size_t>> shared;
    for (std::size_t i = 0; i < writes_.size(); ++i) {
        const FileIdentity& id = writes_[i].version;
        if (!id.exists)
            continue;
        // emplace keeps the first index, so writes 0, 2 and 5 reaching one file give the pairs (0,
        // 2) and (0, 5).
        const auto [at, fresh] = first.emplace(std::pair(id.device, id.inode), i);
        if (!fresh)
            shared.emplace_back(at->second, i);
    }
    return shared;
}

void CreatureUpdate::drop(const std::set<int>& rows)
{
    // Kept writes slide down in order, which makes indices obtained earlier from sharedFiles()
    // stale. The dropped rows' files remain in taken_.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < writes_.size(); ++i) {
        if (rows.count(rows_[i]))
            continue;
        if (kept != i) {
            writes_[kept] = std::move(writes_[i]);
            rows_[kept] = rows_[i];
        }
        ++kept;
    }
    writes_.resize(kept);
    rows_.resize(kept);
}

} // namespace ulv
