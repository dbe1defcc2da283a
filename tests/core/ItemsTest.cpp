/*
 * Loads, edits and saves a list of items kept as comma-separated lines, and checks the keys, the
 * records and the exact bytes written. In most tests the fixture writes a list to disk, points the
 * store at it and loads it, so that the records sit in a map under keys counted from 0. A save
 * goes to a new file named after the path and the clock, so its bytes are read back through the
 * name the store reports. Where a test needs a known name or a failing write, it sets the clock or
 * the write limit first.
 */
#include "items/Items.h"
#include "items/ItemCsv.h"
#include "platform/LastError.h"
#include "platform/ListSize.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"

#include "LinuxOnly.h"
#include "WorkDir.h"

#include <cstdint>
#include <ctime>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using namespace ulv;

namespace {

struct ItemsTest : ::testing::Test {
    WorkDir dir;
    Items store;

    // The returned count alone does not tell an empty list from one that could not be opened, as
    // both give 0. Tests that care about the difference call load themselves and look at ok.
    int loadCsv(const std::string& disk)
    {
        WorkDir::write("itemlist.csv", disk);
        store.setSource(0, Items::kDefaultPath);
        return store.load().count;
    }
    std::vector<int> numbers() const
    {
        std::vector<int> got;
        for (const auto& [key, item] : store.items())
            got.push_back(item.number);
        return got;
    }
    std::vector<int> keys() const
    {
        std::vector<int> got;
        for (const auto& [key, item] : store.items())
            got.push_back(key);
        return got;
    }
    // Saves and checks the file name: the path, then the time of the save.
    std::string saveAndRead(int expectedResult)
    {
        // The clock is read on both sides of the save because the second may turn over in between;
        // a name built from either reading, or from one between them, passes. This suits only
        // saves whose first choice of name is free, since a taken name moves the save on to a
        // later number.
        long long before = std::time(nullptr);
        EXPECT_EQ(store.save().count, expectedResult);
        long long after = std::time(nullptr);
        const std::string& name = store.lastSavedFile();
        bool named = false;
        for (long long t = before; t <= after; ++t)
            named = named || name == savedFileName(store.path(), t);
        EXPECT_TRUE(named) << name;
        return WorkDir::read(name);
    }
};

} // namespace

TEST_F(ItemsTest, PositionKeysFollowFileOrder)
{
    // Five lines give three records: the one numbered 0 and the blank one are skipped and use up
    // no key, so 7, 3 and 7 get keys 0, 1 and 2.
    EXPECT_EQ(loadCsv("7,Seven\r\n0,Dropped\r\n3,Three\r\n\r\n7,Again\r\n"), 3);
    EXPECT_EQ(keys(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(numbers(), (std::vector<int>{7, 3, 7})) << "item numbers need not be unique";
    ASSERT_NE(store.find(2), nullptr);
    EXPECT_EQ(store.find(2)->name, "Again") << "CR LF is read as a line end, not as part of the name";
    EXPECT_EQ(store.find(3), nullptr);
    EXPECT_EQ(store.find(-1), nullptr);

    EXPECT_EQ(loadCsv("9,Nine\r\n"), 1) << "loading again starts the keys from 0";
    EXPECT_EQ(keys(), (std::vector<int>{0}));
    EXPECT_EQ(numbers(), (std::vector<int>{9}));
}

TEST_F(ItemsTest, LongLinesAreReadIn1023CharacterPieces)
{
    std::string first = "1,First,";
    // Padding the 8 characters with commas to exactly 1023 fills the first piece, so the 2 that
    // follows opens the next piece and is taken as an item number.
    first.resize(1023, ',');
    EXPECT_EQ(loadCsv(first + "2,Second\r\n"), 2) << "the rest of the line reads as a line of its own";
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2}));
}

