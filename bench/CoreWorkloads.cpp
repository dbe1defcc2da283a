// The store workloads and what they are compared with. A floor moves the
// same bytes as its workload with nothing but open/read/write/close (and the
// folder listing a scan cannot do without), into buffers sized beforehand.

#include "bench/Workloads.h"

#include "compare/FolderCompare.h"
#include "creatures/CreatureFolder.h"
#include "creatures/Creatures.h"
#include "items/Items.h"
#include "platform/FileBytes.h"
#include "platform/FixedText.h"
#include "platform/TextFile.h"
#include "platform/UniqueFd.h"
#include "spawns/SpawnList.h"
#include "spawns/Spawns.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ulv::bench {

namespace {

// checkSaved puts a file name straight after this, so it has to end in a slash.
const std::string kCreatureFolder = Creatures::kDefaultFolder;
// The floor of "Salvar todos" writes here, so that the store's files keep
// the identity the store knows them by.
const std::string kCreatureFloorFolder = "./npc-floor/";
// This path and the others here are meant for a process whose current folder is the generated
// working folder.
const std::string kSpawnList = Spawns::kDefaultPath;
const std::string kItemList = Items::kDefaultPath;
// The other folder of the folder compare, inside the working folder so
// that it goes with it.
const std::string kOtherFolder = "./other";

// The peer readers: what a script that reads the same file into rows does.
// Both take every byte as one character (latin-1), the cheapest decoding
// Python has, and print how many rows they read.
const char* const kPythonItemReader = R"(import csv, sys
with open(sys.argv[1], newline='', encoding='latin-1') as f:
    rows = list(csv.reader(f))
print(len(rows))
)";

// A line starting with # opens an entry and the lines after it fill that entry, split at the first
// tab. Lines before the first # are dropped. listRead compares the printed count with the store's,
// so both must agree on what an entry is.
const char* const kPythonSpawnReader = R"(import sys
entries = []
entry = None
with open(sys.argv[1], encoding='latin-1') as f:
    for line in f:
        line = line.strip()
        if not line or line.startswith('//'):
            continue
        if line.startswith('#'):
            entry = {}
            entries.append(entry)
        elif entry is not None:
            key, _, value = line.partition('\t')
            entry[key] = value.strip()
print(len(entries))
)";

// ---- floors ---------------------------------------------------------------

// Reads the file at `fd` into `buffer` (whose capacity was set beforehand);
// the size read.
std::size_t readAll(int fd, std::string& buffer)
{
    std::size_t got = 0;
    for (;;) {
        // Runs before each read, so a file that exactly fills the buffer also makes it grow just
        // to find the end. The added 4096 lets an empty buffer grow too. The size is not cut to
        // what was read, so callers must use the returned count: what follows it is left from
        // earlier files.
        if (got == buffer.size())
            buffer.resize(buffer.size() * 2 + 4096);
        ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
        // A signal may interrupt the read before any byte came; that is no end of file, so it
        // tries again.
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the loop like the end of the file does. The caller notices it as a
        // short count.
        if (n <= 0)
            return got;
        got += static_cast<std::size_t>(n);
    }
}

std::size_t readFile(const char* path, std::string& buffer)
{
    const ulv::UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    // A file that cannot be opened looks like an empty one; checkSaved counts it as wrong because
    // its size does not match.
    if (!fd.ok())
        return 0;
    return readAll(fd.get(), buffer);
}

