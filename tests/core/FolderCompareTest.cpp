// The compare of two working folders: which records and fields differ, and
// that the other folder is only read.

#include "compare/FolderCompare.h"
#include "creatures/MobFields.h"

#include "CreatureFiles.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ulv;

namespace {

// Each kind gets its own look, so that a number 5, a text "5" and the hex digits x05 can't pass
// for each other in an expected line. The dash stands for a side without a value. The switch has
// no default, which lets a compiler warn when a new kind isn't handled.
std::string valueText(const CompareValue& value)
{
    switch (value.kind) {
    case CompareValue::Number: return std::to_string(value.number);
    case CompareValue::Text: return "\"" + value.text + "\"";
    case CompareValue::Hex: return "x" + value.text;
    case CompareValue::None: break;
    }
    return "-";
}

// Each difference as one line: "npc Kobold status.level 0 12", "spawn 3 só em B".
template <typename Key, typename Name>
void describe(const ListComparison<Key>& list, const char* kind, const Name& name, std::vector<std::string>& out)
{
    // A list file found on one side only gets its own line, ahead of the records that are missing
    // with it.
    if (list.file != CompareSide::Both)
        out.push_back(std::string(kind) + " file " + (list.file == CompareSide::OnlyA ? "A" : "B"));
    for (const auto& [key, difference] : list.differences) {
        const std::string label = std::string(kind) + " " + name(key);
        if (difference.side != CompareSide::Both)
            out.push_back(label + (difference.side == CompareSide::OnlyA ? " only A" : " only B"));
        // This loop also runs for a record found on one side only. Such a record is expected to
        // carry no changes, so its "only" line stands alone.
        for (const FieldChange& change : difference.changes)
            out.push_back(label + " " + change.field + " " + valueText(change.a) + " " + valueText(change.b));
    }
}

// The order is fixed as creatures, spawns, items, and the expected lists below depend on it.
std::vector<std::string> describe(const FolderComparison& comparison)
{
    std::vector<std::string> out;
    describe(
        comparison.creatures, "npc", [](const std::string& n) { return n; }, out);
    describe(
        comparison.spawns, "spawn", [](int n) { return std::to_string(n); }, out);
    describe(
        comparison.items, "item", [](int n) { return std::to_string(n); }, out);
    return out;
}

// Goes from image to record and back, so only the level differs between two results. The cast
// narrows the int to the type of the field, so a level has to fit there.
std::string kobold(int level = 10)
{
    Mob record = mobFromImage(creatureFile("Kobold", Fill{0}));
    record.status.level = static_cast<decltype(record.status.level)>(level);
    return imageOf(record);
}

// Both parameters act on entry 1 alone. Entry 0 stays the same, so a difference reported for it
// would be a false one.
std::string spawnList(int maxNumMob = 10, const char* leader = "Kobold")
{
    return spawnEntry(0, {{"MinuteGenerate", 5}, {"MaxNumMob", 4}, {"Leader", "Orc"}}) +
           spawnEntry(1, {{"MinuteGenerate", 5}, {"MaxNumMob", maxNumMob}, {"Leader", leader}});
}

// The parameter replaces the adds of item 7, given as pairs of name and value. Item 1 is the same
// in each list built here.
std::string itemList(const char* sevenAdds = "EF_A,5,EF_B,-6")
{
    return "1,Espada,2.3,10.20.30.40.50,4,1000,6,7,8\r\n7,Escudo,0.0,1.0.0.0.0,2,1500,1,0,0," + std::string(sevenAdds) +
           "\r\n";
}

// The same working folder in a/ and b/.
void writeBoth()
{
    // Both sides must start out equal, as each case then changes b alone and expects to see just
    // that change.
    for (const char* side : {"a/", "b/"}) {
        WorkDir::write(std::string(side) + "npc/Kobold", kobold());
        WorkDir::write(std::string(side) + "npc/Orc", creatureFile("Orc", Fill{1}));
        WorkDir::write(std::string(side) + "NPCGener.txt", spawnList());
        WorkDir::write(std::string(side) + "itemlist.csv", itemList());
    }
}

} // namespace