TEST_F(ItemsTest, LoadTakesEachReadAsTheLineParserDoes)
{
    // Line ends, zero bytes, white space inside fields, clamped numbers and a
    // line longer than one read: the store holds exactly what the line parser
    // makes of each read of the file.
    std::string longLine = "5,Long";
    // Each turn adds 8 characters to the first 6, so the loop stops at 1502. The second read then
    // begins inside the effect list, at an EF_HP.
    while (longLine.size() < 1500)
        longLine += ",EF_HP,7";
    // The length 10 is needed because the literal holds a zero byte; without it the string would
    // end after "1,A" and the rest of that line would never reach the file.
    const std::string disk = std::string("1,A\0,9,9\r\n", 10) + "2,B\r\r\n3 , C ,\t4.5,.6.7,8\n" +
                             "0,Dropped\r\n\r\n,,\r\n" + "4,D,1.2,3.4.5.6.7,8,9999999999,-32769,11,12," +
                             "EF_MANASTEAL_PERC,-3,EF_A,4,EF_MANASTEAL_PERC,5,EF_B\r\n" + longLine +
                             "\r\n6,Sem_fim\r";
    WorkDir::write("expected.csv", disk);
    std::vector<Item> expected;
    ulv::TextReader file;
    ASSERT_TRUE(file.open("expected.csv"));
    for (std::string line; file.readLine(line, kItemLineBuffer);) {
        Item item;
        if (parseItemText(line, item))
            expected.push_back(item);
    }
    // Both sizes are asserted before the loop, since at() throws on a key that is not there.
    ASSERT_EQ(loadCsv(disk), static_cast<int>(expected.size()));
    ASSERT_EQ(store.items().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(store.items().at(static_cast<int>(i)), expected[i]) << "key " << i;
    // The item numbered 4 is the fourth record kept, hence key 3. Its repeated effect keeps the
    // later value, 5 and not -3, and the last name has no value after it and is dropped. The price
    // 9999999999 is clamped to the largest 32-bit signed number.
    EXPECT_EQ(store.find(3)->adds, (ItemAdds{{"EF_A", 4}, {"EF_MANASTEAL_PERC", 5}}));
    EXPECT_EQ(store.find(3)->gold, 2147483647);
}

TEST_F(ItemsTest, LayoutsAndMissingFiles)
{
    ASSERT_EQ(loadCsv("1,A\r\n2,B\r\n"), 2);
    for (std::uint8_t layout : {1, 2, 7}) {
        // Each turn first loads a good list again, so that the empty store checked below is the
        // work of the failed load and not left from the turn before.
        loadCsv("1,A\r\n");
        store.setSource(layout, Items::kDefaultPath);
        EXPECT_EQ(store.load().count, -1) << int(layout);
        EXPECT_FALSE(store.load().ok) << "no reader is no load";
        EXPECT_TRUE(store.items().empty()) << "emptied before the layout is looked at";
    }

    loadCsv("1,A\r\n");
    store.setSource(0, "./missing.csv");
    EXPECT_EQ(store.load().count, 0) << "a file that cannot be opened reads as an empty list";
    EXPECT_FALSE(store.load().ok) << "but is no list read";
    EXPECT_TRUE(store.items().empty());
    EXPECT_EQ(store.find(0), nullptr);
}

TEST_F(ItemsTest, AddEntersUnderTheNextKey)
{
    Item* a = store.add(50);
    Item* b = store.add(50);
    // The first pointer is used after a second add: the records live in a std::map, whose entries
    // do not move when others are inserted.
    EXPECT_EQ(*a, Item{.number = 50});
    EXPECT_EQ(store.find(0), a);
    EXPECT_EQ(store.find(1), b);
}

TEST_F(ItemsTest, DropLastTakesTheLastAddedAndTheNextAddReusesItsKey)
{
    ASSERT_EQ(loadCsv("1,A\r\n2,B\r\n"), 2);
    store.add(3);
    EXPECT_TRUE(store.dropLast());
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2}));
    const Item* again = store.add(9);
    EXPECT_EQ(again, store.find(2)) << "the key of the dropped record is free again";
    // The store holds keys 0, 1 and 2 here, so three drops empty it. Loaded records are dropped
    // just like added ones.
    EXPECT_TRUE(store.dropLast());
    EXPECT_TRUE(store.dropLast());
    EXPECT_TRUE(store.dropLast());
    EXPECT_FALSE(store.dropLast()) << "nothing left to drop";
    EXPECT_TRUE(store.items().empty());
}

