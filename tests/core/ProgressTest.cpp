// The long operations of the stores tell their caller how far they have come,
// so that the editor can keep its window painted meanwhile.

#include "creatures/Creatures.h"
#include "items/Items.h"
#include "platform/Folder.h"
#include "platform/Progress.h"
#include "spawns/Spawns.h"

#include "CreatureFiles.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace ulv;

namespace {

using Calls = std::vector<std::pair<std::size_t, std::size_t>>;

// The returned function keeps a reference to calls, so the vector must outlive every use of it.
ulv::Progress recordInto(Calls& calls)
{
    return [&calls](std::size_t done, std::size_t total) { calls.emplace_back(done, total); };
}

} // namespace

TEST(Progress, LongOperationsReportOftenAndEndAtTheirTotal)
{
    WorkDir dir;
    constexpr int kCreatures = 700;
    for (int i = 0; i < kCreatures; ++i)
        WorkDir::write("npc/c" + std::to_string(i), creatureFile("c" + std::to_string(i), Fill{'x'}));
    std::string items;
    // Three times kProgressBytes makes the list long enough for the three or more reports demanded
    // below; the spawn list is sized the same way.
    for (int i = 1; items.size() < 3 * ulv::kProgressBytes; ++i)
        items += std::to_string(i) + ",Espada,1.2,3.4.5.6.7,1,100,6,0,2,EF_HP,5\r\n";
    WorkDir::write("itemlist.csv", items);
    std::string spawns;
    for (int i = 0; spawns.size() < 3 * ulv::kProgressBytes; ++i)
        spawns += spawnEntry(i, {{"MinuteGenerate", 1}, {"MaxNumMob", 1}, {"StartX", 10}, {"StartY", 10}});
    WorkDir::write("NPCGener.txt", spawns);

    Creatures creatures;
    Items itemlist;
    itemlist.setSource(0, "itemlist.csv");
    Spawns spawnList;
    const std::size_t entries = kCreatures + 2; // and the folder's "." and ".."
    struct Case {
        const char* what;
        std::function<void(const ulv::Progress&)> run;
        std::size_t total;
    };
    // The cases share the stores and run in order: the rescan needs the first scan, the check and
    // the saves need the records loaded by the rescan, and the last save finds nothing changed
    // because the one before wrote everything.
    const std::vector<Case> cases = {
        {"creature scan", [&](const ulv::Progress& p) { creatures.scan("./npc/", p); }, entries},
        {"creature rescan, freeing the records first",
         [&](const ulv::Progress& p) {
             // Loads every record so that the scan has something to free. A failed ASSERT leaves
             // only this lambda, not the test.
             for (const auto& name : creatures.names())
                 ASSERT_TRUE(creatures.load(name));
             creatures.scan("./npc/", p);
             // The scan dropped the records, so they are loaded again for the cases that follow.
             for (const auto& name : creatures.names())
                 ASSERT_TRUE(creatures.load(name));
         },
         entries},
        {"check for changes on disk", [&](const ulv::Progress& p) { creatures.changedOnDisk(p); }, kCreatures},
        {"save all, every record changed",
         [&](const ulv::Progress& p) {
             for (auto& [key, record] : creatures.records())
                 record->gold += 1;
             // The total is two steps for each creature, 1400 for 700, and stays so when no record
             // needs writing.
             creatures.saveAll(p);
         },
         2 * kCreatures},
        {"save all, nothing changed", [&](const ulv::Progress& p) { creatures.saveAll(p); },
         2 * kCreatures},
        {"item list load", [&](const ulv::Progress& p) { ASSERT_GT(itemlist.load(p).count, 0); }, items.size()},
        {"spawn list load", [&](const ulv::Progress& p) { ASSERT_TRUE(spawnList.load("NPCGener.txt", false, p)); },
         spawns.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls calls;
        c.run(recordInto(calls));
        // Has to stop the test on failure, since back() on an empty vector is undefined.
        ASSERT_GE(calls.size(), 3u) << "reports along the way, not only at the end";
        EXPECT_EQ(calls.back(), std::make_pair(c.total, c.total));
        // Once the total is known, the count only grows towards it.
        std::size_t last = 0;
        for (const auto& [done, total] : calls) {
            // Reports made before the total is known may carry another one, and their counts
            // cannot be compared with the later ones.
            if (total != c.total)
                continue;
            // Equal counts in a row are allowed; only a step back fails.
            EXPECT_GE(done, last);
            EXPECT_LE(done, total);
            last = done;
        }
    }
}

TEST(Progress, ListingOfThousandsIsStillInByteOrder)
{
    // More entries than one sorted run, in random order on disk.
    WorkDir dir;
    std::vector<std::string> names;
    // The fixed seed gives the same names in every run, so a failure can be repeated.
    std::mt19937 random(5);
    // The running number after the letter keeps all 9000 names distinct even when the random part
    // repeats; a duplicate would leave fewer files than names.
    for (int i = 0; i < 9000; ++i)
        names.push_back(std::to_string(random() % 1000000) + (i % 3 ? "a" : "B") + std::to_string(i));
    for (const std::string& name : names)
        WorkDir::write("f/" + name, "");
    // std::string compares chars as unsigned bytes, the order expected of the listing, with B
    // before a. The two dot entries are put in front afterwards, for 9002 in all.
    std::sort(names.begin(), names.end());
    names.insert(names.begin(), {".", ".."});

    std::vector<ulv::FolderEntry> entries;
    Calls calls;
    ASSERT_TRUE(ulv::listFolder("f/", entries, recordInto(calls)));
    std::vector<std::string> listed;
    for (const auto& e : entries)
        listed.push_back(e.name);
    EXPECT_EQ(listed, names);
    EXPECT_GE(calls.size(), 3u);
}
