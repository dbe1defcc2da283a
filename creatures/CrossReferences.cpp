/*
 * Gathers the creature names in a spawn entry and the item numbers in a creature's slots, as plain
 * lists or as where-used results. Both forms go through one shared walk per kind of record, so
 * they agree on order and on what counts as empty. SpawnUses indexes every name it is given, while
 * ItemCarriers keeps only the slots that match its one item.
 */
#include "creatures/CrossReferences.h"

#include "platform/FixedText.h"

#include <iterator>

namespace ulv {

const char* roleName(SpawnRole role)
{
    return role == SpawnRole::leader ? "Leader" : "Follower";
}

const char* groupName(SlotGroup group)
{
    return group == SlotGroup::equip ? "equip" : "inventory";
}

std::vector<CreatureName> creatureNamesOf(const Spawn& entry)
{
    std::vector<CreatureName> names;
    for (auto [role, field] :
         {std::pair{SpawnRole::leader, &entry.Leader}, std::pair{SpawnRole::follower, &entry.Follower}}) {
        std::string name = getFixed(*field);
        if (!name.empty())
            names.push_back({role, std::move(name)});
    }
    return names;
}

namespace {

// Calls `carried(group, slot, item)` for each slot that holds an item.
template <typename Carried> void forEachCarried(const Mob& creature, Carried carried)
{
    auto group = [&](SlotGroup which, const ItemSlot* slots, int count) {
        for (int i = 0; i < count; ++i)
            if (slots[i].item > 0)
                carried(which, i, std::int32_t{slots[i].item});
    };
    group(SlotGroup::equip, creature.equip, static_cast<int>(std::size(creature.equip)));
    group(SlotGroup::inventory, creature.inventory, static_cast<int>(std::size(creature.inventory)));
}

} // namespace

std::vector<CarriedItem> itemsCarriedBy(const Mob& creature)
{
    std::vector<CarriedItem> items;
    forEachCarried(creature, [&](SlotGroup group, int slot, std::int32_t item) {
        items.push_back({group, slot, item});
    });
    return items;
}

void SpawnUses::add(int entry, const Spawn& spawn)
{
    // The names belong to this loop's own list, so they can be moved into the keys. An entry with
    // one creature in both roles adds two uses under that name.
    for (auto& [role, name] : creatureNamesOf(spawn))
        byName_[std::move(name)].push_back({entry, role});
}

const std::vector<SpawnUses::Use>& SpawnUses::of(const std::string& creature) const
{
    // An unknown name must return a reference too, so all such calls share this empty list.
    static const std::vector<Use> none;
    auto it = byName_.find(creature);
    return it == byName_.end() ? none : it->second;
}

void ItemCarriers::add(const std::string& key, const Mob& creature)
{
    forEachCarried(creature, [&](SlotGroup group, int slot, std::int32_t item) {
        // Slots with an item of 0 or less never get here, so an item_ of 0 finds nothing rather
        // than each free slot.
        if (item == item_)
            found_.push_back({key, group, slot});
    });
}

} // namespace ulv