TEST_F(ItemsTest, SaveWritesANewFileAndLeavesTheListAlone)
{
    // The Bow line has no mesh number and Cap has only its first two fields. The save writes the
    // full form for both: the mesh number comes third, absent numbers become 0, effects are sorted
    // by name and each line ends in a comma.
    const std::string original = "12,Bow,1.2,3.4.5.6.7,1,300,4,0,2,EF_B,9,EF_A,-1\r\n"
                                 "13,Cap\r\n";
    ASSERT_EQ(loadCsv(original), 2);
    store.find(1)->meshId = 8;
    EXPECT_EQ(saveAndRead(2), "12,Bow,0,1.2,3.4.5.6.7,1,300,4,0,2,EF_A,-1,EF_B,9,\r\n"
                              "13,Cap,8,0,0,0,0,0,\r\n");
    EXPECT_TRUE(store.lastError().empty());
    EXPECT_EQ(WorkDir::read("itemlist.csv"), original);
}

TEST_F(ItemsTest, ASavedListLoadsAsItWasSavedAndSavesToTheSameBytes)
{
    // The server's list, then what the page does to it: a mesh number, a new
    // item, a changed price and level.
    ASSERT_EQ(loadCsv("12,Bow,1.2,3.4.5.6.7,1,300,4,0,2,EF_B,9,EF_A,-1\r\n"
                      "13,Cap,1609,0,2,50,-32766,0,0\r\n"
                      "14,Ring,0,0,3,70,0,1,0,EF_HP,5\r\n"),
              3);
    store.find(0)->meshId = 8;
    store.find(2)->gold = 290205;
    store.find(2)->reqLevel = 397;
    *store.add(15) = Item{.number = 15, .name = "Kobold_Axe", .meshId = -3, .gold = 1, .adds = {{"EF_X", 0}}};
    // A copy, because the load below replaces the records in the store.
    const std::map<int, Item> saved = store.items();
    // With the clock held at 100 both saves get the same time. Their names still differ, because
    // the second is built on the path of the first saved file.
    store.setClock([] { return std::time_t(100); });
    ASSERT_EQ(store.save().count, 4);
    const std::string first = store.lastSavedFile();
    const std::string bytes = WorkDir::read(first);

    store.setSource(0, first);
    EXPECT_EQ(store.load().count, 4);
    EXPECT_EQ(store.items(), saved) << "every field as it was saved";
    ASSERT_EQ(store.save().count, 4);
    EXPECT_NE(store.lastSavedFile(), first);
    EXPECT_EQ(WorkDir::read(store.lastSavedFile()), bytes) << "saving it again gives the same bytes";
}

TEST_F(ItemsTest, SaveOfAnEmptyStoreAndWithoutAPath)
{
    EXPECT_EQ(saveAndRead(0), "") << "no path: only the bracketed time, in the working folder";
    EXPECT_EQ(store.lastSavedFile().front(), '[');

    // Layout 1 has no reader, so this load fails and empties the store; the save after it still
    // makes a file, with no bytes in it.
    store.setSource(1, "./list.bin");
    store.load();
    EXPECT_EQ(saveAndRead(0), "") << "a failed load leaves nothing to write";
}

TEST_F(ItemsTest, FailedSaveLeavesNoFileAndSaysSo)
{
    ASSERT_EQ(loadCsv("1,A\r\n2,B\r\n3,C\r\n"), 3);
    // A record this short takes 18 bytes once saved, so three of them cannot fit under the limit.
    // The limit outlives the call and has to be lifted before the save at the end of this test,
    // which must succeed.
    ulv::setWriteLimitForTesting(10);
    const ulv::Counted result = store.save();
    ulv::setWriteLimitForTesting(-1);
    EXPECT_EQ(result.count, 3) << "the records held, written or not";
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(store.lastError().empty());
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator("."))
        files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"itemlist.csv"}) << "no partial or temporary file";

    // Changing the path alone keeps the records, so the count is still 3 with no new load.
    store.setPath("./missing/itemlist.csv");
    EXPECT_EQ(store.save().count, 3) << "a folder that does not exist";
    EXPECT_FALSE(store.lastError().empty());

    store.setPath(Items::kDefaultPath);
    const ulv::Counted again = store.save();
    EXPECT_EQ(again.count, 3);
    EXPECT_TRUE(again.ok);
    EXPECT_TRUE(store.lastError().empty()) << "the next good save clears the failure";
}