bool writeFile(int dirFd, const char* name, std::string_view bytes)
{
    // `dirFd` may be AT_FDCWD, which makes `name` relative to the current folder, as the list
    // floors use it.
    ulv::UniqueFd fd(::openat(dirFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.ok())
        return false;
    const bool ok = ulv::writeAll(fd.get(), bytes) == 0;
    // close comes first in the expression so that it runs even after a failed write. Its own
    // failure counts too, since some file systems report a write error there.
    return fd.close() == 0 && ok;
}

// Writes every record of `store` to its file in the floor's folder.
void writeCreatureFloor(const Creatures& store, int flags)
{
    // Opened once, so that each file is then found by name alone and the floor does not pay for
    // walking the path every time.
    const ulv::UniqueFd dir(::open(kCreatureFloorFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const auto& [name, record] : store.records()) {
        // With `flags` 0 an existing file keeps its blocks and is overwritten in place. With
        // O_TRUNC it is emptied first, which costs more on some file systems.
        const ulv::UniqueFd fd(::openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644));
        if (fd.ok())
            writeAll(fd.get(), std::string_view(reinterpret_cast<const char*>(record.get()), sizeof(Mob)));
    }
}

void emptyCreatureFloor(const Creatures& store)
{
    // A file that is not there yet, as in the first run, is no problem, so the result is not
    // looked at. The folder itself stays.
    for (const auto& [name, record] : store.records())
        ::unlink((kCreatureFloorFolder + name).c_str());
}

// Lists the creature folder and reads every file in it once.
std::size_t readCreatureFolder(std::string& buffer)
{
    DIR* dir = ::opendir(kCreatureFolder.c_str());
    if (!dir)
        return 0;
    std::size_t files = 0;
    while (const dirent* e = ::readdir(dir)) {
        // Skips "." and ".." along with hidden files.
        if (e->d_name[0] == '.')
            continue;
        const ulv::UniqueFd fd(::openat(::dirfd(dir), e->d_name, O_RDONLY | O_CLOEXEC));
        if (!fd.ok())
            continue;
        // One read per file, into the buffer as large as it is now. An empty buffer would count no
        // file at all, so the constructor sizes it before a workload runs. A file counts once at
        // least one byte came.
        files += ::read(fd.get(), buffer.data(), buffer.size()) > 0;
    }
    ::closedir(dir);
    return files;
}

long long fileSize(const std::string& path)
{
    // -1 for a missing file, which the constructor's max() with 4096 absorbs when it sizes the
    // buffer.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

void expectCount(const std::string& what, std::size_t got, std::size_t expected)
{
    // Reports and carries on, so one wrong count does not stop the benchmark. It is printed after
    // the tables and makes the exit status 1.
    if (got != expected)
        reportProblem(what + ": " + std::to_string(got) + " records, expected " +
                      std::to_string(expected));
}

// ---- store calls ----------------------------------------------------------

// What the creature page's Load does with the store.
std::size_t scanAndLoad(Creatures& store)
{
    // The scan has to come first, since it supplies the names that are loaded. The result is the
    // number of records held, not of names listed, so the callers' count checks look at what was
    // loaded.
    store.scan(kCreatureFolder);
    for (const std::string& name : store.names())
        store.load(name);
    return store.records().size();
}

std::unique_ptr<Spawns> spawnStore()
{
    auto store = std::make_unique<Spawns>();
    store->setClock([] { return std::time_t(1); }); // one backup name, rewritten each time
    return store;
}

std::unique_ptr<Items> itemStore()
{
    auto store = std::make_unique<Items>();
    // The source is set before anyone calls load, so each store made here reads the same generated
    // list.
    store->setSource(0, kItemList);
    return store;
}

} // namespace

// Reads the whole working folder once, so it must already be the current one. The counts found
// here are what later runs are checked against, and the stores loaded here are the ones that the
// save workloads write out again.
CoreBench::CoreBench(const DataSize& size, const Programs& programs) : size_(size), programs_(programs)
{
    savedCreatures_ = std::make_unique<Creatures>();
    creatureCount_ = scanAndLoad(*savedCreatures_);
    expectCount("creature folder", creatureCount_, static_cast<std::size_t>(size.creatures));
    // Plain pointers to the records inside savedCreatures_, so that a workload can change them
    // where the store sees it. They hold as long as that store keeps its records.
    for (const auto& [name, record] : savedCreatures_->records())
        everyCreature_.push_back(record.get());
    // Ten records spread evenly over the list: of 2,000 it takes numbers 0, 200, 400 up to 1,800,
    // and of 20 each second one. With fewer than ten it takes them all, and with none the loop,
    // and so the division, never runs.
    const std::size_t few = std::min<std::size_t>(10, everyCreature_.size());
    for (std::size_t i = 0; i < few; ++i)
        tenCreatures_.push_back(everyCreature_[i * everyCreature_.size() / few]);
    ::mkdir(kCreatureFloorFolder.c_str(), 0755);

    savedSpawns_ = spawnStore();
    savedSpawns_->load(kSpawnList, false);
    spawnCount_ = savedSpawns_->entries().size();
    expectCount("spawn list", spawnCount_, static_cast<std::size_t>(size.spawns));
    savedSpawns_->setPath("./NPCGener.saved.txt"); // the generated list stays as it is
    int written = 0;
    // Kept so that the floor of the spawn save writes the same text as the store, without the cost
    // of making it.
    spawnBytes_ = spawnListBytes(savedSpawns_->entries(), written);

    savedItems_ = itemStore();
    itemCount_ = static_cast<std::size_t>(savedItems_->load().count);
    // The size asked for is not compared here, just an empty result reported. Later loads must
    // match the count found now.
    if (itemCount_ == 0)
        reportProblem("item list: nothing read");
    // Saved once to learn the bytes that a save produces, which the item save's floor then writes.
    // The file is removed afterwards.
    savedItems_->save();
    if (!savedItems_->lastError().empty() || !readBinaryFile(savedItems_->lastSavedFile(), itemBytes_))
        reportProblem("item list: could not be saved");
    ::unlink(savedItems_->lastSavedFile().c_str());

    // One byte more than the larger list, so that readAll reaches the end of either without
    // growing the buffer in a timed run: a 5,000-byte file in 5,001 bytes still leaves room for
    // the read that returns 0.
    readBuffer_.resize(static_cast<std::size_t>(
        std::max({fileSize(kSpawnList), fileSize(kItemList), 4096LL}) + 1));
}

CoreBench::~CoreBench() = default;

// The workloads keep `this` and work on the stores in this object, so it must outlive them. They
// also share the files of the working folder, so their order matters: the creature saves come
// before the folder compare, which copies the folder once.
std::vector<Workload> CoreBench::workloads()
{
    std::vector<Workload> all = {creatureLoad(), creatureSaveEvery(), creatureOverwrite(), creatureSaveFew(),
                                 spawnLoad(),    spawnSave(),         itemLoad(),          itemSave(),
                                 itemRead(),     spawnRead(),         creatureTable(),     creatureApplyUnchanged(),
                                 folderCompare()};
    // On a disk, what one run left to write back would slow the next one:
    // each run of a disk-bound workload starts with nothing left to write.
    for (Workload& w : all) {
        if (!w.diskBound)
            continue;
        // The old `before` is copied into the new one ahead of the assignment, so the wrapper does
        // not call itself. It runs before the flush, so that the files it writes are flushed as
        // well. Some sides set no `before`, spawnSave's for one, so the default has to be
        // callable.
        for (Side* side : {&w.ours, &w.floor})
            side->before = [prepare = side->before] {
                prepare();
                flushFileSystem();
            };
    }
    return all;
}

void CoreBench::change(const std::vector<Mob*>& records)
{
    // Adding 1 makes each record differ from its file again, so that every run has something to
    // save.
    for (Mob* record : records)
        ++record->gold;
}

void CoreBench::checkSaved(const std::vector<Mob*>& records, const std::string& what)
{
    std::size_t wrong = 0;
    for (const Mob* record : records) {
        // The file is expected to hold the record with statusCopy equal to status, whatever the
        // record in memory has there. The comparison is made on a copy so that the store's record
        // stays as it is.
        Mob image = *record;
        image.statusCopy = image.status;
        const std::string path = kCreatureFolder + ulv::getFixed(record->name);
        // The size is compared first. If it differs, memcmp is not called and leftovers in the
        // buffer are not looked at. Each bad file adds 1, whatever is wrong with it.
        wrong += readFile(path.c_str(), readBuffer_) != sizeof image ||
                 std::memcmp(readBuffer_.data(), &image, sizeof image) != 0;
    }
    if (wrong)
        reportProblem(what + ": " + std::to_string(wrong) + " creature files do not hold their record");
}

Workload CoreBench::creatureLoad()
{
    Workload w;
    w.name = "creature folder scan + load";
    w.reference = "floor: listing and plain reads";
    w.target = 2.5;
    w.diskBound = true;
    // A new store each time, so that no run finds records left by the one before.
    w.ours.before = [this] { creatures_ = std::make_unique<Creatures>(); };
    w.ours.run = [this] { scanAndLoad(*creatures_); };
    w.ours.after = [this] {
        expectCount("creature load", creatures_->records().size(), creatureCount_);
        creatures_.reset();
    };
    // Counts the files as well, so a floor that read too few would be reported instead of making
    // the store look slow.
    w.floor.run = [this] { expectCount("creature floor", readCreatureFolder(readBuffer_), creatureCount_); };
    return w;
}

// Shared by two workloads, once with all records and once with ten. `records` is kept by reference
// and must be a member of this object, not a temporary; `what` is copied because the caller's
// string may be gone when the run ends.
Side CoreBench::saveAllChanged(const std::vector<Mob*>& records, const std::string& what)
{
    Side side;
    side.before = [this, &records] { change(records); };
    side.run = [this] {
        int failures = 0;
        // Saves through the store without naming records, so the store has to find for itself what
        // changed.
        failures = savedCreatures_->saveAll().notWritten();
        if (failures)
            reportProblem("Salvar todos: " + std::to_string(failures) + " creatures not written");
    };
    // Reads each file back, so a fast save that left something out is reported.
    side.after = [this, &records, what] { checkSaved(records, what); };
    return side;
}

Side CoreBench::overwriteFloor()
{
    Side side;
    // Makes sure each file exists with its full contents, so that the run always replaces files
    // and never creates them, the first time included.
    side.before = [this] { writeCreatureFloor(*savedCreatures_, 0); };
    side.run = [this] { writeCreatureFloor(*savedCreatures_, O_TRUNC); };
    return side;
}

Workload CoreBench::creatureSaveEvery()
{
    Workload w;
    w.name = "Salvar todos, every record changed";
    w.reference = "plain writes over the files, no flush";
    // At most three times the floor, judged at "large" and on a real disk. In memory the ratio is
    // printed without a verdict.
    w.target = 3;
    w.targetOnDisk = true;
    w.diskBound = true;
    w.ours = saveAllChanged(everyCreature_, w.name);
    w.floor = overwriteFloor();
    return w;
}

Workload CoreBench::creatureOverwrite()
{
    Workload w;
    w.name = "plain writes over every creature file, no flush";
    w.reference = "plain writes of new files, no flush";
    // Sets no target: the row shows what replacing files costs on this file system, to read the
    // save figures against.
    w.diskBound = true;
    w.growth = false;
    // Some file systems start writing back a file that is emptied and
    // written again at once, as they do one renamed over another, and free
    // the blocks it held: what any replacement of existing files pays there,
    // and new files in an emptied folder do not (emptying it is not timed).
    w.ours = overwriteFloor();
    // Removes what the other side wrote, so that the same writes create new files here.
    w.floor.before = [this] { emptyCreatureFloor(*savedCreatures_); };
    w.floor.run = [this] { writeCreatureFloor(*savedCreatures_, O_TRUNC); };
    return w;
}

Workload CoreBench::creatureSaveFew()
{
    Workload w;
    w.name = "Salvar todos, 10 records changed";
    w.reference = "Salvar todos, every record changed";
    // Ten changed records may cost a twentieth of saving all. At "large" they are one in 2,000, so
    // this leaves room for the fixed cost of finding them among the rest.
    w.target = 0.05;
    w.targetOnDisk = true;
    w.diskBound = true;
    w.growth = false; // the same ten records at every size
    w.ours = saveAllChanged(tenCreatures_, w.name);
    // Both sides use the same store, so a full save must leave nothing pending, or the next run of
    // ten records would write that too.
    w.floor = saveAllChanged(everyCreature_, w.reference);
    return w;
}

Workload CoreBench::spawnLoad()
{
    Workload w;
    w.name = "spawn list load (with backup)";
    w.reference = "floor: plain read and write";
    // A fresh store for each load, with the fixed clock that makes all runs write one backup name.
    w.ours.before = [this] { spawns_ = spawnStore(); };
    w.ours.run = [this] { spawns_->load(kSpawnList); };
    w.ours.after = [this] {
        expectCount("spawn load", spawns_->entries().size(), spawnCount_);
        spawns_.reset();
    };
    // The load also writes a backup, so the floor reads the list and writes it out once as well.
    // Just the bytes read are written, not the whole buffer.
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
    w.reference = "floor: plain write";
    w.diskBound = true;
    w.ours.run = [this] {
        // No entry is changed beforehand, so this counts on save writing the list even when it is
        // unchanged.
        if (savedSpawns_->save().count <= 0)
            reportProblem("spawn save: nothing written");
    };
    w.floor.run = [this] { writeFile(AT_FDCWD, "NPCGener.floor.txt", spawnBytes_); };
    return w;
}

Workload CoreBench::itemLoad()
{
    Workload w;
    w.name = "item list load";
    w.reference = "floor: plain read";
    // The store is made outside the run, so the run holds the load alone.
    w.ours.before = [this] { items_ = itemStore(); };
    w.ours.run = [this] { items_->load(); };
    w.ours.after = [this] {
        expectCount("item load", items_->items().size(), itemCount_);
        items_.reset();
    };
    w.floor.run = [this] { readFile(kItemList.c_str(), readBuffer_); };
    return w;
}

Workload CoreBench::itemSave()
{
    Workload w;
    w.name = "item list save";
    w.reference = "floor: plain write";
    w.diskBound = true;
    // Each save makes a new file named by the time; both sides remove theirs.
    w.ours.run = [this] {
        savedItems_->save();
        if (!savedItems_->lastError().empty())
            reportProblem("item save: not written");
    };
    // Asks the store for the name after each run, because every save makes another file.
    w.ours.after = [this] { ::unlink(savedItems_->lastSavedFile().c_str()); };
    w.floor.run = [this] { writeFile(AT_FDCWD, "itemlist.floor.csv", itemBytes_); };
    w.floor.after = [] { ::unlink("itemlist.floor.csv"); };
    return w;
}

Workload CoreBench::itemRead()
{
    return listRead("item list read, whole process", "Python csv module", "items", kItemList,
                    kPythonItemReader, itemCount_);
}

Workload CoreBench::spawnRead()
{
    return listRead("spawn list read, whole process", "Python line loop", "spawns", kSpawnList,
                    kPythonSpawnReader, spawnCount_);
}

// Both sides are whole processes that must print the record count and a newline and exit with 0.
// Starting a process is therefore part of both figures.
Workload CoreBench::listRead(const std::string& name, const std::string& reference, const std::string& kind,
                             const std::string& list, const char* script, std::size_t expected)
{
    Workload w;
    w.name = name;
    w.reference = reference;
    // The ratio to beat: 0.04 s against Python's 0.25 s gives 0.16 and meets it, while 0.06 s
    // gives 0.24 and does not.
    w.target = 0.2; // five times faster
    w.growth = false; // starting a process costs the same at every size
    auto start = [this, expected](const std::string& who, const std::vector<std::string>& argv) {
        const ProcessRun run = runProcess(argv);
        // Compared as exact text, so an extra word in the output is a problem just like a wrong
        // number.
        const std::string count = std::to_string(expected) + "\n";
        if (run.status != 0 || run.output != count)
            reportProblem(who + ": exit status " + std::to_string(run.status) + ", printed \"" + run.output +
                          "\", expected " + std::to_string(expected) + " records");
    };
    // Everything is captured by value, since the runs happen long after this method and its
    // arguments are gone.
    w.ours.run = [start, name, kind, list, loader = programs_.loader] { start(name, {loader, kind, list}); };
    w.floor.run = [start, reference, script, list, python = programs_.python] {
        start(reference, {python, "-c", script, list});
    };
    // The records are held by the child process, not by this one.
    w.ownMemory = false;
    // Looked up while the workloads are made, so that runPlace can print a row with the reason
    // instead of starting a program that is not there. With both missing, the loader is the one
    // named.
    if (::access(programs_.loader.c_str(), X_OK) != 0)
        w.missing = "no ulv-bench-load beside ulv-bench";
    else if (::access(programs_.python.c_str(), X_OK) != 0)
        w.missing = "no python3 at " + programs_.python;
    return w;
}

// The part that both ulv workloads share: the floor, the target and the check for the program. The
// callers add what `ours` does.
Workload CoreBench::ulvAgainstReads(const std::string& name)
{
    Workload w;
    w.name = name;
    w.reference = "floor: listing and plain reads";
    w.target = 3;
    w.ownMemory = false;
    w.floor.run = [this] { expectCount("creature floor", readCreatureFolder(readBuffer_), creatureCount_); };
    if (::access(programs_.ulv.c_str(), X_OK) != 0)
        w.missing = "no ulv in the build's cli/ folder";
    return w;
}

std::string CoreBench::tablePath() const
{
    // One level up, in the scratch folder, so the table does not become part of the folder being
    // measured. It is removed with the scratch folder, and the size in the name keeps the sizes
    // apart.
    return "../creatures-table-" + size_.name + ".csv";
}

Workload CoreBench::creatureTable()
{
    Workload w = ulvAgainstReads("ulv creatures table, whole process");
    // Into a file, as a user makes a table for a spreadsheet.
    w.ours.run = [this] {
        const ProcessRun run = runProcess({programs_.ulv, "creatures", "table", "-o", tablePath()});
        if (run.status != 0)
            reportProblem("ulv creatures table: exit status " + std::to_string(run.status));
    };
    w.ours.after = [this] {
        std::string text;
        ulv::readBinaryFile(tablePath(), text);
        // Counts line ends: one for the heading and one per creature, so 20 creatures must give
        // 21.
        const auto rows = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        if (rows != creatureCount_ + 1)
            reportProblem("ulv creatures table: " + std::to_string(rows) + " lines for " +
                          std::to_string(creatureCount_) + " creatures");
    };
    return w;
}

Workload CoreBench::creatureApplyUnchanged()
{
    Workload w = ulvAgainstReads("ulv creatures apply, nothing changed, whole process");
    // Made afresh each time: the save workloads change creature files.
    w.ours.before = [this] {
        // Written from the files as they are now, so applying it should find nothing to change.
        if (runProcess({programs_.ulv, "creatures", "table", "-o", tablePath()}).status != 0)
            reportProblem("ulv creatures table -o " + tablePath() + " failed");
    };
    w.ours.run = [this] {
        const ProcessRun run = runProcess({programs_.ulv, "creatures", "apply", tablePath()});
        // Compares the program's whole message, so rewording it in ulv makes this report a problem
        // until the text here is changed too.
        if (run.status != 0 || run.output != "0 arquivos alterados, 0 criados\n")
            reportProblem("ulv creatures apply: exit status " + std::to_string(run.status) + ", printed \"" +
                          run.output.substr(0, 200) + "\"");
    };
    return w;
}

std::size_t CoreBench::makeChangedCopy()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Clears what an earlier copy left, so that old files do not count as differences.
    fs::remove_all(kOtherFolder, ec);
    fs::create_directories(kOtherFolder + "/npc", ec);
    fs::copy(kCreatureFolder, kOtherFolder + "/npc", fs::copy_options::recursive, ec);
    fs::copy_file(kSpawnList, kOtherFolder + "/NPCGener.txt", ec);
    fs::copy_file(kItemList, kOtherFolder + "/itemlist.csv", ec);
    if (ec)
        reportProblem("folder compare: the copy was not made: " + ec.message());
    std::size_t changed = 0;
    // Every hundredth creature, starting with the first: 2,000 give 20 and the 20 of size tiny
    // give 1.
    for (std::size_t i = 0; i < everyCreature_.size(); i += 100) {
        // Works on a copy, so the store does not take the record for changed and a later save does
        // not write it.
        Mob image = *everyCreature_[i];
        image.statusCopy = image.status;
        ++image.gold;
        const std::string path = kOtherFolder + "/npc/" + ulv::getFixed(image.name);
        // No O_CREAT: the file has to be there from the copy, and a missing one is not counted as
        // changed.
        const ulv::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        changed +=
            fd.ok() && writeAll(fd.get(), std::string_view(reinterpret_cast<const char*>(&image), sizeof image)) == 0;
    }
    // The number really written, not the number intended, because the compare is expected to find
    // exactly this many.
    return changed;
}