TEST(FolderCompare, FindsWhatDiffers)
{
    struct Case {
        // Runs after writeBoth and edits files below b/, so a value from A is printed before the
        // changed one from B.
        std::function<void()> changeB;
        std::vector<std::string> expected;
        const char* why;
    };
    // Adds are matched by name and not by position: replacing EF_B,-6 with EF_C,2 gives two
    // one-sided changes, "-6 -" and "- 2", instead of one change from -6 to 2.
    const Case cases[] = {
        {[] {}, {}, "copies of one folder are equal"},
        {[] { WorkDir::write("b/npc/Kobold", kobold(12)); },
         {"npc Kobold status.level 10 12"},
         "a changed field, by the name the creature table gives it"},
        {[] { std::filesystem::remove("b/npc/Orc"); }, {"npc Orc only A"}, "a creature only in A"},
        {[] { WorkDir::write("b/npc/Troll", creatureFile("Troll", Fill{0})); },
         {"npc Troll only B"},
         "a creature only in B"},
        {[] { WorkDir::write("b/npc/Short", "not a creature"); }, {}, "a file that is no creature is not compared"},
        {[] { WorkDir::write("b/NPCGener.txt", spawnList(20)); },
         {"spawn 1 MaxNumMob 10 20"},
         "a spawn keyword changed, in its entry"},
        {[] { WorkDir::write("b/NPCGener.txt", spawnList(10, "Orc")); },
         {"spawn 1 Leader \"Kobold\" \"Orc\""},
         "a spawn text changed"},
        {[] {
             // The new entry is appended behind the shared list, so entries 0 and 1 still match.
             WorkDir::write("b/NPCGener.txt", spawnList() + spawnEntry(2, {{"MaxNumMob", 1}}));
         },
         {"spawn 2 only B"},
         "an entry only in B"},
        {[] { std::filesystem::remove("b/NPCGener.txt"); },
         {"spawn file A", "spawn 0 only A", "spawn 1 only A"},
         "a spawn list only in A"},
        {[] { WorkDir::write("b/itemlist.csv", itemList("EF_A,7,EF_B,-6")); },
         {"item 7 adds.EF_A 5 7"},
         "an item's add changed"},
        {[] { WorkDir::write("b/itemlist.csv", itemList("EF_A,5,EF_C,2")); },
         {"item 7 adds.EF_B -6 -", "item 7 adds.EF_C - 2"},
         "an add on one side only"},
        {[] { WorkDir::write("b/itemlist.csv", "7,Escudo,0.0,1.0.0.0.0,2,99,1,0,0,EF_A,5,EF_B,-6\r\n"); },
         {"item 1 only A", "item 7 gold 1500 99"},
         "an item gone and an item's field changed"},
    };
    for (const Case& c : cases) {
        // A new WorkDir for each case keeps the files one case removes or rewrites from reaching
        // the next.
        WorkDir dir;
        writeBoth();
        c.changeB();
        FolderComparison comparison;
        std::string error;
        ASSERT_TRUE(compareFolders("a", "b", comparison, error)) << c.why << ": " << error;
        EXPECT_EQ(describe(comparison), c.expected) << c.why;
        // equal() has to agree with the described differences: true for the untouched copy and for
        // the file that is no creature, false for the rest.
        EXPECT_EQ(comparison.equal(), c.expected.empty()) << c.why;
        // Files that are missing or skipped as no creature are normal here and must not raise a
        // warning.
        EXPECT_TRUE(comparison.warnings.empty()) << c.why;
    }
}

TEST(FolderCompare, TellsTextsApartFromTheBytesAfterThem)
{
    WorkDir dir;
    writeBoth();
    std::string image = kobold();
    // The last byte of the field lies behind the zero that ends "Kobold", so the name reads the
    // same on both sides while the images differ in one byte.
    image[sizeof(Mob::name) - 1] = 'x'; // after the name's terminator
    WorkDir::write("b/npc/Kobold", image);
    FolderComparison comparison;
    std::string error;
    ASSERT_TRUE(compareFolders("a", "b", comparison, error)) << error;
    // From here on the variable hides the helper kobold(), which is why the image is built before
    // it.
    const RecordDifference* kobold = comparison.creatures.find("Kobold");
    ASSERT_NE(kobold, nullptr);
    ASSERT_EQ(kobold->changes.size(), 1u);
    EXPECT_EQ(kobold->changes[0].field, "name");
    EXPECT_EQ(kobold->changes[0].a.kind, CompareValue::Hex) << "the same text; only its bytes show the change";
    // The whole field is shown, terminator and rest included: 4b6f626f6c64 is "Kobold", and the
    // final 78 in B is the 'x' written above.
    EXPECT_EQ(kobold->changes[0].a.text, "4b6f626f6c6400000000000000000000");
    EXPECT_EQ(kobold->changes[0].b.text, "4b6f626f6c6400000000000000000078");
    EXPECT_EQ(comparison.creatures.find("Orc"), nullptr);
}

