/*
 * Holds a snapshot of another folder's creatures and answers how each record of the store stands
 * against it. read() fills others_; mark(), columns() and counts() then look keys up there and,
 * where both sides have one, go through entry(). That method caches the differing columns in
 * entries_ beside a hash of the store's bytes, so an unchanged record is not compared again. The
 * const queries write this unguarded cache, so calls on one object must not overlap between
 * threads.
 */
#include "ui/TableCompare.h"

#include "compare/FolderCompare.h"
#include "creatures/Creatures.h"

#include <cstring>
#include <string_view>

namespace ulv {
namespace {

std::string_view bytesOf(const Mob& record)
{
    return std::string_view(reinterpret_cast<const char*>(&record), sizeof record);
}

// columns() returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<int> kNoColumns;

} // namespace

bool TableCompare::read(const std::string& folder, std::string& error)
{
    std::map<std::string, std::string> images;
    bool present = false;
    if (!readCreatureImages(folder, images, present, error))
        return false;
    if (!present) {
        error = folder + " não é uma pasta de servidor: não há npc/ nela";
        return false;
    }
    folder_ = folder;
    others_.clear();
    // The stored hashes cover the store's side alone, so differences worked out against the
    // previous folder would still look current if they stayed.
    entries_.clear();
    for (const auto& [name, image] : images) {
        Mob record;
        std::memcpy(&record, image.data(), sizeof record);
        // As Load reads a file: the status copy is the status shown.
        record.status = record.statusCopy;
        others_.emplace_hint(others_.end(), name, record);
    }
    return true;
}

void TableCompare::compareAll(const Creatures& store)
{
    entries_.clear();
    for (const auto& [key, record] : store.records())
        if (const Mob* there = other(key))
            entry(key, *record, *there);
}

const TableCompare::Entry& TableCompare::entry(const std::string& key, const Mob& here, const Mob& other) const
{
    const Hash128 now = hash128(bytesOf(here));
    auto found = entries_.find(key);
    if (found != entries_.end() && found->second.here == now)
        return found->second;
    Entry& e = entries_[key];
    e.here = now;
    e.columns.clear();
    for (const FieldChange& change : compareCreatureImages(bytesOf(here), bytesOf(other)))
        e.columns.push_back(change.column);
    return e;
}

CompareMark TableCompare::mark(const std::string& key, const Mob* here) const
{
    const Mob* there = other(key);
    if (!here)
        return there ? CompareMark::onlyThere : CompareMark::same;
    if (!there)
        return CompareMark::onlyHere;
    return entry(key, *here, *there).columns.empty() ? CompareMark::same : CompareMark::differs;
}

// The reference points into the cache: it holds until the same record is worked out again, or
// read() or compareAll() clears the entries.
const std::vector<int>& TableCompare::columns(const std::string& key, const Mob* here) const
{
    const Mob* there = other(key);
    return here && there ? entry(key, *here, *there).columns : kNoColumns;
}

const Mob* TableCompare::other(const std::string& key) const
{
    const auto found = others_.find(key);
    return found == others_.end() ? nullptr : &found->second;
}

TableCompare::Counts TableCompare::counts(const Creatures& store) const
{
    Counts counts;
    const auto& records = store.records();
    for (const auto& [key, record] : records) {
        switch (mark(key, record.get())) {
        case CompareMark::differs: ++counts.differing; break;
        case CompareMark::onlyHere: ++counts.onlyHere; break;
        default: break;
        }
    }
    // Keys the store lacks do not come up in the loop above, so they are counted from the other
    // side.
    for (const auto& [key, record] : others_)
        if (!records.count(key))
            ++counts.onlyThere;
    return counts;
}

} // namespace ulv
