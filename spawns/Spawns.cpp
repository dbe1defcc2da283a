#include "spawns/Spawns.h"

#include "platform/Hash128.h"
#include "platform/OwnLinks.h"
#include "platform/LastError.h"
#include "platform/ListSize.h"
#include "platform/OldCopy.h"
#include "platform/SafeSave.h"
#include "platform/SystemError.h"
#include "platform/TextFile.h"
#include "platform/UniqueFd.h"

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <new>
#include <utility>

namespace ulv {

bool Spawns::load(const std::string& listPath, bool writeBackup, const Progress& progress)
{
    lastError_.clear();
    path_ = listPath;
    entries_.clear();
    unreadableReason_.clear();
    backupProblem_.clear();
    interruptedSave_.clear();
    // Taken before the reading, so that a change made while it reads shows
    // at the next save.
    record_.clear();
    working_.close();
    FileVersion seen{fileIdentityAt(kCurrentFolder, path_), {}};
    // The backup is named by the time the reading starts.
    std::optional<std::time_t> backup;
    if (writeBackup)
        backup = clock_();
    interruptedSave_ = interruptedSaveOf(path_);
    headerLines_.clear();
    lineNotes_.clear();
    SpawnReadNotes notes;
    const bool read = readSpawnList(
        path_,
        [this](int line) {
            headerLines_.push_back(line);
            return newSpawn();
        },
        backup, progress, &notes);
    backupProblem_ = std::move(notes.backupProblem);
    if (read)
        seen.bytes = notes.fingerprint;
    record_.remember(path_, seen);
    if (!read) {
        lastError_ = ulv::lastSystemError();
        entries_.clear(); // the start of a list the disk failed to give whole
        headerLines_.clear();
        return false;
    }
    if (seen.identity.size > 0 && !notes.tooLarge)
        unreadableReason_ = unreadableListReason();
    if (unreadableReason_.empty())
        unreadableReason_ = std::move(notes.fault);
    if (unreadableReason_.empty()) {
        lineNotes_ = std::move(notes.lines);
        return true;
    }
    lastError_ = unreadableReason_;
    entries_.clear(); // at best fragments of lines, read across their ends
    headerLines_.clear();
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
    if (!entries_.empty())
        return readFileStart(path_, kHead, bytes) ? spawnTextFault(bytes, false) : std::string();
    return readBinaryFile(path_, bytes) ? spawnTextFault(bytes, true) : std::string();
}

FileVersion Spawns::readAgain(const std::string& listPath) const
{
    std::string bytes;
    if (fileIdentityAt(kCurrentFolder, listPath).size > kListSizeLimit || !readBinaryFile(listPath, bytes))
        return {};
    StreamHash hash;
    hash.add(bytes);
    return {fileIdentityAt(kCurrentFolder, listPath), hash.value()};
}

std::unique_ptr<FolderLock> Spawns::lockFolder(const LockWait& wait) const
{
    return working_.lock(path_, wait);
}

std::string Spawns::interruptedSaveOf(const std::string& listPath)
{
    UniqueFd folderFd;
    std::string name;
    if (resolveFollowingOwnLinks(kCurrentFolder, listPath, folderFd, name) != 0)
        return {};
    const std::string copy = findOldCopy(folderFd.get(), name);
    if (copy.empty())
        return {};
    // The list's folder as its path writes it, with its slash ("./").
    const std::string folder = std::filesystem::path(listPath).remove_filename().string();
    return interruptedSaveText(folder, name, copy);
}

bool Spawns::changedOnDisk() const
{
    // Without the lock there is no save to ask about.
    if (path_.empty() || !working_.refusal().empty())
        return false;
    return record_.changedSince(path_, fileIdentityAt(kCurrentFolder, path_),
                                [this](const std::string& listPath) { return readAgain(listPath); });
}

bool Spawns::differsFromLoad() const
{
    if (path_.empty() || !record_.seen(path_))
        return false;
    return !record_.sameVersion(path_, fileIdentityAt(kCurrentFolder, path_),
                                [this](const std::string& listPath) { return readAgain(listPath); });
}

// A list this store never read or wrote at this path has no version to
// keep: the caller's check is all there is.
bool Spawns::mayReplace(FileIdentity& now) const
{
    now = fileIdentityAt(kCurrentFolder, path_);
    if (!record_.seen(path_))
        return true;
    return record_.mayReplace(path_, now, [this](const std::string& listPath) { return readAgain(listPath); });
}

Spawn* Spawns::newSpawn()
{
    lastError_.clear();
    std::unique_ptr<Spawn> spawn(new (std::nothrow) Spawn());
    Spawn* raw = spawn.get();
    try {
        if (spawn)
            entries_.emplace(static_cast<int>(entries_.size()), std::move(spawn));
    } catch (const std::bad_alloc&) {
        raw = nullptr;
    }
    if (!raw)
        lastError_ = reasonText(ENOMEM);
    return raw;
}

bool Spawns::dropLast()
{
    if (entries_.empty())
        return false;
    entries_.erase(std::prev(entries_.end()));
    return true;
}

Spawn* Spawns::find(int number)
{
    auto it = entries_.find(number);
    return it == entries_.end() ? nullptr : it->second.get();
}

int Spawns::findNext(int after, const std::function<bool(const Spawn&)>& wanted) const
{
    for (auto it = entries_.upper_bound(after); it != entries_.end(); ++it)
        if (wanted(*it->second))
            return it->first;
    for (auto it = entries_.begin(); it != entries_.end() && it->first <= after; ++it)
        if (wanted(*it->second))
            return it->first;
    return -1;
}

Counted Spawns::save()
{
    lastError_.clear();
    if (!unreadableReason_.empty()) {
        lastError_ = unreadableReason_;
        return {false, 0};
    }
    if (!working_.refusal().empty()) {
        lastError_ = working_.takeRefusal();
        return {false, 0};
    }
    // The check and the write under the lock of the list's working folder,
    // so that another editor's save comes wholly before or wholly after.
    const auto lock = lockFolder();
    FileIdentity accepted;
    if (!mayReplace(accepted)) {
        lastError_ = reasonText(kChangedOnDisk);
        return {false, 0};
    }
    // The save checks the list it replaces against that version once more.
    const SaveOptions options{kCurrentFolder, record_.seen(path_) ? &accepted : nullptr, nullptr};
    const WrittenSpawnList written = writeSpawnList(path_, entries_, options);
    lastError_ = ulv::lastSystemError();
    // A list in place whose flush failed is saved all the same; lastError()
    // says that the disk did not confirm it.
    const bool saved = written.identity.exists;
    if (saved) {
        // One path only: a save elsewhere leaves none of the old one's version.
        record_.clear();
        record_.remember(path_, {written.identity, written.fingerprint});
        lineNotes_.clear();
        for (int number : written.numbers)
            storeWrittenDefaults(*entries_.at(number));
    }
    return {saved, written.entries};
}

} // namespace ulv
