/*
 * Checks that a generated sample folder is repeatable, can be read by the program's own stores,
 * and passes `ulv check` unless faults are asked for. Most tests call writeFolder with options
 * from sizes(), then either load the result through Creatures, Spawns, Effects and Items or
 * compare raw bytes. The command line test takes a folder written directly by writeFolder as its
 * reference for what `ulv gen` makes. writeFolder refuses a folder that already holds files, so
 * each call needs a new or empty target. The seeds are fixed, so thresholds such as "more than
 * half" give the same result on every run.
 */
#include "sample/Generator.h"
#include "creatures/Creatures.h"
#include "items/Effects.h"
#include "items/Items.h"
#include "platform/FixedText.h"
#include "spawns/Spawns.h"

#include "RunUlv.h"
#include "WorkDir.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

// Seed 1 is also what `ulv gen` uses when none is given, as the "defaults" case below expects.
// `faults` keeps its own default, and a test that wants faults sets it on the result.
ulv::gen::Options sizes(int creatures, int spawns, int items, std::uint64_t seed = 1)
{
    ulv::gen::Options o;
    o.creatures = creatures;
    o.spawns = spawns;
    o.items = items;
    o.seed = seed;
    return o;
}

// A failed ASSERT returns from this helper only. The calling test is marked as failed but goes on
// with whatever was written.
void generate(const std::string& dir, const ulv::gen::Options& options)
{
    std::string error;
    ASSERT_TRUE(ulv::gen::writeFolder(dir, options, error)) << error;
}

// Every file of a folder tree, by relative path.
std::map<std::string, std::string> contents(const fs::path& root)
{
    // Keys are relative to `root`, so two folders of different names compare equal when their
    // files do. Folders themselves are not listed.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).string()] = WorkDir::read(e.path());
    return files;
}

bool hasLoneLineFeed(const std::string& text)
{
    // A line feed at index 0 counts as lone, and testing for that first keeps the code from
    // reading before the text. In "a\r\nb\n" the one at index 2 passes and the one at index 4,
    // after 'b', is found.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return true;
    return false;
}

} // namespace

TEST(Generator, SameSeedGivesTheSameBytesAndAnotherSeedOthers)
{
    WorkDir dir;
    generate("a", sizes(30, 20, 50, 7));
    generate("b", sizes(30, 20, 50, 7));
    generate("c", sizes(30, 20, 50, 8));
    auto a = contents("a");
    // One file per creature, plus NPCGener.txt, itemlist.csv and ItemEffect.h.
    EXPECT_EQ(a.size(), 30u + 3u);
    EXPECT_EQ(a, contents("b"));
    auto c = contents("c");
    // Only the two lists are required to change with the seed; ItemEffect.h is not compared.
    for (const char* file : {"NPCGener.txt", "itemlist.csv"})
        EXPECT_NE(a[file], c[file]) << file;
}

TEST(Generator, CreaturesAreValidFilesWithUniqueNames)
{
    WorkDir dir;
    // Large enough for the uncommon shapes counted below, such as names of full width, to turn up.
    const int n = 600;
    generate("w", sizes(n, 0, 0));
    Creatures store;
    ASSERT_EQ(store.scan("w/npc/"), n);
    std::set<std::string> names;
    int fullWidthNames = 0, unusedBytesSet = 0, withInventory = 0;
    for (const auto& file : store.names()) {
        ASSERT_TRUE(store.load(file));
        const Mob& m = *store.find(file);
        std::string name = ulv::getFixed(m.name);
        // The name inside must match the file's name, or check would report the creature as
        // creature-name.
        EXPECT_EQ(name, file);
        EXPECT_TRUE(Creatures::isValidName(name)) << name;
        EXPECT_TRUE(names.insert(name).second) << name;
        // Adds 1 when the name has 16 characters.
        fullWidthNames += name.size() == 16;
        // The store copies statusCopy over status on load: compare the file.
        std::string bytes = WorkDir::read("w/npc/" + file);
        // Both status blocks are 28 bytes and lie end to end, 36 + 28 = 64. They must already
        // agree in the file, since the loaded record would show them equal whatever the file held.
        EXPECT_EQ(bytes.substr(36, 28), bytes.substr(64, 28)) << name;
        EXPECT_GT(m.status.level, 0);
        // The || gives one true or false per creature, so several set bytes in one record still
        // add 1. The test asks for more than 600 / 10 = 60 such creatures.
        unusedBytesSet += m.unused18[0] || m.unused742 || m.unused748[1];
        // Stops at the first item so that a creature counts once, however much it carries.
        for (const auto& slot : m.inventory)
            if (slot.item) {
                ++withInventory;
                break;
            }
    }
    EXPECT_GT(fullWidthNames, 0);
    EXPECT_GT(unusedBytesSet, n / 10);
    EXPECT_GT(withInventory, n / 2);
}

