// Files that other tools or people got wrong: binary garbage, zero bytes
// inside lines, lines of several megabytes, numbers beyond every range, and a
// creature folder of odd sizes and dangerous names. Nothing crashes, nothing
// is written where it should not be, and the readers keep their C-library
// rules.

#include "creatures/Creatures.h"
#include "items/Effects.h"
#include "items/Items.h"
#include "platform/FixedText.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"
#include "spawns/Spawns.h"

#include "CreatureFiles.h"
#include "WorkDir.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace ulv;

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The bytes follow from the seed alone, since mt19937 is fully specified, so a failure traced to
// "seed 3" can be repeated by running that seed again. A second pass plants separators among the
// random bytes, which gives the readers lines and fields to take apart instead of one shapeless
// run.
std::string garbage(std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(rng());
    // Line ends and the characters the readers look for, now and then.
    const char marks[] = {'\n', '\r', '#', ',', ' ', '\t', '/', '.', '\0'};
    // Steps are 1 to 40 bytes long, so byte 0 is always replaced by a mark and no two marks are
    // more than 40 bytes apart. `marks` is a plain char array without a terminator of its own:
    // sizeof gives 9, and the zero byte listed last is one of the marks drawn.
    for (std::size_t i = 0; i < size; i += 1 + rng() % 40)
        bytes[i] = marks[rng() % sizeof marks];
    return bytes;
}

// Needs a WorkDir alive in the caller, because the list is written under a relative name and
// replaces the one from an earlier call. The load is checked with EXPECT because ASSERT returns
// without a value and cannot stand in a function that returns a store.
Spawns loadSpawns(const std::string& diskBytes)
{
    WorkDir::write("NPCGener.txt", diskBytes);
    Spawns store;
    EXPECT_TRUE(store.load("NPCGener.txt", false));
    return store;
}

// The count that load() returns is not looked at here: some callers pass lines that hold no item,
// and they judge the result by items() instead.
Items loadItems(const std::string& diskBytes)
{
    WorkDir::write("itemlist.csv", diskBytes);
    Items store;
    store.setSource(0, "itemlist.csv");
    store.load();
    return store;
}

Effects readEffects(const std::string& diskBytes)
{
    WorkDir::write("ItemEffect.h", diskBytes);
    Effects table;
    table.read("ItemEffect.h");
    return table;
}

std::string text(const char (&field)[80]) { return ulv::getFixed(field); }

// The s suffix keeps the zero byte in the set of characters searched for; as a plain C string the
// set would end before it. An empty field fails too, so callers that allow one must test for it
// first, as is done for item names but not for add names.
bool noSeparator(const std::string& field)
{
    return !field.empty() && field.find_first_of(" ,\n\0"s) == std::string::npos;
}

} // namespace

TEST(HostileFiles, BinaryGarbageAsEveryTextFile)
{
    WorkDir dir;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string bytes = garbage(64 * 1024, seed);

        // The list written from garbage reads back to the same list.
        Spawns spawns = loadSpawns(bytes);
        // Keys must run 0, 1, 2 and so on without a gap, however broken the input was.
        int number = 0;
        for (const auto& [key, spawn] : spawns.entries())
            ASSERT_EQ(key, number++);
        // The reload is compared with the number written, not with the number loaded, because a
        // save leaves out spawns that fail its test. What was written must then be a fixed point:
        // read back and turned into bytes once more, it gives the same file.
        int written = spawns.save().count;
        Spawns again = loadSpawns(WorkDir::read("NPCGener.txt"));
        EXPECT_EQ(static_cast<int>(again.entries().size()), written);
        int rewritten = 0;
        EXPECT_EQ(spawnListBytes(again.entries(), rewritten), WorkDir::read("NPCGener.txt"));

        Items items = loadItems(bytes);
        for (const auto& [key, item] : items.items()) {
            EXPECT_GE(item.number, 1);
            EXPECT_TRUE(item.name.empty() || noSeparator(item.name)) << item.name;
            for (const auto& add : item.adds)
                EXPECT_TRUE(noSeparator(add.first)) << add.first;
        }
        // Unlike spawns, every item loaded must be written. That makes the line count below a
        // sharp test: a line feed that slipped into a name or an add would give more lines than
        // items.
        ASSERT_EQ(items.save().count, static_cast<int>(items.items().size()));
        std::string saved = WorkDir::read(items.lastSavedFile());
        std::size_t lines = 0;
        for (std::size_t lf = saved.find('\n'); lf != std::string::npos; lf = saved.find('\n', lf + 1)) {
            ASSERT_EQ(saved[lf - 1], '\r');
            ++lines;
        }
        EXPECT_EQ(lines, items.items().size()) << "one line per item, no line feed inside one";
        fs::remove(items.lastSavedFile());

        Effects effects = readEffects(bytes);
        for (const auto& [name, value] : effects.names())
            EXPECT_TRUE(!name.empty() && name.find_first_of(" \0"s) == std::string::npos) << name;
    }
}

