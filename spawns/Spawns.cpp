#include "spawns/Spawns.h"

#include "platform/TextFile.h"

#include <new>

Spawns* Spawns::instance()
{
    static Spawns* store = new Spawns;
    return store;
}

bool Spawns::load(const std::string& listPath, bool writeBackup, const ulv::Progress& progress)
{
    path = listPath;
    entries.clear();
    unreadableReason_.clear();
    backupProblem_.clear();
    // Taken before the reading, so that a change made while it reads shows
    // at the next save.
    seenPath_ = path;
    seen_ = ulv::fileIdentity(path);
    // The backup is named by the time the reading starts.
    std::optional<std::time_t> backup;
    if (writeBackup)
        backup = clock();
    SpawnReadNotes notes;
    const bool read = readSpawnList(path, [this] { return newSpawn(); }, backup, progress, &notes);
    backupProblem_ = std::move(notes.backupProblem);
    if (!read) {
        entries.clear(); // the start of a list the disk failed to give whole
        return false;
    }
    if (seen_.size > 0)
        unreadableReason_ = unreadableListReason();
    if (unreadableReason_.empty())
        unreadableReason_ = std::move(notes.fault);
    if (unreadableReason_.empty())
        return true;
    entries.clear(); // at best fragments of lines, read across their ends
    return false;
}

// A byte-order mark, wide text or CR-only line ends are seen in the first
// bytes and make any list unreadable, since the reader then finds at best
// fragments. A single NUL byte counts only where no entry was found at all:
// a stray one in a list of good entries only ends its line.
std::string Spawns::unreadableListReason() const
{
    constexpr std::size_t kHead = 4096;
    std::string bytes;
    if (!entries.empty())
        return ulv::readFileStart(path, kHead, bytes) ? spawnTextFault(bytes, false) : std::string();
    return ulv::readBinaryFile(path, bytes) ? spawnTextFault(bytes, true) : std::string();
}

bool Spawns::changedOnDisk() const
{
    if (path.empty())
        return false;
    const ulv::FileIdentity known = seenPath_ == path ? seen_ : ulv::FileIdentity{};
    return ulv::fileIdentity(path) != known;
}

Spawn* Spawns::newSpawn()
{
    std::unique_ptr<Spawn> spawn(new (std::nothrow) Spawn());
    if (!spawn)
        return nullptr;
    Spawn* raw = spawn.get();
    try {
        entries.emplace(static_cast<int>(entries.size()), std::move(spawn));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return raw;
}

Spawn* Spawns::find(int number)
{
    auto it = entries.find(number);
    return it == entries.end() ? nullptr : it->second.get();
}

int Spawns::save()
{
    if (!unreadableReason_.empty()) {
        lastSaveFailed_ = true;
        lastError_ = unreadableReason_;
        return 0;
    }
    const int written = writeSpawnList(path, entries, &lastSaveFailed_, &lastError_);
    if (!lastSaveFailed_) {
        seenPath_ = path;
        seen_ = ulv::fileIdentity(path);
    }
    return written;
}