TEST(Generator, SpawnListHasEveryKeywordAndAFewFaultyEntries)
{
    WorkDir dir;
    // A multiple of 15, as the faulty entries are expected at one in fifteen.
    const int m = 150;
    generate("w", sizes(20, m, 0));
    std::string text = WorkDir::read("w/NPCGener.txt");
    EXPECT_FALSE(hasLoneLineFeed(text));

    std::set<std::string> keywords;
    std::istringstream lines(text);
    // Only the first word of a line can be a keyword. On a blank line the extraction fails and the
    // lookup is not reached. The set holds each keyword once, so 45 means that many different ones
    // appeared.
    for (std::string line, word; std::getline(lines, line);) {
        std::istringstream words(line);
        if (words >> word && findSpawnKeyword(word))
            keywords.insert(word);
    }
    EXPECT_EQ(keywords.size(), 45u);
    EXPECT_NE(text.find("// comment:"), std::string::npos);

    Spawns store;
    ASSERT_TRUE(store.load("w/NPCGener.txt", false));
    ASSERT_EQ(store.entries().size(), std::size_t(m));
    int dropped = 0, omittedPoints = 0;
    for (const auto& [number, s] : store.entries()) {
        // Counts the entries that fail the save test, where 150 / 15 = 10 are expected.
        dropped += !passesSaveTest(*s);
        // A point counts only if it holds data and is still not valid, so a point that was simply
        // left empty does not. Ten are expected over the whole list.
        for (RoutePoint p : kPointsAfterStart)
            omittedPoints += hasRouteData(*s, p) && !isValidPoint(*s, p);
        EXPECT_FALSE(ulv::getFixed(s->Leader).empty());
    }
    EXPECT_EQ(dropped, m / 15);
    EXPECT_EQ(omittedPoints, m / 15);
    // Loading the list must leave 20 creatures and three other files; a backup anywhere under the
    // work folder would be a 24th.
    EXPECT_EQ(contents(".").size(), 20u + 3u) << "no backup written";
}

TEST(Generator, ItemListReadsWholeWithGroupsAndKnownAdds)
{
    WorkDir dir;
    const int k = 400;
    generate("w", sizes(0, 0, k));
    std::string text = WorkDir::read("w/itemlist.csv");
    EXPECT_FALSE(hasLoneLineFeed(text));

    Effects effects;
    // Read before the items, because each add below is looked up among these names.
    ASSERT_EQ(effects.read("w/ItemEffect.h"), int(ulv::gen::effectNames().size()));
    EXPECT_GE(effects.names().size(), 100u);

    Items list;
    list.setSource(0, "w/itemlist.csv");
    // All 400 rows must be taken in, so a row that the reader drops fails here before any field is
    // looked at.
    ASSERT_EQ(list.load().count, k);
    int dotSeconds = 0, levels = 0, withAdds = 0;
    for (const auto& [key, item] : list.items()) {
        EXPECT_GE(item.number, 1);
        EXPECT_FALSE(item.name.empty());
        // These counters only prove that the optional fields are used at all. Adds have the
        // stricter bound, more than 200 of the 400 items.
        dotSeconds += item.dotSecond != 0;
        levels += item.reqLevel != 0;
        withAdds += !item.adds.empty();
        for (const auto& [name, value] : item.adds)
            EXPECT_EQ(effects.names().count(name), 1u) << name;
    }
    EXPECT_GT(dotSeconds, 0);
    EXPECT_GT(levels, 0);
    EXPECT_GT(withAdds, k / 2);
}