TEST(HostileFiles, AZeroByteEndsTheLineForEveryReader)
{
    WorkDir dir;
    // One s suffix makes the whole run of joined literals a std::string, so the text goes on past
    // its zero bytes. The space in `\0 34` matters: without it the compiler would read `\034` as a
    // single octal character.
    Spawns spawns = loadSpawns(ulv::toCrLf("#\n"
                                           "\tMaxNumMob:\t12\0 34\n"s
                                           "\tStartAction:\tab\0cd\n"s
                                           "\tMinGroup:\t3\n"
                                           "\tMinGroup:\0\t5\n"s     // the value is gone: 0
                                           "\0#\n"s                  // no header
                                           "\tMaxGroup:\t7\n"));
    // A single entry shows that the line starting with a zero byte opened no second spawn, so the
    // MaxGroup after it still lands in spawn 0. The second MinGroup line replaces the 3 with 0
    // instead of being skipped.
    ASSERT_EQ(spawns.entries().size(), 1u);
    const Spawn& s = *spawns.find(0);
    EXPECT_EQ(s.MaxNumMob, 12);
    EXPECT_EQ(text(s.StartAction), "ab");
    EXPECT_EQ(s.MinGroup, 0);
    EXPECT_EQ(s.MaxGroup, 7);

    // find() takes the position in the list, not the item number: the middle line yields no item,
    // so number 7 sits at position 1. In the first line the 1.2 after the zero byte is lost with
    // the rest, which leaves dotFirst at 0.
    Items items = loadItems("5,Sw\0ord,1.2\r\n"
                               "\0 6,X\r\n"
                               "7,Arco,2.3,\0 1.1.1.1.1\r\n"s);
    ASSERT_EQ(items.items().size(), 2u);
    EXPECT_EQ(items.find(0)->number, 5);
    EXPECT_EQ(items.find(0)->name, "Sw");
    EXPECT_EQ(items.find(0)->dotFirst, 0);
    EXPECT_EQ(items.find(1)->number, 7);
    EXPECT_EQ(items.find(1)->dotSecond, 3);
    EXPECT_EQ(items.find(1)->reqLevel, 0);

    // EF is left without a value once its line is cut, and a name without a value makes no entry.
    // The third line is cut inside the directive itself.
    Effects effects = readEffects("#define EF\0_X 5\r\n"
                                  "#define EF_Y 7\0 junk\r\n"
                                  "#def\0ine EF_Z 1\r\n"s);
    EXPECT_EQ(effects.names(), (std::map<std::string, short>{{"EF_Y", 7}}));
}

