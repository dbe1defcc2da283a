#include "creatures/Creatures.h"

#include "platform/CodePage.h"
#include "platform/FileBytes.h"
#include "platform/FixedText.h"
#include "platform/Folder.h"
#include "platform/FolderFiles.h"
#include "platform/Hex.h"
#include "platform/LastError.h"
#include "platform/OldCopy.h"
#include "platform/SafeSave.h"
#include "platform/SystemError.h"
#include "platform/Trash.h"
#include "platform/WholeLog.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>
#include <utility>

namespace ulv {

namespace {

constexpr const char* kLogPath = "Log.log";
const char* const kInvalidName = "nome de arquivo inválido";
const char* const kNotLoaded = "nenhuma criatura carregada tem esse nome";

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
        default: out += "\\x"; appendHexByte(out, byte);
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
        if (isControlByte(byte) || c == '/' || c == '\\')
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
    record_.clear(progress);
    eraseInBatches(saved_, progress);
    unsaved_.clear();
    toCheck_.clear();
    interruptedSaves_.clear();
    names_.clear();

    // The folder is opened once here; every later read, check, write and
    // removal goes through this handle, wherever its path leads meanwhile.
    files_.close();
    files_.open(folder_);
    CreatureListing listing;
    const bool listed = files_.fd() >= 0 && files_.list(listing, progress);
    WholeLog log(kLogPath);
    if (!listed) {
        lastError_ = files_.fd() < 0 ? files_.lastError() : lastSystemError();
        log.line("err, open " + logName(folder_));
    }
    ProgressCounter counter(progress, listing.listed);
    // Never creatures; named only when they can be copies of ours, never
    // when another user put them there.
    for (const std::string& copy : listing.oldCopies) {
        counter.step();
        const std::string file = fileOfOldCopy(copy);
        if (isOwnOldCopy(files_.fd(), copy, file))
            interruptedSaves_.push_back(interruptedSaveText(folder_, file, copy));
    }
    for (const auto& entry : listing.entries) {
        counter.step();
        long long size = entry.regularFile ? readableFileSizeAt(files_.fd(), entry.name) : -1;
        if (size < 0) {
            log.line("err, open " + logName(entry.name));
            continue;
        }
        if (size == static_cast<long long>(kMobFileSize))
            names_.push_back(entry.name);
        // The real size, however large: a file of 4 GiB and 756 bytes is no creature.
        log.line("sucess, size " + std::to_string(size) + " " + logName(entry.name));
    }
    log.line("Loads " + std::to_string(names_.size()) + " files");
    // Room for what the loads will note, so that no load of a large folder
    // has to wait while the table grows.
    record_.reserve(names_.size());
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
        fd >= 0 ? files_.readRecord(fileName, *record) : std::optional<FileIdentity>();
    if (!identity) {
        lastError_ = fd >= 0 ? lastSystemError() : files_.lastError();
        // Whatever is there now was not read: a save over it asks first.
        record_.forget(fileName);
        WholeLog log(kLogPath);
        log.line("erro on open " + logName(path));
        return false;
    }
    // The fingerprint is of the bytes as read, before the status copy: a file
    // whose two status blocks differ is rewritten by the next save all.
    const Hash128 read = hash128(bytesOf(*record));
    record_.remember(fileName, {*identity, read});
    // The record as loaded is not unsaved work, whatever its status copy.
    const bool sameBlocks = std::memcmp(&record->status, &record->statusCopy, sizeof record->status) == 0;
    record->status = record->statusCopy;
    saved_[record.get()] = sameBlocks ? read : hash128(bytesOf(*record));
    std::unique_ptr<Mob>& slot = records_[fileName];
    if (slot)
        saved_.erase(slot.get());
    slot = std::move(record);
    noteSettled(fileName);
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
    noteUnsaved(name);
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
        const auto lock = files_.lock();
        if (!removeFileOf(name, forGood))
            return false;
        saved_.erase(it->second.get());
        records_.erase(it);
        noteSettled(name);
        record_.remember(name, {});
    }
    // A record loaded without a scan is in no list of names.
    const auto listed = std::find(names_.begin(), names_.end(), name);
    if (listed != names_.end())
        names_.erase(listed);
    return true;
}


