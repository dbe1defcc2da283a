#include "creatures/Creatures.h"

#include "platform/FileBytes.h"
#include "platform/Folder.h"
#include "platform/HeldFolder.h"
#include "platform/LastError.h"
#include "platform/OldCopy.h"
#include "platform/FixedText.h"
#include "platform/SafeSave.h"
#include "platform/SystemError.h"
#include "platform/Trash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <new>
#include <unordered_set>
#include <utility>

namespace ulv {

namespace {

constexpr const char* kLogPath = "Log.log";
const char* const kInvalidName = "nome de arquivo inválido";
const char* const kNotLoaded = "nenhuma criatura carregada tem esse nome";

// Log.log is a text file: every line ends with a blank and CR LF on disk.
// The lines gather in memory and replace the log whole when it closes, so a
// crash or a full disk never leaves half a log, and a link put in its place
// is replaced rather than written through.
class ScanLog {
public:
    ScanLog() : file_(::open_memstream(&text_, &size_)) {}
    ~ScanLog()
    {
        if (!file_)
            return;
        std::fclose(file_);
        SafeWriter log(kLogPath, FileKind::side);
        if (log.write(std::string_view(text_, size_)))
            log.commit();
        std::free(text_);
    }
    template <typename... Args>
    void line(const char* format, Args... args)
    {
        if (!file_)
            return;
        std::fprintf(file_, format, args...);
        std::fputs(" \r\n", file_);
    }

private:
    char* text_ = nullptr; // set by the stream, so declared before it
    std::size_t size_ = 0;
    std::FILE* file_;
};

// Reads a whole creature image: the identity of the version read, or none
// (lastError() says why) with the record left as it was when the file does
// not hold exactly one image.
std::optional<FileIdentity> readImage(int folderFd, const std::string& name, Mob& record)
{
    Mob image;
    const std::optional<FileIdentity> identity = readExactFileAt(folderFd, name, &image, kMobFileSize);
    if (identity)
        record = image;
    return identity;
}

// A file name as Log.log writes it: control bytes and DEL escaped, so that
// every file is one line of the log; other names exactly as they are.
std::string logName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte != 127) {
            out.push_back(c);
            continue;
        }
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
        }
    }
    return out;
}

// The record as its file holds it: the shown status block goes to both.
Mob fileImage(const Mob& record)
{
    Mob image = record;
    image.statusCopy = image.status;
    return image;
}

std::string_view bytesOf(const Mob& image)
{
    return std::string_view(reinterpret_cast<const char*>(&image), sizeof image);
}

// The name field as a view of the record's own bytes, without a string per
// record: save all looks at every name several times.
std::string_view nameOf(const Mob& record)
{
    return std::string_view(record.name, ::strnlen(record.name, sizeof record.name));
}

bool hasUnsafeBytes(std::string_view name)
{
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127 || c == '/' || c == '\\')
            return true;
    }
    return false;
}

} // namespace

bool Creatures::isValidName(std::string_view name)
{
    // A file named like a temporary one would be skipped by the next scan.
    return !name.empty() && name != "." && name != ".." && !isTempFileName(name) && !isOldCopyName(name) &&
           !hasUnsafeBytes(name);
}