TEST(Generator, RefusesAFolderThatHoldsFiles)
{
    WorkDir dir;
    WorkDir::write("w/NPCGener.txt", "keep me");
    std::string error;
    // The old file must keep its bytes and w/npc must not appear, which shows that the refusal
    // comes before anything is written.
    EXPECT_FALSE(ulv::gen::writeFolder("w", sizes(3, 3, 3), error));
    EXPECT_NE(error.find("não é uma pasta vazia"), std::string::npos) << error;
    EXPECT_EQ(WorkDir::read("w/NPCGener.txt"), "keep me");
    EXPECT_FALSE(fs::exists("w/npc"));

    WorkDir::write("file", "data");
    EXPECT_FALSE(ulv::gen::writeFolder("file", sizes(3, 3, 3), error));
    EXPECT_EQ(WorkDir::read("file"), "data");

    // A folder that exists is accepted as long as it is empty.
    fs::create_directory("empty");
    EXPECT_TRUE(ulv::gen::writeFolder("empty", sizes(3, 3, 3), error)) << error;
}

// `ulv gen` with the options in any order makes the folder the generator
// makes from them; a bad command line makes nothing and says why.
TEST(Generator, ParsesItsCommandLine)
{
    // When `ok` is false the counts and the seed are not used. `faults` comes last with a default,
    // so only the case that wants it has to name it.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int creatures, spawns, items;
        std::uint64_t seed;
        const char* why;
        bool faults = false;
    };
    // The edges come in pairs: 18446744073709551615 is the largest 64-bit seed and one more is
    // refused. --faults takes no value, so the "d" after it is still the folder.
    const Case cases[] = {
        {{"d"}, true, 40, 30, 120, 1, "defaults"},
        {{"--seed", "18446744073709551615", "d", "--items", "0", "--creatures", "5", "--spawns", "6"},
         true,
         5,
         6,
         0,
         18446744073709551615ull,
         "options in any order, largest seed"},
        {{}, false, 0, 0, 0, 0, "no folder"},
        {{"d", "e"}, false, 0, 0, 0, 0, "two folders"},
        {{"d", "--items"}, false, 0, 0, 0, 0, "option without value"},
        {{"d", "--items", "-1"}, false, 0, 0, 0, 0, "negative count"},
        {{"d", "--items", "-0"}, false, 0, 0, 0, 0, "a count is digits only"},
        {{"d", "--items", "12x"}, false, 0, 0, 0, 0, "trailing letters"},
        {{"d", "--items", "10000001"}, false, 0, 0, 0, 0, "above the largest count"},
        {{"d", "--seed", "18446744073709551616"}, false, 0, 0, 0, 0, "seed beyond 64 bits"},
        {{"d", "--size", "3"}, false, 0, 0, 0, 0, "unknown option"},
        {{"--faults", "d", "--creatures", "7"}, true, 7, 30, 120, 1, "faults asked for", true},
    };
    for (const auto& c : cases) {
        WorkDir dir;
        std::vector<std::string> args{"gen"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const UlvResult r = runUlv(args);
        EXPECT_EQ(r.status == 0, c.ok) << c.why << "\n" << r.err;
        if (c.ok) {
            std::string error;
            ulv::gen::Options options = sizes(c.creatures, c.spawns, c.items, c.seed);
            options.faults = c.faults;
            // The reference is made beside d in the same work folder, from the numbers the command
            // line should have been read as.
            ASSERT_TRUE(ulv::gen::writeFolder("expected", options, error)) << error;
            for (const auto& e : fs::recursive_directory_iterator("expected")) {
                // Turns expected/npc/X into d/npc/X, so each entry is compared with its
                // counterpart.
                const fs::path made = "d" / fs::relative(e.path(), "expected");
                EXPECT_EQ(fs::is_directory(made), e.is_directory()) << c.why << ": " << made;
                if (e.is_regular_file()) {
                    EXPECT_EQ(WorkDir::read(made), WorkDir::read(e.path())) << c.why << ": " << made;
                }
            }
        } else {
            // A refused command line has status 2 and d does not exist, so the whole line is
            // judged before the folder is created.
            EXPECT_EQ(r.status, 2) << c.why;
            EXPECT_FALSE(r.err.empty()) << c.why;
            EXPECT_FALSE(fs::exists("d")) << c.why;
        }
    }
}

