#include "spawns/Spawns.h"

#include "platform/Hash128.h"
#include "platform/HeldFolder.h"
#include "platform/LastError.h"
#include "platform/OldCopy.h"
#include "platform/SystemError.h"
#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    seenPath_ = path_;
    seen_ = fileIdentityAt(AT_FDCWD, path_);
    seenBytes_.reset();
    asked_.reset();
    // The backup is named by the time the reading starts.
    std::optional<std::time_t> backup;
    if (writeBackup)
        backup = clock_();
    interruptedSave_ = interruptedSaveOf(path_);
    headerLines_.clear();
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
        seenBytes_ = notes.fingerprint;
    if (!read) {
        lastError_ = ulv::lastError();
        entries_.clear(); // the start of a list the disk failed to give whole
        headerLines_.clear();
        return false;
    }
    if (seen_.size > 0)
        unreadableReason_ = unreadableListReason();
    if (unreadableReason_.empty())
        unreadableReason_ = std::move(notes.fault);
    if (unreadableReason_.empty())
        return true;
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

bool Spawns::sameVersion(const FileIdentity& now) const
{
    const FileIdentity known = seenPath_ == path_ ? seen_ : FileIdentity{};
    if (now == known)
        return true;
    if (seenPath_ != path_ || !seenBytes_ || !differsInChangeTimeOnly(now, known))
        return false;
    // Only the change time moved: the bytes tell a chmod from a rewrite
    // whose modification time was put back.
    std::string bytes;
    StreamHash hash;
    if (!readBinaryFile(path_, bytes) || fileIdentityAt(AT_FDCWD, path_) != now)
        return false;
    hash.add(bytes);
    return hash.value() == *seenBytes_;
}

std::unique_ptr<FolderLock> Spawns::lockFolder(const LockWait& wait) const
{
    int folderFd = -1;
    if (openFollowingOwnLinks(AT_FDCWD, workingFolderOf(path_), O_PATH | O_DIRECTORY, folderFd) != 0)
        folderFd = -1;
    auto lock = std::make_unique<FolderLock>(folderFd, wait);
    if (folderFd >= 0)
        ::close(folderFd);
    lockRefused_ = lock->lastError();
    return lock;
}

std::string Spawns::interruptedSaveOf(const std::string& listPath)
{
    int folderFd = -1;
    std::string name;
    if (resolveFollowingOwnLinks(AT_FDCWD, listPath, folderFd, name) != 0)
        return {};
    const std::string copy = findOldCopy(folderFd, name);
    ::close(folderFd);
    if (copy.empty())
        return {};
    const auto slash = listPath.find_last_of('/');
    return interruptedSaveText(slash == std::string::npos ? std::string() : listPath.substr(0, slash + 1), name,
                               copy);
}

bool Spawns::changedOnDisk() const
{
    // Without the lock there is no save to ask about.
    if (path_.empty() || !lockRefused_.empty())
        return false;
    const FileIdentity now = fileIdentityAt(AT_FDCWD, path_);
    if (sameVersion(now))
        return false;
    // What the caller is told of is what its user says "Sim" to.
    asked_ = now;
    askedPath_ = path_;
    return true;
}

// A list this store never read or wrote at this path has no version to
// keep: the caller's check is all there is.
bool Spawns::mayReplace(FileIdentity& now) const
{
    now = fileIdentityAt(AT_FDCWD, path_);
    if (seenPath_ != path_)
        return true;
    return sameVersion(now) || (asked_ && askedPath_ == path_ && *asked_ == now);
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

int Spawns::save()
{
    lastError_.clear();
    if (!unreadableReason_.empty()) {
        lastError_ = unreadableReason_;
        return 0;
    }
    if (!lockRefused_.empty()) {
        lastError_ = std::exchange(lockRefused_, {});
        return 0;
    }
    // The check and the write under the lock of the list's working folder,
    // so that another editor's save comes wholly before or wholly after.
    const auto lock = lockFolder();
    FileIdentity accepted;
    if (!mayReplace(accepted)) {
        lastError_ = reasonText(kChangedOnDisk);
        return 0;
    }
    // The save checks the list it replaces against that version once more.
    const SaveOptions options{kCurrentFolder, seenPath_ == path_ ? &accepted : nullptr, nullptr};
    const WrittenSpawnList written = writeSpawnList(path_, entries_, options);
    lastError_ = ulv::lastError();
    if (lastError_.empty()) {
        seenPath_ = path_;
        seen_ = written.identity;
        seenBytes_ = written.fingerprint;
        asked_.reset();
    }
    return written.entries;
}

} // namespace ulv