int Creatures::scan(const std::string& folderPath, const Progress& progress)
{
    lastError_.clear();
    folder_ = folderPath;
    eraseInBatches(records_, progress);
    eraseInBatches(seen_, progress);
    eraseInBatches(saved_, progress);
    asked_.clear();
    interruptedSaves_.clear();
    names_.clear();

    // The folder is opened once here; every later read, check, write and
    // removal goes through this handle, wherever its path leads meanwhile.
    held_.close();
    working_.close();
    const int folderFd = held_.fd(folder_);
    std::vector<FolderEntry> entries;
    bool listed = folderFd >= 0 && listFolder(folderFd, entries, progress);
    ScanLog log;
    if (!listed) {
        lastError_ = folderFd < 0 ? held_.lastError() : ulv::lastError();
        log.line("err, open %s", logName(folder_).c_str());
    }
    ProgressCounter counter(progress, entries.size());
    for (const auto& entry : entries) {
        counter.step();
        if (isTempFileName(entry.name))
            continue; // left by an interrupted save, never a creature
        if (isOldCopyName(entry.name)) {
            // Never a creature; named only when it can be a copy of ours,
            // never when another user put it there.
            const std::string file = fileOfOldCopy(entry.name);
            if (isOwnOldCopy(folderFd, entry.name, file))
                interruptedSaves_.push_back(interruptedSaveText(folder_, file, entry.name));
            continue;
        }
        long long size = entry.regularFile ? readableFileSizeAt(folderFd, entry.name) : -1;
        if (size < 0) {
            log.line("err, open %s", logName(entry.name).c_str());
            continue;
        }
        if (size == static_cast<long long>(kMobFileSize))
            names_.push_back(entry.name);
        // The real size, however large: a file of 4 GiB and 756 bytes is no creature.
        log.line("sucess, size %lld %s", size, logName(entry.name).c_str());
    }
    log.line("Loads %i files", static_cast<int>(names_.size()));
    // Room for what the loads will note, so that no load of a large folder
    // has to wait while the table grows.
    seen_.reserve(names_.size());
    counter.finish();
    return static_cast<int>(names_.size());
}

bool Creatures::load(const std::string& fileName)
{
    lastError_.clear();
    std::string path = folder_ + fileName;
    auto record = std::make_unique<Mob>();
    const int fd = folderFd();
    const std::optional<FileIdentity> identity =
        fd >= 0 ? readImage(fd, fileName, *record) : std::optional<FileIdentity>();
    if (!identity) {
        lastError_ = fd >= 0 ? ulv::lastError() : held_.lastError();
        // Whatever is there now was not read: a save over it asks first.
        seen_.erase(fileName);
        ScanLog log;
        log.line("erro on open %s", logName(path).c_str());
        return false;
    }
    // The fingerprint is of the bytes as read, before the status copy: a file
    // whose two status blocks differ is rewritten by the next save all.
    const Hash128 read = hash128(bytesOf(*record));
    seen_[fileName] = {*identity, read};
    // The record as loaded is not unsaved work, whatever its status copy.
    const bool sameBlocks = std::memcmp(&record->status, &record->statusCopy, sizeof record->status) == 0;
    record->status = record->statusCopy;
    saved_[record.get()] = sameBlocks ? read : hash128(bytesOf(*record));
    std::unique_ptr<Mob>& slot = records_[fileName];
    if (slot)
        saved_.erase(slot.get());
    slot = std::move(record);
    return true;
}

Mob* Creatures::find(const std::string& name)
{
    auto it = records_.find(name);
    return it == records_.end() ? nullptr : it->second.get();
}

Mob* Creatures::create(const std::string& name)
{
    lastError_.clear();
    if (hasUnsafeBytes(name)) {
        lastError_ = kInvalidName;
        return nullptr;
    }
    std::unique_ptr<Mob> record(new (std::nothrow) Mob());
    if (!record) {
        lastError_ = reasonText(ENOMEM);
        return nullptr;
    }
    setFixed(record->name, name);
    if (!isValidName(getFixed(record->name))) {
        lastError_ = kInvalidName;
        return nullptr;
    }
    Mob* raw = record.get();
    std::unique_ptr<Mob>& slot = records_[name];
    if (slot)
        saved_.erase(slot.get());
    slot = std::move(record);
    names_.push_back(name);
    return raw;
}

