/*
 * Checks the links between spawn entries, creatures and items in both directions. Going forward,
 * creatureNamesOf and itemsCarriedBy list what one record refers to, and small helpers turn each
 * reference into a line of text. Going back, SpawnUses and ItemCarriers are filled through add and
 * then asked who uses a name or an item. The expected lists are compared as ordered vectors, so
 * the order of the references is checked along with their content.
 */
#include "creatures/CrossReferences.h"
#include "platform/FixedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ulv;

namespace {

// An empty string leaves that role without a creature, which is how the cases build entries that
// are half filled or blank.
Spawn entry(const std::string& leader, const std::string& follower)
{
    Spawn s;
    setFixed(s.Leader, leader);
    setFixed(s.Follower, follower);
    return s;
}

// "Leader:Lobo" and "inventory[3]:17": what a reference reads like in a failure.
std::vector<std::string> namesOf(const Spawn& s)
{
    std::vector<std::string> out;
    for (const auto& [role, name] : creatureNamesOf(s))
        out.push_back(std::string(roleName(role)) + ":" + name);
    return out;
}

// The slot number counts within its group, so the group name has to be part of the text: equip[0]
// and inventory[0] are different places.
std::vector<std::string> itemsOf(const Mob& m)
{
    std::vector<std::string> out;
    for (const auto& [group, slot, item] : itemsCarriedBy(m))
        out.push_back(std::string(groupName(group)) + "[" + std::to_string(slot) + "]:" + std::to_string(item));
    return out;
}

} // namespace

TEST(CrossReferences, AnEntryNamesItsLeaderThenItsFollowerAndNoEmptyName)
{
    struct Case {
        std::string leader, follower;
        std::vector<std::string> names;
        const char* why;
    };
    const Case cases[] = {
        {"Lobo", "Kobold", {"Leader:Lobo", "Follower:Kobold"}, "both, Leader first"},
        {"Lobo", "", {"Leader:Lobo"}, "an empty Follower names nothing"},
        {"", "Kobold", {"Follower:Kobold"}, "an empty Leader names nothing"},
        {"", "", {}, "an entry without creatures"},
        {"Lobo", "Lobo", {"Leader:Lobo", "Follower:Lobo"}, "one creature in both roles counts twice"},
        {"Lobo_de_quinze", "", {"Leader:Lobo_de_quinze"}, "a name filling the whole field"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesOf(entry(c.leader, c.follower)), c.names) << c.why;
}

TEST(CrossReferences, ACreatureCarriesTheItemsOfItsFilledSlotsEquipmentFirst)
{
    // The slots not set below must start with an item below 1, or they would turn up in the list
    // as well.
    Mob m;
    m.inventory[63].item = 9;
    m.inventory[3].item = 17;
    m.equip[0].item = 5;
    m.equip[15].item = 2417;
    m.equip[7].item = -3; // no item number is below 1
    m.inventory[4].item = 0;
    EXPECT_EQ(itemsOf(m),
              (std::vector<std::string>{"equip[0]:5", "equip[15]:2417", "inventory[3]:17", "inventory[63]:9"}));
    EXPECT_TRUE(itemsCarriedBy(Mob{}).empty()) << "an all-zero creature carries nothing";
}

TEST(CrossReferences, SpawnUsesAnswerWhichEntriesNameACreature)
{
    // The caller numbers the entries. The gaps in 0, 4, 7 tell an entry's number from its position
    // in the order of adding, which would give 0, 1, 2.
    SpawnUses uses;
    uses.add(0, entry("Lobo", "Kobold"));
    uses.add(4, entry("Kobold", ""));
    uses.add(7, entry("Lobo", "Lobo"));
    struct Case {
        std::string creature;
        std::vector<std::pair<int, SpawnRole>> uses;
    };
    // Entry 7 has Lobo in both roles and so answers twice, leader first. The empty name finds
    // nothing although entry 4 was added with an empty Follower.
    const Case cases[] = {
        {"Lobo", {{0, SpawnRole::leader}, {7, SpawnRole::leader}, {7, SpawnRole::follower}}},
        {"Kobold", {{0, SpawnRole::follower}, {4, SpawnRole::leader}}},
        {"lobo", {}}, // file names are told apart by case
        {"", {}},
        {"Aranha", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, SpawnRole>> found;
        for (const auto& use : uses.of(c.creature))
            found.emplace_back(use.entry, use.role);
        EXPECT_EQ(found, c.uses) << c.creature;
    }
    uses.clear();
    EXPECT_TRUE(uses.of("Lobo").empty()) << "clear forgets every entry";
}

TEST(CrossReferences, ItemCarriersAnswerWhichCreaturesCarryAnItem)
{
    Mob kobold, lobo;
    kobold.equip[3].item = 17;
    kobold.inventory[0].item = 17;
    lobo.inventory[10].item = 17;
    lobo.inventory[11].item = 2;
    struct Case {
        int item;
        std::vector<std::string> carriers;
    };
    const Case cases[] = {
        {17, {"Kobold equip 3", "Kobold inventory 0", "Lobo inventory 10"}},
        {2, {"Lobo inventory 11"}},
        {0, {}}, // an empty slot carries nothing
        {99, {}},
    };
    for (const auto& c : cases) {
        // The item is fixed at construction, so each case needs a new object and adds both
        // creatures again. Carriers come back in the order they were added, and by group and slot
        // within one creature.
        ItemCarriers carriers(c.item);
        carriers.add("Kobold", kobold);
        carriers.add("Lobo", lobo);
        std::vector<std::string> found;
        for (const auto& [creature, group, slot] : carriers.found())
            found.push_back(creature + " " + groupName(group) + " " + std::to_string(slot));
        EXPECT_EQ(found, c.carriers) << c.item;
    }
}
