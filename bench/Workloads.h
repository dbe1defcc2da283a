#pragma once
// The workloads of ulv-bench. Each runs in the current folder, a working
// folder made by the generator with the counts of its size.

#include "bench/Harness.h"

#include <memory>
#include <string>
#include <vector>

namespace ulv {
class Creatures;
class Items;
class Spawns;
struct Mob;
} // namespace ulv

namespace ulv::bench {

struct DataSize {
    std::string name;
    int creatures = 0;
    int spawns = 0;
    int items = 0;
};

// Memory a store holds per record once it has loaded its file.
struct Held {
    std::string record;
    long long records = 0;
    double heldPerRecord = 0;
    double fileBytesPerRecord = 0;
    double target = 0; // the largest acceptable multiple of the file bytes; 0 for none
};

// The programs that the whole-process workloads start: our own list loader
// (ulv-bench-load, beside ulv-bench), the Python interpreter that runs the
// peer readers and the command-line tool ulv (in the build's cli/ folder); an
// empty path leaves those workloads out.
struct Programs {
    std::string loader;
    std::string python;
    std::string ulv;
};

// The store workloads: loading and saving each kind of file against the
// plain system calls that move the same bytes, "Salvar todos" with few
// records changed against all of them changed, and the parse-bound lists
// read by a whole process of ours against a Python reader. The stores they
// save are loaded once, on construction.
class CoreBench {
public:
    CoreBench(const DataSize& size, const Programs& programs);
    ~CoreBench();

    std::vector<Workload> workloads();
    std::vector<Held> heldMemory();

    // What the stores hold after loading this folder, for checking results.
    std::size_t creatureCount() const { return creatureCount_; }
    std::size_t spawnCount() const { return spawnCount_; }
    std::size_t itemCount() const { return itemCount_; }

private:
    Workload creatureLoad();
    Workload creatureSaveEvery();
    Workload creatureOverwrite();
    Workload creatureSaveFew();
    Workload spawnLoad();
    Workload spawnSave();
    Workload itemLoad();
    Workload itemSave();
    Workload itemRead();
    Workload spawnRead();
    // `ulv creatures table` and an `ulv creatures apply` of that table, which
    // changes nothing, against reading every creature file.
    Workload creatureTable();
    Workload creatureApplyUnchanged();
    // The compare of two working folders (this one and a copy of it with a
    // few creatures changed) against reading both folders with the same
    // readers, keeping nothing.
    Workload folderCompare();
    // Makes that copy: the creature folder, the spawn list and the item
    // list, with the gold of every hundredth creature one higher; the number
    // of creatures changed.
    std::size_t makeChangedCopy();
    // A workload of ulv's timed against reading every creature file.
    Workload ulvAgainstReads(const std::string& name);
    // Where those workloads keep the table, beside the working folder.
    std::string tablePath() const;
    // A workload that reads `list` in a whole process of ours against the
    // Python `script`, both printing the number of records they read.
    Workload listRead(const std::string& name, const std::string& reference, const std::string& kind,
                      const std::string& list, const char* script, std::size_t expected);

    // Changes the bytes of `records` in memory, so that the next
    // "Salvar todos" has them to write; after it, checks that each file holds
    // its record.
    void change(const std::vector<Mob*>& records);
    void checkSaved(const std::vector<Mob*>& records, const std::string& what);
    // "Salvar todos" after changing `records`, checked afterwards.
    Side saveAllChanged(const std::vector<Mob*>& records, const std::string& what);
    // What a save without a temporary file and without a flush does: each
    // existing file of the floor's folder emptied and written again.
    Side overwriteFloor();

    DataSize size_;
    Programs programs_;
    std::size_t creatureCount_ = 0, spawnCount_ = 0, itemCount_ = 0;
    std::unique_ptr<Creatures> savedCreatures_;
    std::vector<Mob*> everyCreature_; // the records of savedCreatures_, in key order
    std::vector<Mob*> tenCreatures_;  // ten of them, spread over the key order
    std::unique_ptr<Spawns> savedSpawns_;
    std::unique_ptr<Items> savedItems_;
    std::string spawnBytes_; // what saving the spawn list writes
    std::string itemBytes_;  // what saving the item list writes
    std::string readBuffer_; // the floors read into this, sized once
    // The fresh stores of the load workloads, made and dropped untimed.
    std::unique_ptr<Creatures> creatures_;
    std::unique_ptr<Spawns> spawns_;
    std::unique_ptr<Items> items_;
};

// The editor's own buttons on the offscreen platform against the store calls
// they make. Empty when this build has no editor; a row per workload that
// says why when a page is missing.
std::vector<Row> measureGui(const DataSize& size, const CoreBench& core, int repetitions,
                            const std::string& only);
// How long the editor's Load buttons and "Salvar todos" keep its event loop
// from turning, in the working folder of `size` (whose item list holds
// `items` records). Only the creature page's buttons unless `everyPage`.
std::vector<Stall> measureStalls(const DataSize& size, std::size_t items, int repetitions,
                                 bool everyPage, const std::string& only);
// The "Tabela" page with every creature of the working folder of `size`:
// scrolling page by page, a filter typed key by key, sorts, "Alterar campo…"
// and its undo. `held` gets the memory the window holds per creature with
// the table shown.
std::vector<Stall> measureTable(const DataSize& size, int repetitions, const std::string& only,
                                std::vector<Held>& held);
bool guiBuilt();
// The application object of the GUI rows, for as long as this lives. Made
// before anything else touches Qt. The editor's settings file and Qt's
// runtime files go to `privateFolder` (owner-only), not to the user's home.
class GuiSession {
public:
    GuiSession(int& argc, char** argv, const std::string& privateFolder);
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;
};

} // namespace ulv::bench