bool Creatures::remove(const std::string& name, bool forGood)
{
    lastError_.clear();
    foundNoTrash_ = false;
    if (lockRefused())
        return false;
    auto it = records_.find(name);
    if (it == records_.end() || !isValidName(name)) {
        lastError_ = it == records_.end() ? kNotLoaded : kInvalidName;
        return false;
    }
    {
        FolderLock lock(workingFd());
        // A file that changed since Load goes only with the user's "Sim"
        // (see changedOnDiskToRemove); nothing changes without it.
        FileIdentity accepted;
        if (!mayReplace(name, accepted)) {
            lastError_ = reasonText(kChangedOnDisk);
            return false;
        }
        // The file goes to the desktop's trash, from where it can be
        // restored; on a file system without one it is removed (the link
        // itself, never what it leads to). A record never saved has no file
        // to move, and a file the trash cannot take stays with its record.
        const TrashResult trashed = moveToTrash(folderFd(), name);
        const std::string why = trashed.outcome == TrashOutcome::moved ? std::string() : ulv::lastError();
        struct stat st;
        if (trashed.outcome == TrashOutcome::failed
            && ::fstatat(folderFd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            lastError_ = why;
            return false;
        }
        if (trashed.outcome == TrashOutcome::noTrash) {
            // Gone for good, with no way back: only when the caller says so.
            if (!forGood) {
                foundNoTrash_ = true;
                lastError_ = why;
                return false;
            }
            ::unlinkat(folderFd(), name.c_str(), 0);
        }
        saved_.erase(it->second.get());
        records_.erase(it);
        remember(name, std::nullopt, {});
    }
    for (auto n = names_.begin(); n != names_.end(); ++n) {
        if (*n == name) {
            names_.erase(n);
            return true;
        }
    }
    return false;
}


bool Creatures::forget(const std::string& name)
{
    auto it = records_.find(name);
    if (it == records_.end())
        return false;
    saved_.erase(it->second.get());
    records_.erase(it);
    for (auto n = names_.begin(); n != names_.end(); ++n) {
        if (*n == name) {
            names_.erase(n);
            break;
        }
    }
    return true;
}

Mob* Creatures::restore(const std::string& name, const Mob& image)
{
    if (Mob* record = find(name)) {
        *record = image;
        return record;
    }
    std::unique_ptr<Mob> record(new (std::nothrow) Mob(image));
    if (!record)
        return nullptr;
    Mob* raw = record.get();
    if (const auto seen = seen_.find(name); seen != seen_.end() && seen->second.bytes)
        saved_[raw] = *seen->second.bytes;
    records_[name] = std::move(record);
    names_.push_back(name);
    return raw;
}

bool Creatures::save(Mob& record)
{
    lastError_.clear();
    if (lockRefused())
        return false;
    std::string fileName = getFixed(record.name);
    if (!isValidName(fileName)) {
        lastError_ = kInvalidName;
        return false;
    }
    const Mob image = fileImage(record);
    // The check and the write under one lock, so that another editor's save
    // of this folder comes wholly before or wholly after.
    FolderLock lock(workingFd());
    FileIdentity accepted;
    if (!mayReplace(fileName, accepted)) {
        lastError_ = reasonText(kChangedOnDisk);
        return false;
    }
    // The save checks the file it replaces against that version once more,
    // relative to the folder the scan opened.
    SafeWriter file(pathIn(fileName), FileKind::data, {heldFd(), &accepted});
    const bool written = file.write(bytesOf(image)) && file.commit();
    lastError_ = file.lastError();
    if (!written)
        return false;
    const Hash128 bytes = hash128(bytesOf(image));
    remember(fileName, bytes, file.identity());
    record.statusCopy = record.status;
    saved_[&record] = bytes;
    return true;
}

// The files that would change go out as one batch, made durable with one
// flush for them all.
bool Creatures::saveAll(const Progress& progress)
{
    lastError_.clear();
    std::vector<std::string> leftOut;
    const std::vector<Mob*> chosen = saveAllRecords(&leftOut, progress);
    // Each record counts twice: once looked at (and its file written when it
    // changed), once settled: left alone, refused, or its file put in place.
    const std::size_t count = chosen.size();
    std::size_t looked = 0;
    std::size_t settled = 0;
    std::size_t placed = 0;
    ProgressCounter counter(progress, 2 * count);
    const auto tell = [&] { counter.at(looked + settled + placed); };
    SafeBatch batch([&](std::size_t done, std::size_t) {
        placed = done;
        counter.at(looked + settled + placed);
        counter.report();
    });
    // Each record to write, in key order, with its file's name, the
    // fingerprint of its image and its place in the batch (none for a name
    // that cannot be a file name).
    struct Queued {
        Mob* record;
        std::string fileName;
        Hash128 bytes;
        std::size_t index;
    };
    constexpr std::size_t kNotQueued = static_cast<std::size_t>(-1);
    constexpr std::size_t kChanged = static_cast<std::size_t>(-2);
    constexpr std::size_t kLockRefused = static_cast<std::size_t>(-3);
    std::vector<Queued> queued;
    int unchanged = 0;
    // A page's lock given up: each file that would change fails with why.
    const std::string refused = std::exchange(lockRefused_, {});
    const auto lock = refused.empty() ? std::make_unique<FolderLock>(workingFd()) : nullptr;
    for (Mob* record : chosen) {
        ++looked;
        tell();
        std::string fileName = getFixed(record->name);
        const Mob image = fileImage(*record);
        const Hash128 bytes = hash128(bytesOf(image));
        if (!isValidName(fileName)) {
            queued.push_back({record, std::move(fileName), bytes, kNotQueued});
            ++settled;
            continue;
        }
        if (!wouldChange(fileName, bytes)) {
            record->statusCopy = record->status; // as a save would leave it
            saved_[record] = bytes;
            ++unchanged;
            ++settled;
            continue;
        }
        if (!refused.empty()) {
            queued.push_back({record, std::move(fileName), bytes, kLockRefused});
            ++settled;
            continue;
        }
        FileIdentity accepted;
        if (!mayReplace(fileName, accepted)) {
            queued.push_back({record, std::move(fileName), bytes, kChanged});
            ++settled;
            continue;
        }
        queued.push_back({record, std::move(fileName), bytes, batch.size()});
        batch.add(pathIn(queued.back().fileName), bytesOf(image), {heldFd(), &accepted});
    }
    batch.commit();
    int failed = 0;
    int written = 0;
    for (const auto& [record, fileName, bytes, index] : queued) {
        tell(); // all counted by now, but noting what each file now is takes a while
        if (index < batch.size() && batch.saved(index)) {
            remember(fileName, bytes, batch.identity(index));
            record->statusCopy = record->status;
            saved_[record] = bytes;
            ++written;
            continue;
        }
        if (lastError_.empty())
            lastError_ = index == kNotQueued    ? kInvalidName
                         : index == kChanged     ? reasonText(kChangedOnDisk)
                         : index == kLockRefused ? refused
                                                 : batch.lastErrorOf(index);
        ++failed;
    }
    counter.finish();
    writtenBySaveAll_ = written;
    unchangedBySaveAll_ = unchanged;
    failedBySaveAll_ = failed + static_cast<int>(leftOut.size());
    return true;
}

bool Creatures::isUnsaved(const Mob& record) const
{
    auto it = saved_.find(&record);
    if (it == saved_.end())
        return true;
    const Mob image = fileImage(record);
    return hash128(bytesOf(image)) != it->second;
}

std::vector<std::string> Creatures::unsavedKeys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, record] : records_)
        if (isUnsaved(*record))
            keys.push_back(key);
    return keys;
}

