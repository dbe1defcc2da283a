#include "creatures/Creatures.h"

#include "platform/FileBytes.h"
#include "platform/Folder.h"
#include "platform/FixedText.h"
#include "platform/SafeSave.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr const char* kLogPath = "Log.log";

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
        ulv::SafeWriter log(kLogPath, ulv::FileKind::side);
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

// Reads a whole creature image; the record is left as it was when the file
// does not hold exactly one image.
bool readImage(const std::string& path, Mob& record, ulv::FileIdentity& identity)
{
    Mob image;
    if (!ulv::readExactFile(path, &image, kMobFileSize, identity))
        return false;
    record = image;
    return true;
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

Creatures* Creatures::instance()
{
    static Creatures* store = new Creatures;
    return store;
}

bool Creatures::isValidName(std::string_view name)
{
    // A file named like a temporary one would be skipped by the next scan.
    return !name.empty() && name != "." && name != ".." && !ulv::isTempFileName(name) && !hasUnsafeBytes(name);
}

int Creatures::scan(const std::string& folderPath)
{
    folder = folderPath;
    records.clear();
    names.clear();
    seen_.clear();

    std::vector<ulv::FolderEntry> entries;
    bool listed = ulv::listFolder(folder, entries);
    ScanLog log;
    if (!listed)
        log.line("err, open %s", logName(folder).c_str());
    for (const auto& entry : entries) {
        if (ulv::isTempFileName(entry.name))
            continue; // left by an interrupted save, never a creature
        long long size = entry.regularFile ? ulv::readableFileSize(folder + entry.name) : -1;
        if (size < 0) {
            log.line("err, open %s", logName(entry.name).c_str());
            continue;
        }
        if (size == static_cast<long long>(kMobFileSize))
            names.push_back(entry.name);
        log.line("sucess, size %i %s", static_cast<int>(size), logName(entry.name).c_str());
    }
    log.line("Loads %i files", static_cast<int>(names.size()));
    return static_cast<int>(names.size());
}

bool Creatures::load(const std::string& fileName)
{
    std::string path = folder + fileName;
    auto record = std::make_unique<Mob>();
    ulv::FileIdentity identity;
    if (!readImage(path, *record, identity)) {
        // Whatever is there now was not read: a save over it asks first.
        seen_.erase(fileName);
        ScanLog log;
        log.line("erro on open %s", logName(path).c_str());
        return false;
    }
    record->status = record->statusCopy;
    records[fileName] = std::move(record);
    seen_[fileName] = identity;
    return true;
}

Mob* Creatures::find(const std::string& name)
{
    auto it = records.find(name);
    return it == records.end() ? nullptr : it->second.get();
}

Mob* Creatures::create(const std::string& name)
{
    if (hasUnsafeBytes(name))
        return nullptr;
    std::unique_ptr<Mob> record(new (std::nothrow) Mob());
    if (!record)
        return nullptr;
    ulv::setFixed(record->name, name);
    if (!isValidName(ulv::getFixed(record->name)))
        return nullptr;
    Mob* raw = record.get();
    records[name] = std::move(record);
    names.push_back(name);
    return raw;
}

bool Creatures::remove(const std::string& name)
{
    auto it = records.find(name);
    if (it == records.end() || !isValidName(name))
        return false;
    records.erase(it);
    ulv::removeFile(folder + name);
    remember(name);
    for (auto n = names.begin(); n != names.end(); ++n) {
        if (*n == name) {
            names.erase(n);
            return true;
        }
    }
    return false;
}

namespace {

const char* const kInvalidName = "nome de arquivo inválido";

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

} // namespace

bool Creatures::save(Mob& record)
{
    lastError_.clear();
    std::string fileName = ulv::getFixed(record.name);
    if (!isValidName(fileName)) {
        lastError_ = kInvalidName;
        return false;
    }
    if (!ulv::replaceFile(folder + fileName, bytesOf(fileImage(record)), &lastError_))
        return false;
    remember(fileName);
    record.statusCopy = record.status;
    return true;
}

// The files go out as one batch, made durable with one flush for them all.
bool Creatures::saveAll(int* failures)
{
    lastError_.clear();
    std::vector<std::string> leftOut;
    ulv::SafeBatch batch;
    // Each record written, in key order, with its file's name and its place
    // in the batch (none for a name that cannot be a file name).
    struct Queued {
        Mob* record;
        std::string fileName;
        std::size_t index;
    };
    constexpr std::size_t kNotQueued = static_cast<std::size_t>(-1);
    std::vector<Queued> queued;
    for (Mob* record : saveAllRecords(&leftOut)) {
        std::string fileName = ulv::getFixed(record->name);
        const std::size_t index = isValidName(fileName) ? batch.size() : kNotQueued;
        if (index != kNotQueued)
            batch.add(folder + fileName, bytesOf(fileImage(*record)));
        queued.push_back({record, std::move(fileName), index});
    }
    batch.commit();
    int failed = 0;
    for (const auto& [record, fileName, index] : queued) {
        if (index != kNotQueued && batch.saved(index)) {
            remember(fileName);
            record->statusCopy = record->status;
            continue;
        }
        if (lastError_.empty())
            lastError_ = index == kNotQueued ? kInvalidName : batch.error(index);
        ++failed;
    }
    if (failures)
        *failures = failed + static_cast<int>(leftOut.size());
    return true;
}

std::vector<Mob*> Creatures::saveAllRecords(std::vector<std::string>* leftOut) const
{
    // File name -> the key of the record that is written there.
    std::map<std::string, const std::string*> writer;
    for (const auto& [key, record] : records) {
        std::string file = ulv::getFixed(record->name);
        if (!isValidName(file))
            continue; // refused by save all the same, never grouped
        auto [it, first] = writer.try_emplace(file, &key);
        if (!first && key == file)
            it->second = &key;
    }
    std::vector<Mob*> chosen;
    chosen.reserve(records.size());
    for (const auto& [key, record] : records) {
        auto it = writer.find(ulv::getFixed(record->name));
        if (it == writer.end() || *it->second == key)
            chosen.push_back(record.get());
        else if (leftOut)
            leftOut->push_back(key);
    }
    return chosen;
}

std::vector<std::string> Creatures::leftOutOfSaveAll() const
{
    std::vector<std::string> leftOut;
    saveAllRecords(&leftOut);
    return leftOut;
}

bool Creatures::changedSince(const std::string& fileName) const
{
    auto it = seen_.find(fileName);
    const ulv::FileIdentity known = it == seen_.end() ? ulv::FileIdentity{} : it->second;
    return ulv::fileIdentity(folder + fileName) != known;
}

void Creatures::remember(const std::string& fileName)
{
    seen_[fileName] = ulv::fileIdentity(folder + fileName);
}

std::vector<std::string> Creatures::changedOnDisk(const Mob& record) const
{
    const std::string file = ulv::getFixed(record.name);
    if (isValidName(file) && changedSince(file))
        return {folder + file};
    return {};
}

std::vector<std::string> Creatures::changedOnDisk() const
{
    std::vector<std::string> changed;
    for (Mob* record : saveAllRecords(nullptr)) {
        const std::string file = ulv::getFixed(record->name);
        if (isValidName(file) && changedSince(file))
            changed.push_back(folder + file);
    }
    return changed;
}