Workload CoreBench::folderCompare()
{
    Workload w;
    w.name = "folder compare (ulv diff), a copy with 1 % of the creatures changed";
    w.reference = "floor: reading both folders";
    w.target = 2;
    // Made at the first run, after the save workloads have written the
    // working folder.
    auto changed = std::make_shared<std::optional<std::size_t>>();
    // Both sides share it, so whichever runs first makes the copy and the rest reuse it. The
    // optional tells "not made yet" from a copy with no changes. A creature save after this would
    // alter the working folder and add differences.
    const auto copyOnce = [this, changed] {
        if (!*changed)
            *changed = makeChangedCopy();
    };
    w.ours.before = copyOnce;
    w.floor.before = copyOnce;
    w.ours.run = [this, changed] {
        FolderComparison comparison;
        std::string error;
        // Besides being timed, the compare is checked: it must find as many differing creatures as
        // were changed, equal lists, and all creatures of the working folder.
        if (!compareFolders(".", kOtherFolder, comparison, error))
            reportProblem("folder compare: " + error);
        else if (comparison.creatures.differences.size() != **changed || !comparison.spawns.equal() ||
                 !comparison.items.equal() || comparison.creaturesA != creatureCount_)
            reportProblem("folder compare: " + std::to_string(comparison.creatures.differences.size()) +
                          " creatures differ, expected " + std::to_string(**changed) + ", or the lists differ");
    };
    // Reading both folders as the compare reads them, with nothing kept.
    w.floor.run = [this] {
        // Goes through the same readers for both folders and compares nothing, so the ratio shows
        // what the comparing adds to the reading.
        for (const std::string& folder : {std::string("."), kOtherFolder}) {
            CreatureFolder npc;
            std::size_t creatures = 0;
            if (!npc.open(folder + "/npc/") ||
                !npc.readAll([&](const std::string&, const std::string&) { ++creatures; }))
                reportProblem("folder compare floor: " + folder + "/npc/ not read");
            expectCount("folder compare floor", creatures, creatureCount_);
            std::vector<std::unique_ptr<Spawn>> entries;
            // The lambda gives the reader a new entry to fill each time it asks. The vector owns
            // the entries and drops them at the end of the turn.
            readSpawnList(
                folder + "/NPCGener.txt",
                [&entries](int) { return entries.emplace_back(std::make_unique<Spawn>()).get(); }, std::nullopt);
            Items items;
            items.setSource(0, folder + "/itemlist.csv");
            items.load();
        }
    };
    return w;
}