// The references of a generated folder resolve: spawn leaders and followers
// are creatures, creature slots hold items of the list, item adds are
// effects of ItemEffect.h, so `ulv check` finds nothing. Asked for faults,
// it plants one or more of every kind check reports, and the creatures' other
// bytes are those of the folder without them.
TEST(Generator, AFolderChecksCleanUnlessFaultsAreAsked)
{
    struct Case {
        int creatures, spawns, items;
        std::uint64_t seed;
    };
    // The last case is the tight one: with 2 creatures, 3 entries and a single item there must
    // still be room for a fault of all five kinds.
    for (const Case c : {Case{40, 30, 120, 1}, Case{300, 60, 400, 9}, Case{2, 3, 1, 5}}) {
        WorkDir dir;
        generate("clean", sizes(c.creatures, c.spawns, c.items, c.seed));
        UlvResult r = runUlv({"check", "clean"});
        EXPECT_EQ(r.status, 0) << c.creatures << "\n" << r.out.substr(0, 2000);
        EXPECT_NE(r.out.find("; 0 problemas\n"), std::string::npos) << r.out.substr(0, 2000);

        ulv::gen::Options faulty = sizes(c.creatures, c.spawns, c.items, c.seed);
        faulty.faults = true;
        generate("faulty", faulty);
        r = runUlv({"check", "faulty", "--json"});
        EXPECT_EQ(r.status, 1) << c.creatures;
        const auto report = nlohmann::json::parse(r.out);
        std::set<std::string> kinds;
        // A set, since a kind may be planted more than once and only its presence matters.
        for (const auto& finding : report["findings"])
            kinds.insert(finding["kind"].get<std::string>());
        EXPECT_EQ(kinds, (std::set<std::string>{"spawn-creature", "slot-item", "creature-name", "item-repeated",
                                                "item-effect"}))
            << c.creatures;
        // Only the item slots differ (a creature's look included), and one
        // file's name.
        const auto clean = contents("clean/npc");
        // Keyed by the name field and not by the file name, because one fault renames a file and
        // leaves the name inside it. In the clean folder both are the same, so the keys of the two
        // maps meet.
        std::map<std::string, std::string> planted;
        for (const auto& [file, bytes] : contents("faulty/npc"))
            planted[ulv::getFixed(reinterpret_cast<const Mob*>(bytes.data())->name)] = bytes;
        ASSERT_EQ(clean.size(), planted.size());
        for (const auto& [file, bytes] : clean) {
            ASSERT_TRUE(planted.count(file)) << file;
            Mob x, y;
            std::memcpy(&x, bytes.data(), sizeof x);
            std::memcpy(&y, planted[file].data(), sizeof y);
            // Gives x the items of y, so that planted items no longer count as a difference and
            // the memcmp below covers every other byte, unused ones included.
            for (int k = 0; k < 16; ++k)
                x.equip[k].item = y.equip[k].item;
            for (int k = 0; k < 64; ++k)
                x.inventory[k].item = y.inventory[k].item;
            EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << file;
        }
    }
}