// The file of a record goes to the desktop's trash, from where it can be
// restored; on a file system without one it is removed (the link itself,
// never what it leads to) when `forGood` says so. A record never saved has
// no file to move. False, with the file as it was, when it may not or
// cannot go.
bool Creatures::removeFileOf(const std::string& name, bool forGood)
{
    // A file that changed since Load goes only with the user's "Sim"
    // (see changedOnDiskToRemove); nothing changes without it.
    FileIdentity accepted;
    if (!mayReplace(name, accepted)) {
        lastError_ = reasonText(kChangedOnDisk);
        return false;
    }
    const TrashResult trashed = moveToTrash(folderFd(), name);
    const std::string why = trashed.outcome == TrashOutcome::moved ? std::string() : lastSystemError();
    if (trashed.outcome == TrashOutcome::failed && anythingAt(folderFd(), name)) {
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
        removeFromFolder(folderFd(), name);
    }
    return true;
}

bool Creatures::forget(const std::string& name)
{
    auto it = records_.find(name);
    if (it == records_.end())
        return false;
    saved_.erase(it->second.get());
    records_.erase(it);
    noteSettled(name);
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
        noteChanged(name);
        return record;
    }
    std::unique_ptr<Mob> record(new (std::nothrow) Mob(image));
    if (!record)
        return nullptr;
    Mob* raw = record.get();
    if (const FileVersion* seen = record_.seen(name); seen && seen->bytes)
        saved_[raw] = *seen->bytes;
    records_[name] = std::move(record);
    noteChanged(name);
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
    const auto lock = files_.lock();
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
    record_.remember(fileName, {file.identity(), bytes});
    record.statusCopy = record.status;
    saved_[&record] = bytes;
    // Its key is its name but for a record written under a new name, which
    // was unsaved until now.
    if (find(fileName) == &record) {
        noteSettled(fileName);
    } else {
        const auto key =
            std::find_if(unsaved_.begin(), unsaved_.end(), [&](const std::string& k) { return find(k) == &record; });
        if (key != unsaved_.end())
            noteSettled(std::string(*key));
    }
    return true;
}

// saveAll's progress: each record counts twice, once looked at (and its
// file written when it changed), once settled: left alone, refused, or its
// file put in place.
class Creatures::SaveAllCount {
public:
    SaveAllCount(const Progress& progress, std::size_t records) : counter_(progress, 2 * records) {}
    void looked()
    {
        ++looked_;
        tell();
    }
    void settled() { ++settled_; }
    void placed(std::size_t done)
    {
        placed_ = done;
        tell();
        counter_.report();
    }
    void tell() { counter_.at(looked_ + settled_ + placed_); }
    void finish() { counter_.finish(); }

private:
    ProgressCounter counter_;
    std::size_t looked_ = 0;
    std::size_t settled_ = 0;
    std::size_t placed_ = 0;
};

// The files that would change go out as one batch, made durable with one
// flush for them all.
SaveAllReport Creatures::saveAll(const Progress& progress)
{
    lastError_.clear();
    SaveAllReport report;
    const std::vector<Mob*> chosen = saveAllRecords(&report.leftOut, progress);
    SaveAllCount count(progress, chosen.size());
    SafeBatch batch([&count](std::size_t done, std::size_t) { count.placed(done); });
    // A page's lock given up: each file that would change fails with why.
    folderFd();
    const std::string refused = files_.takeLockRefusal();
    const auto lock = refused.empty() ? files_.lock() : nullptr;
    const std::vector<SaveAllItem> items = queueSaveAll(chosen, batch, !refused.empty(), count, report);
    batch.commit();
    settleSaveAll(items, batch, refused, count, report);
    // A save all leaves each record as written or as it was: only those
    // unsaved before may be unsaved still.
    toCheck_.insert(unsaved_.begin(), unsaved_.end());
    unsaved_.clear();
    count.finish();
    return report;
}

// Looks at each record in key order: a record whose file already holds it
// is settled at once, as a save would leave it; the others are written in
// the batch or refused, each with what happens to it.
std::vector<Creatures::SaveAllItem> Creatures::queueSaveAll(const std::vector<Mob*>& chosen, SafeBatch& batch,
                                                            bool lockRefused, SaveAllCount& count,
                                                            SaveAllReport& report)
{
    std::vector<SaveAllItem> items;
    for (Mob* record : chosen) {
        count.looked();
        std::string fileName = getFixed(record->name);
        const Mob image = fileImage(*record);
        const Hash128 bytes = hash128(bytesOf(image));
        FileIdentity accepted;
        const SaveAllStep step = !isValidName(fileName)           ? SaveAllStep::invalidName
                                 : !wouldChange(fileName, bytes)  ? SaveAllStep::unchanged
                                 : lockRefused                    ? SaveAllStep::lockRefused
                                 : !mayReplace(fileName, accepted) ? SaveAllStep::changedOnDisk
                                                                   : SaveAllStep::written;
        if (step == SaveAllStep::unchanged) {
            record->statusCopy = record->status; // as a save would leave it
            saved_[record] = bytes;
            ++report.unchanged;
            count.settled();
            continue;
        }
        items.push_back({record, std::move(fileName), bytes, step, batch.size()});
        if (step == SaveAllStep::written)
            batch.add(pathIn(items.back().fileName), bytesOf(image), {heldFd(), &accepted});
        else
            count.settled();
    }
    return items;
}