// Loads each kind of store anew and takes the growth of the heap, so what this object already
// holds cancels out.
std::vector<Held> CoreBench::heldMemory()
{
    std::vector<Held> held;
    auto measureStore = [&](const std::string& record, double fileBytes, double target, auto load) {
        const long long before = heapBytesInUse();
        // `keep` must live until the second reading: it owns the store, and without it the memory
        // would be freed before it was counted.
        const auto [records, keep] = load();
        const long long after = heapBytesInUse();
        Held h{record, static_cast<long long>(records), 0, 0, target};
        // With no records the two averages stay 0, and printHeld then shows 0 instead of dividing
        // by zero.
        if (records > 0) {
            // If the heap grows by 6,000,000 bytes for 20,000 records, each holds 300. That
            // includes the store's own bookkeeping, shared out over the records.
            h.heldPerRecord = static_cast<double>(after - before) / static_cast<double>(records);
            h.fileBytesPerRecord = fileBytes / static_cast<double>(records);
        }
        held.push_back(h);
    };
    // The file size is worked out, not looked up: one record of fixed size per creature file. The
    // 2 is the limit on memory held against file bytes.
    measureStore("creature", static_cast<double>(creatureCount_ * sizeof(Mob)), 2, [] {
        auto store = std::make_shared<Creatures>();
        std::size_t n = scanAndLoad(*store);
        return std::pair{n, store};
    });
    // The lists are text, so their real file size is used here, comments and separators included.
    measureStore("spawn entry", static_cast<double>(fileSize(kSpawnList)), 4, [] {
        auto store = std::make_shared<Spawns>();
        store->load(kSpawnList, false);
        return std::pair{store->entries().size(), store};
    });
    measureStore("item", static_cast<double>(fileSize(kItemList)), 4, [] {
        // The store moves into a shared pointer, which the returned pair can hand on while keeping
        // the store alive.
        std::shared_ptr<Items> store = itemStore();
        store->load();
        return std::pair{store->items().size(), store};
    });
    return held;
}

} // namespace ulv::bench
