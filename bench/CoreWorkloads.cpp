// The store workloads and their floors. A floor moves the same bytes as its
// workload with nothing but open/read/write/close (and the folder listing a
// scan cannot do without), into buffers sized beforehand.

#include "bench/Workloads.h"

#include "creatures/Creatures.h"
#include "items/Itemlist.h"
#include "platform/FileBytes.h"
#include "platform/TextFile.h"
#include "spawns/Spawns.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv::bench {

namespace {

const std::string kCreatureFolder = Creatures::kDefaultFolder;
const std::string kSpawnList = Spawns::kDefaultPath;
const std::string kItemList = Itemlist::kDefaultPath;

// ---- floors ---------------------------------------------------------------

// Reads the file at `fd` into `buffer` (whose capacity was set beforehand);
// the size read.
std::size_t readAll(int fd, std::string& buffer)
{
    std::size_t got = 0;
    for (;;) {
        if (got == buffer.size())
            buffer.resize(buffer.size() * 2 + 4096);
        ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return got;
        got += static_cast<std::size_t>(n);
    }
}

std::size_t readFile(const char* path, std::string& buffer)
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t got = readAll(fd, buffer);
    ::close(fd);
    return got;
}

bool writeFile(int dirFd, const char* name, std::string_view bytes)
{
    int fd = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ulv::writeAll(fd, bytes) == 0;
    return ::close(fd) == 0 && ok;
}

// Lists the creature folder and reads every file in it once.
std::size_t readCreatureFolder(std::string& buffer)
{
    DIR* dir = ::opendir(kCreatureFolder.c_str());
    if (!dir)
        return 0;
    std::size_t files = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        files += n > 0;
    }
    ::closedir(dir);
    return files;
}

long long fileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

void expectCount(const std::string& what, std::size_t got, std::size_t expected)
{
    if (got != expected)
        reportProblem(what + ": " + std::to_string(got) + " records, expected " +
                      std::to_string(expected));
}

// ---- store calls ----------------------------------------------------------

// What the creature page's Load does with the store.
std::size_t scanAndLoad(Creatures& store)
{
    store.scan(kCreatureFolder);
    for (const std::string& name : store.names)
        store.load(name);
    return store.records.size();
}

std::unique_ptr<Spawns> spawnStore()
{
    auto store = std::make_unique<Spawns>();
    store->clock = [] { return std::time_t(1); }; // one backup name, rewritten each time
    return store;
}

std::unique_ptr<Itemlist> itemStore()
{
    auto store = std::make_unique<Itemlist>();
    store->setSource(0, 0, kItemList);
    return store;
}

} // namespace

CoreBench::CoreBench(const DataSize& size) : size_(size)
{
    savedCreatures_ = std::make_unique<Creatures>();
    creatureCount_ = scanAndLoad(*savedCreatures_);
    expectCount("creature folder", creatureCount_, static_cast<std::size_t>(size.creatures));

    savedSpawns_ = spawnStore();
    savedSpawns_->load(kSpawnList, false);
    spawnCount_ = savedSpawns_->entries.size();
    expectCount("spawn list", spawnCount_, static_cast<std::size_t>(size.spawns));
    savedSpawns_->path = "./NPCGener.saved.txt"; // the generated list stays as it is
    int written = 0;
    spawnBytes_ = spawnListBytes(savedSpawns_->entries, written);

    savedItems_ = itemStore();
    itemCount_ = static_cast<std::size_t>(savedItems_->load());
    if (itemCount_ == 0)
        reportProblem("item list: nothing read");
    if (savedItems_->save() < 0 || !readBinaryFile(savedItems_->lastSavedFile(), itemBytes_))
        reportProblem("item list: could not be saved");
    ::unlink(savedItems_->lastSavedFile().c_str());

    readBuffer_.resize(static_cast<std::size_t>(
        std::max({fileSize(kSpawnList), fileSize(kItemList), 4096LL}) + 1));
}

CoreBench::~CoreBench() = default;

std::vector<Workload> CoreBench::workloads()
{
    return {creatureLoad(), creatureSaveAll(), spawnLoad(), spawnSave(), itemLoad(), itemSave()};
}