std::vector<Mob*> Creatures::saveAllRecords(std::vector<std::string>* leftOut, const Progress& progress) const
{
    // Nearly every record is named like its key and writes its own file. The
    // few others go to a file that belongs to the record under that key when
    // its name still says so, else to the first of them in key order.
    std::unordered_set<std::string_view> claimed; // by a record named unlike its key
    std::vector<Mob*> chosen;
    chosen.reserve(records_.size());
    ProgressCounter counter(progress, 0);
    for (const auto& [key, record] : records_) {
        counter.step();
        const std::string_view file = nameOf(*record);
        // A name that cannot be a file's is refused by the save, never grouped.
        if (file != key && isValidName(file)) {
            auto owner = records_.find(std::string(file));
            const bool owned = owner != records_.end() && nameOf(*owner->second) == file;
            if (owned || !claimed.insert(file).second) {
                if (leftOut)
                    leftOut->push_back(key);
                continue;
            }
        }
        chosen.push_back(record.get());
    }
    return chosen;
}

std::vector<std::string> Creatures::leftOutOfSaveAll() const
{
    std::vector<std::string> leftOut;
    saveAllRecords(&leftOut);
    return leftOut;
}

std::unique_ptr<FolderLock> Creatures::lockFolder(const LockWait& wait) const
{
    auto lock = std::make_unique<FolderLock>(workingFd(), wait);
    lockRefused_ = lock->lastError();
    return lock;
}

