#pragma once
// What a store last read or wrote at each of its files, and which changed
// version its caller was told of: what a save checks before it goes over a
// file. A store of one file (the spawn list) keeps one entry; the creature
// store keeps one per file name.

#include "platform/FileIdentity.h"
#include "platform/Hash128.h"
#include "platform/Progress.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace ulv {

// One version of a file: its identity, and a fingerprint of its bytes (none
// when they were not read whole, or the store removed the file). A
// fingerprint rather than a copy keeps a folder of hundreds of thousands of
// creatures small.
struct FileVersion {
    FileIdentity identity;
    std::optional<Hash128> bytes;
};

class LoadRecord {
public:
    // Reads the file `name` again: the identity of what was read and its
    // fingerprint (none when it could not be read). Asked only when a file
    // differs from what was seen in its change time alone.
    using ReadAgain = std::function<FileVersion(const std::string& name)>;

    // Forgets every file, and what the caller was told of; `progress`
    // follows the forgetting of a large folder (see eraseInBatches).
    void clear(const Progress& progress = {});
    // Room for `count` files, so that a large folder's loads need not wait
    // while the table grows.
    void reserve(std::size_t count) { seen_.reserve(count); }
    // Whatever is at `name` now was not read: a save over it asks first.
    void forget(const std::string& name) { seen_.erase(name); }
    // Notes what the store itself read or left at `name`; what the caller
    // was told of there no longer counts.
    void remember(const std::string& name, const FileVersion& version);

    // What the store last read or wrote at `name`; null for a file it never
    // saw.
    const FileVersion* seen(const std::string& name) const;
    // Whether `now` is the version of `name` last read or written (for a
    // file never seen, whether there is none). Only the change time moved:
    // the bytes, read again, tell a chmod from a rewrite whose modification
    // time was put back.
    bool sameVersion(const std::string& name, const FileIdentity& now, const ReadAgain& readAgain) const;
    // Whether `name` changed since it was last read or written; notes `now`
    // as the version the caller is told of, the one its user says "Sim" to.
    bool changedSince(const std::string& name, const FileIdentity& now, const ReadAgain& readAgain) const;
    // Whether a save or removal may go over `name` as it is now (`now`): the
    // version last read or written, or the one the caller was told of.
    bool mayReplace(const std::string& name, const FileIdentity& now, const ReadAgain& readAgain) const;

private:
    std::unordered_map<std::string, FileVersion> seen_;
    mutable std::unordered_map<std::string, FileIdentity> asked_;
};

} // namespace ulv