TEST(FolderCompare, NamesTheColumnOfEachCreatureChange)
{
    // Starting from two copies of one record, the two assignments below are the only possible
    // source of changes.
    Mob a = mobFromImage(kobold()), b = a;
    b.gold = 99;
    b.equip[3].item = 7;
    const std::vector<FieldChange> changes = compareCreatureImages(imageOf(a), imageOf(b));
    ASSERT_EQ(changes.size(), 2u);
    // A change's column is an index into this list, and the name found there has to be the field
    // name the change carries.
    const std::vector<std::string>& columns = compareCreatureColumns();
    for (const FieldChange& change : changes) {
        // The lower bound is asserted before the cast, because a negative column would turn into a
        // huge index.
        ASSERT_GE(change.column, 0);
        EXPECT_EQ(columns[std::size_t(change.column)], change.field);
    }
    EXPECT_EQ(changes[0].field, "gold");
    EXPECT_EQ(changes[1].field, "equip[3].item");
}

TEST(FolderCompare, RefusesWhatIsNoFolder)
{
    WorkDir dir;
    writeBoth();
    WorkDir::write("file", "x");
    struct Case {
        const char* a;
        const char* b;
        const char* error;
    };
    // The bad path is B in one case and A in the other, so both arguments are covered. The message
    // repeats the path as it was passed in.
    const Case cases[] = {
        {"a", "missing", "não foi possível ler missing: não existe"},
        {"file", "b", "não foi possível ler file: não é uma pasta"},
    };
    for (const Case& c : cases) {
        FolderComparison comparison;
        std::string error;
        EXPECT_FALSE(compareFolders(c.a, c.b, comparison, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(FolderCompare, AnEmptyFolderHoldsNothing)
{
    WorkDir dir;
    std::filesystem::create_directory("a");
    std::filesystem::create_directory("b");
    FolderComparison comparison;
    std::string error;
    // Folders without a creature folder or lists still compare successfully; the absence shows in
    // the present flag and not as an error.
    ASSERT_TRUE(compareFolders("a", "b", comparison, error)) << error;
    EXPECT_TRUE(comparison.equal());
    EXPECT_FALSE(comparison.creatures.present);
}

TEST(FolderCompare, SaysWhatItDidNotTakeWhole)
{
    WorkDir dir;
    writeBoth();
    // The blanks before the "#" keep this line from being read as an entry header. It follows
    // entries 0 and 1, which are still compared and found equal.
    WorkDir::write("b/NPCGener.txt", spawnList() + "  #\t[   2]\r\n");
    // Item 7 now has two lines. The later one has 99 for gold and no adds, so B loses both EF_A
    // and EF_B against A.
    WorkDir::write("b/itemlist.csv", itemList() + "7,Escudo,0.0,1.0.0.0.0,2,99,1,0,0\r\n");
    FolderComparison comparison;
    std::string error;
    ASSERT_TRUE(compareFolders("a", "b", comparison, error)) << error;
    // Warnings come in the order spawn list, then item list, and each begins with the path of the
    // file it is about. The compare itself still succeeds.
    EXPECT_EQ(comparison.warnings, (std::vector<std::string>{
                                       "b/NPCGener.txt não foi lida inteira (a linha 9 tem espaço ou tabulação antes "
                                       "do \"#\" e não é lida como cabeçalho de entrada): comparadas as entradas lidas",
                                       "b/itemlist.csv: o item 7 aparece 2 vezes; vale a última linha"}));
    EXPECT_EQ(describe(comparison),
              (std::vector<std::string>{"item 7 gold 1500 99", "item 7 adds.EF_A 5 -", "item 7 adds.EF_B -6 -"}))
        << "the entries read are compared, and an item's later line counts";
}

// The editor's table compares with the creature files of a folder as
// compareFolders reads them: by file name, the creature files only.
TEST(FolderCompare, ReadsTheCreatureImagesOfOneFolder)
{
    WorkDir dir;
    writeBoth();
    // Its content is no creature image, so the file must not become an entry of the map.
    WorkDir::write("a/npc/short", "not a creature");
    std::map<std::string, std::string> images;
    bool present = false;
    std::string error;
    ASSERT_TRUE(readCreatureImages("a", images, present, error)) << error;
    EXPECT_TRUE(present);
    // The size is checked before the lookups, since operator[] on a map adds an empty entry for a
    // missing name and would alter the count.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images["Kobold"], kobold());
    EXPECT_EQ(images["Orc"], creatureFile("Orc", Fill{1}));

    std::filesystem::create_directory("empty");
    // The map still holds the two images of the first call, so the empty result below shows that a
    // read replaces the content and doesn't add to it.
    EXPECT_TRUE(readCreatureImages("empty", images, present, error));
    EXPECT_FALSE(present);
    EXPECT_TRUE(images.empty());
    // A folder without creatures is a success with present set to false; only a folder that can't
    // be read returns false and sets the error.
    EXPECT_FALSE(readCreatureImages("missing", images, present, error));
    EXPECT_EQ(error, "não foi possível ler missing: não existe");
}