// Notes what each record queued now is: its file written, or why not
// (lastError() says why for the first that failed).
void Creatures::settleSaveAll(const std::vector<SaveAllItem>& items, const SafeBatch& batch,
                              const std::string& refused, SaveAllCount& count, SaveAllReport& report)
{
    for (const auto& [record, fileName, bytes, step, index] : items) {
        count.tell(); // all counted by now, but noting what each file now is takes a while
        if (step == SaveAllStep::written && batch.saved(index)) {
            record_.remember(fileName, {batch.identity(index), bytes});
            record->statusCopy = record->status;
            saved_[record] = bytes;
            ++report.written;
            if (lastError_.empty() && batch.unconfirmed(index))
                lastError_ = batch.lastErrorOf(index);
            continue;
        }
        if (lastError_.empty())
            lastError_ = step == SaveAllStep::invalidName     ? std::string(kInvalidName)
                         : step == SaveAllStep::changedOnDisk ? reasonText(kChangedOnDisk)
                         : step == SaveAllStep::lockRefused   ? refused
                                                              : batch.lastErrorOf(index);
        ++report.failed;
    }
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
    for (const std::string& key : toCheck_) {
        const auto it = records_.find(key);
        if (it != records_.end() && isUnsaved(*it->second))
            unsaved_.insert(key);
        else
            unsaved_.erase(key);
    }
    toCheck_.clear();
    return {unsaved_.begin(), unsaved_.end()};
}

void Creatures::noteChanged(const std::string& key)
{
    toCheck_.insert(key);
}

void Creatures::noteAllChanged()
{
    for (const auto& [key, record] : records_)
        toCheck_.insert(key);
}

void Creatures::noteSettled(const std::string& key)
{
    if (!unsaved_.empty())
        unsaved_.erase(key);
    if (!toCheck_.empty())
        toCheck_.erase(key);
}

void Creatures::noteUnsaved(const std::string& key)
{
    unsaved_.insert(key);
    if (!toCheck_.empty())
        toCheck_.erase(key);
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

std::unique_ptr<FolderLock> Creatures::lockFolder(const LockWait& wait) const
{
    folderFd();
    return files_.lock(wait);
}

bool Creatures::lockRefused()
{
    folderFd();
    lastError_ = files_.takeLockRefusal();
    return !lastError_.empty();
}

int Creatures::folderFd() const
{
    if (files_.fd() < 0 || files_.path() != folder_)
        files_.open(folder_);
    return files_.fd();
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
    return fd >= 0 ? fileIdentityAt(fd, fileName) : fileIdentityAt(kCurrentFolder, folder_ + fileName);
}

FileVersion Creatures::readAgain(const std::string& fileName) const
{
    Mob image;
    const std::optional<FileIdentity> read = files_.readRecord(fileName, image);
    if (!read)
        return {};
    return {*read, hash128(bytesOf(image))};
}

bool Creatures::changedSince(const std::string& fileName) const
{
    // Without the lock there is no save to ask about.
    if (!files_.lockRefusal().empty())
        return false;
    return record_.changedSince(fileName, identityOf(fileName), [this](const std::string& name) { return readAgain(name); });
}

bool Creatures::differsFromLoad(const std::string& fileName) const
{
    return !record_.sameVersion(fileName, identityOf(fileName),
                                [this](const std::string& name) { return readAgain(name); });
}

bool Creatures::mayReplace(const std::string& fileName, FileIdentity& now) const
{
    now = identityOf(fileName);
    return record_.mayReplace(fileName, now, [this](const std::string& name) { return readAgain(name); });
}

// The fingerprint first: a changed record needs no look at the disk.
bool Creatures::wouldChange(const std::string& fileName, const Hash128& image) const
{
    const FileVersion* seen = record_.seen(fileName);
    if (!seen || !seen->bytes || *seen->bytes != image)
        return true;
    const FileIdentity now = identityOf(fileName);
    return !now.exists || now != seen->identity;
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