TEST(HostileFiles, LinesOfSeveralMegabytesAreReadInPieces)
{
    WorkDir dir;
    const std::size_t megabytes4 = 4u << 20;

    // The name, its colon and the two tabs take 12 of the first 254 characters, which leaves 242
    // nines to clamp. The later pieces hold nothing but nines, so they name no field and must not
    // disturb the value already read.
    Spawns spawns = loadSpawns(ulv::toCrLf("#\n\tMaxNumMob:\t" + std::string(megabytes4, '9') +
                                           "\n\tMinuteGenerate:\t3\n"));
    ASSERT_EQ(spawns.entries().size(), 1u);
    EXPECT_EQ(spawns.find(0)->MaxNumMob, INT32_MAX) << "the first 254 characters, clamped";
    EXPECT_EQ(spawns.find(0)->MinuteGenerate, 3) << "the line after the long one";
    // 2^20 = 254 * 4128 + 64: every piece of the line starts with '#'.
    EXPECT_EQ(loadSpawns(std::string(1u << 20, '#') + "\r\n").entries().size(), 4129u);

    // 4096 pieces of 1023 characters, each starting with "7" or ",7".
    std::string sevens;
    // The count gives 2095104 pairs of two characters, which is exactly 4096 * 1023. The pieces
    // therefore end right before the CR LF, which is read as a blank line and makes no item, and
    // Ultimo follows as item 4097 at position 4096.
    for (std::size_t i = 0; i < 4096 * 1023 / 2; ++i)
        sevens += "7,";
    Items items = loadItems(sevens + "\r\n8,Ultimo\r\n");
    ASSERT_EQ(items.items().size(), 4097u);
    EXPECT_EQ(items.find(4095)->number, 7);
    EXPECT_EQ(items.find(4096)->name, "Ultimo");

    Effects effects = readEffects("#define BIG 1 " + std::string(megabytes4, 'x') + "\r\n#define AFTER 2\r\n");
    EXPECT_EQ(effects.names(), (std::map<std::string, short>{{"AFTER", 2}, {"BIG", 1}}));
}

TEST(HostileFiles, NumbersBeyondEveryRange)
{
    WorkDir dir;
    // 32-bit spawn fields clamp; what is clamped is written back clamped.
    Spawns spawns = loadSpawns(ulv::toCrLf("#\n"
                                           "\tMinuteGenerate:\t-99999999999999999999\n"
                                           "\tMaxNumMob:\t2147483648\n"
                                           "\tMinGroup:\t4294967296\n"
                                           "\tStartX:\t\t1\n\tStartY:\t\t4095\n"
                                           "\tStartRange:\t-2147483649\n"
                                           "\tStartWait:\t99999999999\n"
                                           "#\n\tMinuteGenerate:\t1\n\tMaxNumMob:\t1\n"
                                           "\tStartX:\t\t4096\n\tStartY:\t\t1\n"));
    const Spawn& s = *spawns.find(0);
    EXPECT_EQ(s.MinuteGenerate, INT32_MIN);
    EXPECT_EQ(s.MaxNumMob, INT32_MAX);
    EXPECT_EQ(s.MinGroup, INT32_MAX);
    EXPECT_EQ(s.StartRange, INT32_MIN);
    EXPECT_EQ(s.StartWait, INT32_MAX);
    ASSERT_EQ(spawns.save().count, 1) << "StartX 4096 fails the save test";
    std::string list = WorkDir::read("NPCGener.txt");
    // StartRange is the exception to writing back what was clamped: it loads as INT32_MIN but goes
    // out as 8.
    for (const char* line : {"\tMinuteGenerate:\t-2147483648\r\n", "\tMaxNumMob:\t2147483647\r\n",
                             "\tMinGroup:\t2147483647\r\n", "\tStartRange:\t8\r\n", "\tStartWait:\t2147483647\r\n"})
        EXPECT_NE(list.find(line), std::string::npos) << line;

    // Item fields keep their low 16 bits of the clamped 32-bit value.
    Items items = loadItems("99999999999,Big,70000.-70000,65537.32768.-32769.1.2,65536,99999999999,"
                               "32768,-65535,131071,EF_A,99999\r\n"
                               "-99999999999,Neg\r\n");
    ASSERT_EQ(items.items().size(), 1u);
    Item expected;
    expected.number = INT32_MAX;
    expected.name = "Big";
    expected.dotFirst = 4464;
    expected.dotSecond = -4464;
    expected.reqLevel = 1;
    expected.reqStr = -32768;
    expected.reqInt = 32767;
    expected.reqDex = 1;
    expected.reqCons = 2;
    expected.type = 0;
    expected.gold = INT32_MAX;
    expected.posMask = -32768;
    expected.transform = 1;
    expected.effectType = -1;
    expected.adds = {{"EF_A", -31073}};
    EXPECT_EQ(*items.find(0), expected);

    // The clamp to 32 bits comes before the cut to 16. A becomes 0x7FFFFFFF, whose low half is
    // 0xFFFF or -1, and B becomes 0x80000000, whose low half is 0. Cutting 99999999999 directly
    // would give another number.
    Effects effects = readEffects("#define A 99999999999\r\n#define B -99999999999\r\n"
                                  "#define C 65535\r\n#define D 32768\r\n");
    EXPECT_EQ(effects.names(), (std::map<std::string, short>{{"A", -1}, {"B", 0}, {"C", -1}, {"D", -32768}}));
}

