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

std::vector<CarriedItem> itemsCarriedBy(const Mob& creature)
{
    std::vector<CarriedItem> items;
    auto group = [&](SlotGroup which, const ItemSlot* slots, int count) {
        for (int i = 0; i < count; ++i)
            if (slots[i].item > 0)
                items.push_back({which, i, slots[i].item});
    };
    group(SlotGroup::equip, creature.equip, static_cast<int>(std::size(creature.equip)));
    group(SlotGroup::inventory, creature.inventory, static_cast<int>(std::size(creature.inventory)));
    return items;
}

void SpawnUses::add(int entry, const Spawn& spawn)
{
    for (auto& [role, name] : creatureNamesOf(spawn))
        byName_[std::move(name)].push_back({entry, role});
}

const std::vector<SpawnUses::Use>& SpawnUses::of(const std::string& creature) const
{
    static const std::vector<Use> none;
    auto it = byName_.find(creature);
    return it == byName_.end() ? none : it->second;
}

void ItemCarriers::add(const std::string& key, const Mob& creature)
{
    for (const auto& [group, slot, item] : itemsCarriedBy(creature))
        byItem_[item].push_back({key, group, slot});
}

const std::vector<ItemCarriers::Carrier>& ItemCarriers::of(std::int32_t item) const
{
    static const std::vector<Carrier> none;
    auto it = byItem_.find(item);
    return it == byItem_.end() ? none : it->second;
}

} // namespace ulv
