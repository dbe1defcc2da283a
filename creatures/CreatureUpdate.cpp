#include "creatures/CreatureUpdate.h"

#include "creatures/Creatures.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <set>
#include <utility>

namespace ulv {

bool CreatureUpdate::lock(const LockWait& wait)
{
    lock_ = folder_.lock(wait);
    return !lock_->gaveUp();
}

bool CreatureUpdate::mayPassOver(const std::string& file) const
{
    return Creatures::isValidName(file) && file.size() <= folder_.nameMax() && !taken_.count(file);
}

CreatureUpdate::Refusal CreatureUpdate::take(const std::string& file, CreatureWrite& write, int& error)
{
    error = 0;
    if (!Creatures::isValidName(file))
        return Refusal::invalidName;
    // What only the write would find otherwise, after other files were written.
    if (file.size() > folder_.nameMax()) {
        error = ENAMETOOLONG;
        return Refusal::tooLong;
    }
    if (!taken_.insert(file).second)
        return Refusal::repeated;
    write.file = file;
    write.version = {};
    if (const int e = folder_.read(file, write.before, &write.version); e == ENOENT) {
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

void CreatureUpdate::madeFrom(const CreatureWrite& write, const std::optional<Hash128>& version, std::string label)
{
    if (!write.before.empty() && version)
        versionsOfRows_.push_back(*version);
    // Only a row that writes its file can lose another's change.
    if (write.after == write.before)
        return;
    if (write.before.empty() && version)
        gone_.emplace_back(std::move(label), *version);
    else if (!write.before.empty() && version != fileVersion(write.before))
        changed_.push_back(std::move(label));
}

void CreatureUpdate::add(const CreatureWrite& write)
{
    if (write.after != write.before)
        writes_.push_back(write);
}

std::vector<std::string> CreatureUpdate::changedSinceMade() const
{
    std::vector<std::string> changed = changed_;
    if (gone_.empty())
        return changed;
    // A row for a file that is not there is a new file when it has no
    // version, or another row's (a row copied to make a new creature);
    // with a version of its own, its file was removed since the table.
    const auto key = [](const Hash128& h) { return std::pair(h.high, h.low); };
    std::set<std::pair<std::uint64_t, std::uint64_t>> versions;
    for (const Hash128& version : versionsOfRows_)
        versions.insert(key(version));
    std::string image;
    for (const auto& file : taken_)
        if (folder_.readCreature(file, image))
            versions.insert(key(fileVersion(image)));
    for (const auto& [label, version] : gone_)
        if (!versions.count(key(version)))
            changed.push_back(label);
    return changed;
}

} // namespace ulv