bool Creatures::lockRefused()
{
    if (lockRefused_.empty())
        return false;
    lastError_ = std::exchange(lockRefused_, {});
    return true;
}

int Creatures::workingFd() const
{
    return working_.fd(workingFolderOf(folder_));
}

int Creatures::folderFd() const
{
    return held_.fd(folder_);
}

int Creatures::heldFd() const
{
    const int fd = folderFd();
    return fd >= 0 ? fd : kCurrentFolder;
}

std::string Creatures::pathIn(const std::string& fileName) const
{
    return folderFd() >= 0 ? fileName : folder_ + fileName;
}

FileIdentity Creatures::identityOf(const std::string& fileName) const
{
    const int fd = folderFd();
    return fd >= 0 ? fileIdentityAt(fd, fileName) : fileIdentityAt(AT_FDCWD, folder_ + fileName);
}

bool Creatures::sameVersion(const std::string& fileName, const FileIdentity& now) const
{
    auto it = seen_.find(fileName);
    if (it == seen_.end())
        return !now.exists;
    const Seen& seen = it->second;
    if (now == seen.identity)
        return true;
    if (!seen.bytes || !differsInChangeTimeOnly(now, seen.identity))
        return false;
    // Only the change time moved: the bytes tell a chmod from a rewrite
    // whose modification time was put back.
    Mob image;
    const std::optional<FileIdentity> read = readImage(folderFd(), fileName, image);
    return read && *read == now && hash128(bytesOf(image)) == *seen.bytes;
}

bool Creatures::changedSince(const std::string& fileName) const
{
    // Without the lock there is no save to ask about.
    if (!lockRefused_.empty())
        return false;
    const FileIdentity now = identityOf(fileName);
    if (sameVersion(fileName, now))
        return false;
    // What the caller is told of is what its user says "Sim" to.
    asked_[fileName] = now;
    return true;
}

bool Creatures::mayReplace(const std::string& fileName, FileIdentity& now) const
{
    now = identityOf(fileName);
    if (sameVersion(fileName, now))
        return true;
    auto asked = asked_.find(fileName);
    return asked != asked_.end() && asked->second == now;
}

// The fingerprint first: a changed record needs no look at the disk.
bool Creatures::wouldChange(const std::string& fileName, const Hash128& image) const
{
    auto it = seen_.find(fileName);
    if (it == seen_.end() || !it->second.bytes || *it->second.bytes != image)
        return true;
    const FileIdentity now = identityOf(fileName);
    return !now.exists || now != it->second.identity;
}

void Creatures::remember(const std::string& fileName, std::optional<Hash128> bytes,
                         const FileIdentity& identity)
{
    seen_[fileName] = {identity, bytes};
    asked_.erase(fileName);
}

std::vector<std::string> Creatures::changedOnDiskToRemove(const std::string& key) const
{
    if (records_.count(key) && isValidName(key) && changedSince(key))
        return {folder_ + key};
    return {};
}

std::vector<std::string> Creatures::changedOnDisk(const Mob& record) const
{
    const std::string file = getFixed(record.name);
    if (isValidName(file) && changedSince(file))
        return {folder_ + file};
    return {};
}

std::vector<std::string> Creatures::changedOnDisk(const Progress& progress) const
{
    std::vector<std::string> changed;
    const std::vector<Mob*> chosen = saveAllRecords(nullptr, progress);
    ProgressCounter counter(progress, chosen.size());
    for (Mob* record : chosen) {
        counter.step();
        const std::string file = getFixed(record->name);
        if (isValidName(file) && changedSince(file))
            changed.push_back(folder_ + file);
    }
    counter.finish();
    return changed;
}

} // namespace ulv
