#pragma once
// The references between records of different files: the creatures a spawn
// entry names (Leader, Follower) and the items a creature carries (its item
// slots). `ulv check` follows them forwards, to find a name or an item that
// is not there; the editor's where-used lists follow them backwards, from an
// index made once over every record. Records only: no store is called.

#include "creatures/Mob.h"
#include "spawns/Spawn.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ulv {

enum class SpawnRole { leader, follower };
// "Leader", "Follower": the field's name.
const char* roleName(SpawnRole role);

enum class SlotGroup { equip, inventory };
// "equip", "inventory": the record's member.
const char* groupName(SlotGroup group);

struct CreatureName {
    SpawnRole role;
    std::string name; // a creature file's name
};
// The creatures an entry names, Leader before Follower; an empty name names none.
std::vector<CreatureName> creatureNamesOf(const Spawn& entry);

struct CarriedItem {
    SlotGroup group;
    int slot; // from 0, in the group
    std::int32_t item;
};
// The items a creature carries, equipment before inventory, each in slot
// order. A slot holding 0 is empty, and no item number is below 1.
std::vector<CarriedItem> itemsCarriedBy(const Mob& creature);

// Which spawn entries name a creature: made by add() over every entry.
class SpawnUses {
public:
    struct Use {
        int entry;
        SpawnRole role;
    };
    void add(int entry, const Spawn& spawn);
    void clear() { byName_.clear(); }
    // The entries naming `creature` (a file name), in the order they were
    // added, Leader before Follower within one.
    const std::vector<Use>& of(const std::string& creature) const;

private:
    std::unordered_map<std::string, std::vector<Use>> byName_;
};

// Which creatures carry one item: add() over every creature keeps the slots
// that hold it. One pass over the records for the item asked about costs
// less than an index of every slot of every creature, which each edit of a
// creature would have to bring up to date.
class ItemCarriers {
public:
    struct Carrier {
        std::string creature; // the record's key
        SlotGroup group;
        int slot;
    };
    explicit ItemCarriers(std::int32_t item) : item_(item) {}
    void add(const std::string& key, const Mob& creature);
    // The slots holding the item, in the order their creatures were added,
    // each creature's as itemsCarriedBy orders them.
    const std::vector<Carrier>& found() const { return found_; }

private:
    std::int32_t item_;
    std::vector<Carrier> found_;
};

} // namespace ulv
