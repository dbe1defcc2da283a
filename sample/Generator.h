#pragma once
// Sample server data: a deterministic, seeded generator of working folders
// (npc/, NPCGener.txt, itemlist.csv, ItemEffect.h) for the demo folder, the
// tests and the benchmarks. The same options always give the same bytes.

#include "creatures/Mob.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ulv::gen {

struct Options {
    int creatures = 40;
    int spawns = 30;
    int items = 120;
    std::uint64_t seed = 1;
    // Whether the folder holds references that `ulv check` reports: creature
    // slots with numbers the item list leaves out, a creature file whose name
    // differs from its name field, a spawn Follower without a creature, a
    // repeated item with an undefined add. Without it the references resolve.
    bool faults = false;
};

// Counts above this are refused: they would only fill the disk.
inline constexpr int kMaxCount = 10'000'000;

// N creature records with unique names of at most 16 bytes, whose item slots
// hold numbers of `items` (any number up to 6500 when it is empty).
std::vector<Mob> creatures(int count, std::uint64_t seed, const std::vector<int>& items = {});

// The effect names that ItemEffect.h defines, in file order.
const std::vector<std::string>& effectNames();
// ItemEffect.h as it lies on disk (CR LF).
std::string effectHeader();

// NPCGener.txt as it lies on disk (CR LF): `count` entries in the list
// writer's layout, leaders and followers taken from `names`, with a few
// entries that fail the save test and a few segments that would be omitted.
std::string spawnList(int count, const std::vector<std::string>& names, std::uint64_t seed);

// itemlist.csv as it lies on disk (CR LF): `count` item lines in the layout
// the item reader reads, with groups and adds named after effectNames();
// each line's number is added to `numbers` when given.
std::string itemList(int count, std::uint64_t seed, std::vector<int>* numbers = nullptr);

// Writes a whole working folder into `dir`, which must be missing or empty so
// that no existing server data is ever overwritten. False with a message
// (Portuguese, for the user) in `error` on failure.
bool writeFolder(const std::string& dir, const Options& options, std::string& error);

} // namespace ulv::gen