Workload CoreBench::creatureLoad()
{
    Workload w;
    w.name = "creature folder scan + load";
    w.target = 2.5;
    w.ours.before = [this] { creatures_ = std::make_unique<Creatures>(); };
    w.ours.run = [this] { scanAndLoad(*creatures_); };
    w.ours.after = [this] {
        expectCount("creature load", creatures_->records.size(), creatureCount_);
        creatures_.reset();
    };
    w.floor.run = [this] { expectCount("creature floor", readCreatureFolder(readBuffer_), creatureCount_); };
    return w;
}

Workload CoreBench::creatureSaveAll()
{
    Workload w;
    w.name = "save all creatures";
    w.target = 3;
    w.ours.run = [this] {
        int failures = 0;
        savedCreatures_->saveAll(&failures);
        if (failures)
            reportProblem("save all: " + std::to_string(failures) + " creatures not written");
    };
    w.floor.run = [this] {
        int dir = ::open(kCreatureFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (const auto& [name, record] : savedCreatures_->records)
            writeFile(dir, name.c_str(),
                      std::string_view(reinterpret_cast<const char*>(record.get()), sizeof(Mob)));
        ::close(dir);
    };
    return w;
}

Workload CoreBench::spawnLoad()
{
    Workload w;
    w.name = "spawn list load (with backup)";
    w.target = 3;
    w.ours.before = [this] { spawns_ = spawnStore(); };
    w.ours.run = [this] { spawns_->load(kSpawnList); };
    w.ours.after = [this] {
        expectCount("spawn load", spawns_->entries.size(), spawnCount_);
        spawns_.reset();
    };
    w.floor.run = [this] {
        std::size_t got = readFile(kSpawnList.c_str(), readBuffer_);
        writeFile(AT_FDCWD, "NPCGener.copy.txt", std::string_view(readBuffer_.data(), got));
    };
    return w;
}

Workload CoreBench::spawnSave()
{
    Workload w;
    w.name = "spawn list save";
    w.target = 3;
    w.ours.run = [this] {
        if (savedSpawns_->save() <= 0)
            reportProblem("spawn save: nothing written");
    };
    w.floor.run = [this] { writeFile(AT_FDCWD, "NPCGener.floor.txt", spawnBytes_); };
    return w;
}

Workload CoreBench::itemLoad()
{
    Workload w;
    w.name = "item list load";
    w.target = 4;
    w.ours.before = [this] { items_ = itemStore(); };
    w.ours.run = [this] { items_->load(); };
    w.ours.after = [this] {
        expectCount("item load", items_->items.size(), itemCount_);
        items_.reset();
    };
    w.floor.run = [this] { readFile(kItemList.c_str(), readBuffer_); };
    return w;
}

Workload CoreBench::itemSave()
{
    Workload w;
    w.name = "item list save";
    w.target = 3;
    // Each save makes a new file named by the time; both sides remove theirs.
    w.ours.run = [this] {
        if (savedItems_->save() < 0)
            reportProblem("item save: not written");
    };
    w.ours.after = [this] { ::unlink(savedItems_->lastSavedFile().c_str()); };
    w.floor.run = [this] { writeFile(AT_FDCWD, "itemlist.floor.csv", itemBytes_); };
    w.floor.after = [] { ::unlink("itemlist.floor.csv"); };
    return w;
}

std::vector<Held> CoreBench::heldMemory()
{
    std::vector<Held> held;
    auto measureStore = [&](const std::string& record, double fileBytes, double target, auto load) {
        const long long before = heapBytesInUse();
        const auto [records, keep] = load();
        const long long after = heapBytesInUse();
        Held h{record, static_cast<long long>(records), 0, 0, target};
        if (records > 0) {
            h.heldPerRecord = static_cast<double>(after - before) / static_cast<double>(records);
            h.fileBytesPerRecord = fileBytes / static_cast<double>(records);
        }
        held.push_back(h);
    };
    measureStore("creature", static_cast<double>(creatureCount_ * sizeof(Mob)), 2, [] {
        auto store = std::make_shared<Creatures>();
        std::size_t n = scanAndLoad(*store);
        return std::pair{n, store};
    });
    measureStore("spawn entry", static_cast<double>(fileSize(kSpawnList)), 0, [] {
        auto store = std::make_shared<Spawns>();
        store->load(kSpawnList, false);
        return std::pair{store->entries.size(), store};
    });
    measureStore("item", static_cast<double>(fileSize(kItemList)), 0, [] {
        std::shared_ptr<Itemlist> store = itemStore();
        store->load();
        return std::pair{store->items.size(), store};
    });
    return held;
}

} // namespace ulv::bench
