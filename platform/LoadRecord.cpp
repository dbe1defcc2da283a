/*
 * Decides whether a file is still the version last recorded, by identity first and by its bytes
 * only when the change time alone differs. A change found by changedSince is noted, and mayReplace
 * then accepts exactly that version until the file is remembered anew or the record cleared.
 */
#include "platform/LoadRecord.h"

namespace ulv {

void LoadRecord::clear(const Progress& progress)
{
    eraseInBatches(seen_, progress);
    asked_.clear();
}

void LoadRecord::remember(const std::string& name, const FileVersion& version)
{
    seen_[name] = version;
    asked_.erase(name);
}

const FileVersion* LoadRecord::seen(const std::string& name) const
{
    auto it = seen_.find(name);
    return it == seen_.end() ? nullptr : &it->second;
}

bool LoadRecord::sameVersion(const std::string& name, const FileIdentity& now, const ReadAgain& readAgain) const
{
    const FileVersion* seen = this->seen(name);
    if (!seen)
        return !now.exists;
    if (now == seen->identity)
        return true;
    if (!seen->bytes || !differsInChangeTimeOnly(now, seen->identity))
        return false;
    const FileVersion read = readAgain(name);
    // The reread must also carry the identity `now`, so a file changed again in between does not
    // pass.
    return read.bytes && read.identity == now && *read.bytes == *seen->bytes;
}

bool LoadRecord::changedSince(const std::string& name, const FileIdentity& now, const ReadAgain& readAgain) const
{
    if (sameVersion(name, now, readAgain))
        return false;
    asked_[name] = now;
    return true;
}

bool LoadRecord::mayReplace(const std::string& name, const FileIdentity& now, const ReadAgain& readAgain) const
{
    if (sameVersion(name, now, readAgain))
        return true;
    auto asked = asked_.find(name);
    // A file changed once more after the caller was told has another identity and is refused.
    return asked != asked_.end() && asked->second == now;
}

} // namespace ulv
