#include "creatures/Creatures.h"

#include "platform/Folder.h"
#include "platform/FixedText.h"
#include "platform/SafeSave.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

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

// The size of a file that would open for reading, or -1 when it would not
// open as a file (missing, unreadable, a folder). Asked of the file system
// rather than by opening it: a scan of thousands of files pays for every call.
long long openedFileSize(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0)
        return -1;
    return st.st_size;
}

// A folder opens on this platform but fails to read, and O_NONBLOCK keeps a
// pipe put in a file's place from blocking the editor.
bool readImage(const std::string& path, Mob& record)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool ok = ::read(fd, &record, sizeof(Mob)) >= 0;
    ::close(fd);
    return ok;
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
    return !name.empty() && name != "." && name != ".." && !ulv::isTempFileName(name) &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

int Creatures::scan(const std::string& folderPath)
{
    folder = folderPath;
    records.clear();
    names.clear();

    std::vector<ulv::FolderEntry> entries;
    bool listed = ulv::listFolder(folder, entries);
    ScanLog log;
    if (!listed)
        log.line("err, open %s", folder.c_str());
    for (const auto& entry : entries) {
        if (ulv::isTempFileName(entry.name))
            continue; // left by an interrupted save, never a creature
        long long size = entry.regularFile ? openedFileSize(folder + entry.name) : -1;
        if (size < 0) {
            log.line("err, open %s", entry.name.c_str());
            continue;
        }
        if (size == static_cast<long long>(kMobFileSize))
            names.push_back(entry.name);
        log.line("sucess, size %i %s", static_cast<int>(size), entry.name.c_str());
    }
    log.line("Loads %i files", static_cast<int>(names.size()));
    return static_cast<int>(names.size());
}

bool Creatures::load(const std::string& fileName)
{
    std::string path = folder + fileName;
    auto record = std::make_unique<Mob>();
    if (!readImage(path, *record)) {
        ScanLog log;
        log.line("erro on open %s", path.c_str());
        return false;
    }
    record->status = record->statusCopy;
    records[fileName] = std::move(record);
    return true;
}

Mob* Creatures::find(const std::string& name)
{
    auto it = records.find(name);
    return it == records.end() ? nullptr : it->second.get();
}

Mob* Creatures::create(const std::string& name)
{
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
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
    if (it == records.end())
        return false;
    records.erase(it);
    if (isValidName(name))
        ::unlink((folder + name).c_str());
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
    record.statusCopy = record.status;
    return true;
}

// The files go out as one batch, made durable with one flush for them all.
bool Creatures::saveAll(int* failures)
{
    lastError_.clear();
    ulv::SafeBatch batch;
    // Each record in key order with its file's place in the batch (none for
    // a name that cannot be a file name).
    std::vector<std::pair<Mob*, std::size_t>> queued;
    queued.reserve(records.size());
    constexpr std::size_t kNotQueued = static_cast<std::size_t>(-1);
    for (auto& [key, record] : records) {
        std::string fileName = ulv::getFixed(record->name);
        if (!isValidName(fileName)) {
            queued.emplace_back(record.get(), kNotQueued);
            continue;
        }
        queued.emplace_back(record.get(), batch.size());
        batch.add(folder + fileName, bytesOf(fileImage(*record)));
    }
    batch.commit();
    int failed = 0;
    for (auto [record, index] : queued) {
        if (index != kNotQueued && batch.saved(index)) {
            record->statusCopy = record->status;
            continue;
        }
        if (lastError_.empty())
            lastError_ = index == kNotQueued ? kInvalidName : batch.error(index);
        ++failed;
    }
    if (failures)
        *failures = failed;
    return true;
}