TEST_F(ItemsTest, SavesNeverReplaceAFileOfTheirName)
{
    ULV_LINUX_ONLY_GTEST("wine makes no symbolic links");
    ASSERT_EQ(loadCsv("1,A\r\n"), 1);
    store.setClock([] { return std::time_t(100); });
    WorkDir::write("itemlist.csv[102]", "someone else's");
    // A dangling link is the harder case: exists() follows links and reports false for it, though
    // the name is taken.
    std::filesystem::create_symlink("nowhere", "itemlist.csv[103]");
    std::vector<std::string> saved;
    // With the clock fixed at 100, the first save takes 100 and the second finds it used and takes
    // 101. The third passes 101, the file at 102 and the link at 103, and ends at 104.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(store.save().count, 1);
        saved.push_back(store.lastSavedFile());
        EXPECT_EQ(WorkDir::read(saved.back()), "1,A,0,0,0,0,0,0,\r\n");
    }
    EXPECT_EQ(saved, (std::vector<std::string>{"./itemlist.csv[100]", "./itemlist.csv[101]", "./itemlist.csv[104]"}))
        << "two saves in one second, then past a file and a dangling link";
    EXPECT_EQ(WorkDir::read("itemlist.csv[102]"), "someone else's");
    EXPECT_FALSE(std::filesystem::exists("nowhere")) << "a link in the way is not followed";
}

TEST(ItemsStore, StartsEmpty)
{
    Items fresh;
    EXPECT_EQ(fresh.layout(), 0);
    EXPECT_TRUE(fresh.items().empty());
    EXPECT_TRUE(fresh.path().empty());
}

// An item list far larger than any server's is refused by its size at once,
// by the store and by the reader of the written layout, with the size said.
TEST_F(ItemsTest, AHugeListIsRefusedByItsSizeUnread)
{
    ULV_LINUX_ONLY_GTEST("mingw's truncate makes no sparse file of 8 GiB");
    WorkDir::write("itemlist.csv", "1,A\r\n");
    // Growing the file this way sets its length without writing 8 GiB of data.
    if (::truncate("itemlist.csv", std::int64_t(8) << 30) != 0)
        GTEST_SKIP() << "the file system takes no sparse file of 8 GiB";
    store.setSource(0, Items::kDefaultPath);
    const Counted loaded = store.load();
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.count, 0);
    EXPECT_EQ(store.lastError(), "o arquivo tem 8,0 GiB, mais que o limite de 256 MiB");
    EXPECT_TRUE(store.refusedForSize());
    EXPECT_TRUE(store.items().empty());

    std::map<int, Item> items;
    // Starts at -1 so that the 0 expected below must have been set by the call: the refusal
    // concerns the whole file, not one of its lines.
    int badLine = -1;
    EXPECT_FALSE(readWrittenLayout("itemlist.csv", items, badLine));
    EXPECT_EQ(badLine, 0);
    EXPECT_EQ(lastSystemError(), "o arquivo tem 8,0 GiB, mais que o limite de 256 MiB");

    // Just over the limit, in mebibytes.
    ASSERT_EQ(::truncate("itemlist.csv", (std::int64_t(256) << 20) + (std::int64_t(1) << 19)), 0);
    // The file is now 256 MiB plus 2^19 bytes, half a mebibyte, which the message shows as 256,5.
    store.load();
    EXPECT_EQ(store.lastError(), "o arquivo tem 256,5 MiB, mais que o limite de 256 MiB");
    EXPECT_EQ(listSizeRefusal(std::int64_t(256) << 20), "") << "the limit itself is taken";
}