TEST(HostileFiles, CreatureFolderOfOddSizesAndDangerousNames)
{
    WorkDir dir;
    // Each creature with bytes of its own, as a save leaves them, so that a
    // save without edits changes nothing.
    unsigned seed = 0;
    auto creature = [&seed](const std::string& nameField) { return asSaved(creatureFile(nameField, Random{++seed})); };
    // `name` is the file's name on disk, while the name inside `bytes` decides where a save goes.
    // Most of the cases rest on the two being different. The entry "renamed" must stay last, as
    // its bytes are fetched with files.back() further down.
    struct File {
        std::string name;
        std::string bytes;
        const char* why;
    };
    const std::string tempName = std::string(ulv::kTempFilePrefix) + "AbCdEf";
    const std::vector<File> files = {
        {"short", std::string(755, 'a'), "one byte short: not a creature"},
        {"long", creature("long") + "z", "one byte long: not a creature"},
        {tempName, creature("left"), "left by a killed save: not a creature"},
        {"evil", creature("../x"), "its name would leave the folder"},
        {"dots", creature(".."), "its name is the parent folder"},
        {"slash", creature("a/b"), "its name holds a separator"},
        {"empty", creature(""), "its name is empty"},
        {"hidden", creature(std::string(ulv::kTempFilePrefix) + "x"), "its file would be taken for a temporary one"},
        {"Sixteen_Bytes_Nm", creature("Sixteen_Bytes_Nm"), "16 bytes, no terminator: kept whole"},
        {"renamed", creature("novo"), "saved under its new name"},
    };
    for (const auto& f : files)
        WorkDir::write("npc/" + f.name, f.bytes);

    Creatures store;
    // Of the ten files, two have a wrong size and one bears the temporary prefix, which leaves
    // seven.
    ASSERT_EQ(store.scan(Creatures::kDefaultFolder), 7);
    for (const auto& name : store.names())
        ASSERT_TRUE(store.load(name)) << name;
    int failures = -1;
    failures = store.saveAll().notWritten();
    EXPECT_EQ(failures, 5) << "evil, dots, slash, empty and hidden are refused";
    EXPECT_EQ(store.create(std::string(ulv::kTempFilePrefix) + "y"), nullptr);

    // This holds for "renamed" as well: saving under the new name leaves the old file in place
    // with its old bytes.
    for (const auto& f : files)
        EXPECT_EQ(WorkDir::read("npc/" + f.name), f.bytes) << f.name << ": " << f.why;
    EXPECT_EQ(WorkDir::read("npc/novo"), files.back().bytes);
    std::vector<std::string> working;
    for (const auto& e : fs::directory_iterator("."))
        working.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no set order, so they are sorted before the
    // comparison. Had "../x" been followed, a file x would show up in this list.
    std::sort(working.begin(), working.end());
    EXPECT_EQ(working, (std::vector<std::string>{"Log.log", "npc"})) << "nothing written outside the folder";

    Creatures rescan;
    EXPECT_EQ(rescan.scan(Creatures::kDefaultFolder), 8) << "the seven and novo";
}

TEST(HostileFiles, ANamedPipeInPlaceOfATextFileIsNoFile)
{
    // Opening a pipe for reading waits for a writer that never comes; the
    // alarm turns such a hang into a failure.
    WorkDir dir;
    for (const char* name : {"NPCGener.txt", "itemlist.csv", "ItemEffect.h"})
        ASSERT_EQ(::mkfifo(name, 0644), 0);
    ::alarm(30);
    // Each reader reports the refusal in its own way: false from the spawns, a count of 0 from the
    // items, -1 from the effects.
    Spawns spawns;
    EXPECT_FALSE(spawns.load("NPCGener.txt", false));
    Items items;
    items.setSource(0, "itemlist.csv");
    EXPECT_EQ(items.load().count, 0);
    Effects effects;
    EXPECT_EQ(effects.read("ItemEffect.h"), -1);
    ::alarm(0);
}
