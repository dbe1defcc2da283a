#pragma once
// The workloads of ulv-bench. Each runs in the current folder, a working
// folder made by the generator with the counts of its size.

#include "bench/Harness.h"

#include <memory>
#include <string>
#include <vector>

class Creatures;
class Itemlist;
class Spawns;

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

// The store workloads: loading and saving each kind of file against the
// plain system calls that move the same bytes. The stores they save are
// loaded once, on construction.
class CoreBench {
public:
    explicit CoreBench(const DataSize& size);
    ~CoreBench();

    std::vector<Workload> workloads();
    std::vector<Held> heldMemory();

    // What the stores hold after loading this folder, for checking results.
    std::size_t creatureCount() const { return creatureCount_; }
    std::size_t spawnCount() const { return spawnCount_; }
    std::size_t itemCount() const { return itemCount_; }

private:
    Workload creatureLoad();
    Workload creatureSaveAll();
    Workload spawnLoad();
    Workload spawnSave();
    Workload itemLoad();
    Workload itemSave();

    DataSize size_;
    std::size_t creatureCount_ = 0, spawnCount_ = 0, itemCount_ = 0;
    std::unique_ptr<Creatures> savedCreatures_;
    std::unique_ptr<Spawns> savedSpawns_;
    std::unique_ptr<Itemlist> savedItems_;
    std::string spawnBytes_; // what saving the spawn list writes
    std::string itemBytes_;  // what saving the item list writes
    std::string readBuffer_; // the floors read into this, sized once
    // The fresh stores of the load workloads, made and dropped untimed.
    std::unique_ptr<Creatures> creatures_;
    std::unique_ptr<Spawns> spawns_;
    std::unique_ptr<Itemlist> items_;
};

// The editor's own buttons on the offscreen platform against the store calls
// they make. Empty when this build has no editor; a row per workload that
// says why when a page is missing.
std::vector<Row> measureGui(const DataSize& size, const CoreBench& core, int repetitions,
                            const std::string& only);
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
