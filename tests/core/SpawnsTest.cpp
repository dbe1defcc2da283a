/*
 * Drives a spawn store through loads, edits and saves of a list file, and checks the results both
 * in memory and on disk. A load numbers the entries by their order in the file and leaves a
 * backup, while a save writes the entries that pass its test and keeps the others in memory. The
 * fixture supplies the clock, so backup names are predictable. File names are relative, so the
 * tests depend on a current directory that holds nothing else. A refused load also blocks later
 * saves, until a load succeeds again.
 */
#include "spawns/Spawns.h"
#include "platform/FixedText.h"

#include "SpawnListText.h"
#include "WorkDir.h"

#include <gtest/gtest.h>

using namespace ulv;

namespace {

// Entry 1 has a MinuteGenerate of 0 and fails the save test, so this list loads as three entries
// but saves as two.
const std::string kThreeEntries =
    spawnEntry(0, {{"MinuteGenerate", 1}, {"MaxNumMob", 1}, {"StartX", 10}, {"StartY", 10}}) +
    spawnEntry(1, {{"MinuteGenerate", 0}, {"Leader", "nobody"}}) +
    spawnEntry(2, {{"MinuteGenerate", 2}, {"MaxNumMob", 2}, {"StartX", 20}, {"StartY", 20}});

struct SpawnsTest : ::testing::Test {
    WorkDir dir;
    Spawns store;
    // Backup names are built from this value, as in spawn[1000].BKP.txt.
    std::time_t now = 1000;
    SpawnsTest()
    {
        // The lambda reads the field at each call, so a test moves time forward just by assigning
        // `now`.
        store.setClock([this] { return now; });
    }
    // Counts by the name prefix in the current directory, so the list file itself is not included.
    int backupCount() const
    {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator("."))
            n += e.path().filename().string().starts_with("spawn[");
        return n;
    }
};

} // namespace

TEST_F(SpawnsTest, NewEntriesAreNumberedFromZero)
{
    for (int i = 0; i < 3; ++i) {
        Spawn* s = store.newSpawn();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(store.find(i), s);
        EXPECT_EQ(s->MinuteGenerate, 0);
        EXPECT_EQ(ulv::getFixed(s->Leader), "");
    }
    // Numbers just outside the range, -1 and 3 after three entries, give null rather than a
    // neighbouring entry.
    EXPECT_EQ(store.find(-1), nullptr);
    EXPECT_EQ(store.find(3), nullptr);
}

TEST_F(SpawnsTest, LoadNumbersEntriesInFileOrderAndNewContinues)
{
    WorkDir::write("NPCGener.txt", kThreeEntries);
    ASSERT_TRUE(store.load("NPCGener.txt"));
    ASSERT_EQ(store.entries().size(), 3u);
    EXPECT_EQ(store.find(0)->StartX, 10);
    EXPECT_EQ(ulv::getFixed(store.find(1)->Leader), "nobody");
    EXPECT_EQ(store.find(2)->StartX, 20);
    EXPECT_EQ(store.find(3), nullptr);
    EXPECT_EQ(store.find(-1), nullptr);
    // The loaded entries hold 0 to 2, so the next free number is 3.
    Spawn* next = store.newSpawn();
    EXPECT_EQ(store.find(3), next);
}

TEST_F(SpawnsTest, ReloadReplacesEntriesAndKeepsEveryBackup)
{
    WorkDir::write("NPCGener.txt", kThreeEntries);
    ASSERT_TRUE(store.load("NPCGener.txt"));
    // This edit and the entry added after it are never saved, so the reload must drop both: StartX
    // returns to 10 and the count to three.
    store.find(0)->StartX = 99;
    store.newSpawn();
    ASSERT_TRUE(store.load("NPCGener.txt"));
    EXPECT_EQ(store.entries().size(), 3u);
    EXPECT_EQ(store.find(0)->StartX, 10);
    // Two loads in one second: the second backup takes the next free second.
    EXPECT_EQ(backupCount(), 2);
    EXPECT_EQ(WorkDir::read("spawn[1000].BKP.txt"), WorkDir::read("spawn[1001].BKP.txt"));

    // Second 1001 is already taken by the backup of the second load, so the third one moves on to
    // 1002 instead of overwriting it.
    now = 1001;
    ASSERT_TRUE(store.load("NPCGener.txt"));
    EXPECT_EQ(backupCount(), 3);
    EXPECT_EQ(WorkDir::read("spawn[1000].BKP.txt"), WorkDir::read("spawn[1002].BKP.txt"));
}

TEST_F(SpawnsTest, SaveWritesPassingEntriesAndKeepsTheRest)
{
    WorkDir::write("NPCGener.txt", kThreeEntries);
    ASSERT_TRUE(store.load("NPCGener.txt"));
    Spawn* extra = store.newSpawn();
    extra->MinuteGenerate = 3, extra->MaxNumMob = 3, extra->StartX = 30, extra->StartY = 30;
    store.newSpawn(); // all zero: fails the save test

    // Of the five entries, 0, 2 and `extra` pass; entry 1 and the all-zero one do not.
    EXPECT_EQ(store.save().count, 3);
    EXPECT_TRUE(store.lastError().empty());
    // Entries left out of the file stay in the store until the next load.
    EXPECT_EQ(store.entries().size(), 5u);
    ASSERT_TRUE(store.load("NPCGener.txt"));
    ASSERT_EQ(store.entries().size(), 3u);
    // Numbers are not stored across a save: with entry 1 left out, the old entry 2 comes back as 1
    // and `extra`, which was 3, as 2.
    EXPECT_EQ(store.find(1)->StartX, 20);
    EXPECT_EQ(store.find(2)->StartX, 30);
}

TEST_F(SpawnsTest, SaveWithoutPathWritesNothing)
{
    // The entry would pass the save test, so the count of 0 can come only from the missing path.
    Spawn* s = store.newSpawn();
    s->MinuteGenerate = 1, s->MaxNumMob = 1, s->StartX = 1, s->StartY = 1;
    const ulv::Counted written = store.save();
    EXPECT_EQ(written.count, 0);
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_EQ(store.entries().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(SpawnsTest, NothingToWriteIsNotAFailedSave)
{
    WorkDir::write("NPCGener.txt", kThreeEntries);
    ASSERT_TRUE(store.load("NPCGener.txt"));
    for (auto& [number, spawn] : store.entries())
        spawn->MinuteGenerate = 0; // every entry now fails the save test
    const ulv::Counted written = store.save();
    EXPECT_EQ(written.count, 0);
    EXPECT_TRUE(written.ok) << "a 0 that is a save";
    EXPECT_TRUE(store.lastError().empty());
    EXPECT_EQ(WorkDir::read("NPCGener.txt"), "");
}

// A save's 0 means a failure only with a reason, and each save starts
// without the last one's: a stale reason would report a good save as failed.
TEST_F(SpawnsTest, EachSaveTellsItsOwnFailureFromNothingToWrite)
{
    WorkDir::write("NPCGener.txt", kThreeEntries);
    ASSERT_TRUE(store.load("NPCGener.txt"));
    struct Step { const char* path; int minuteGenerate; int written; bool failed; const char* why; };
    const Step steps[] = {
        {"gone/NPCGener.txt", 1, 0, true, "a folder that does not exist"},
        {"NPCGener.txt", 0, 0, false, "nothing passes the save test"},
        {"gone/NPCGener.txt", 0, 0, true, "nothing to write, and nowhere to write it"},
        {"NPCGener.txt", 1, 2, false, "a written list clears the failure before it"},
    };
    for (const auto& step : steps) {
        store.setPath(step.path);
        // Entry 1 keeps its 0 throughout, so switching the other two together makes the expected
        // count either 2 or 0.
        store.find(0)->MinuteGenerate = store.find(2)->MinuteGenerate = step.minuteGenerate;
        EXPECT_EQ(store.save().count, step.written) << step.why;
        EXPECT_EQ(!store.lastError().empty(), step.failed) << step.why << ": " << store.lastError();
    }
}

TEST_F(SpawnsTest, MissingListEmptiesStoreAndLaterSaveCreatesIt)
{
    store.newSpawn();
    // A missing list also makes the load return false, but unlike an unreadable one it leaves
    // saving allowed, with the path already set.
    EXPECT_FALSE(store.load("NPCGener.txt"));
    EXPECT_TRUE(store.entries().empty());
    Spawn* s = store.newSpawn();
    s->MinuteGenerate = 1, s->MaxNumMob = 1, s->StartX = 1, s->StartY = 1;
    EXPECT_EQ(store.save().count, 1);
    EXPECT_TRUE(std::filesystem::exists("NPCGener.txt"));
}

namespace {

// The text as wide characters of `width` bytes, low byte first or last.
std::string wide(std::string_view text, int width, bool littleEndian)
{
    std::string out;
    for (char c : text) {
        std::string unit(static_cast<std::size_t>(width), '\0');
        // With a width of 2, 'A' becomes 41 00 when little-endian and 00 41 when big-endian.
        unit[littleEndian ? 0 : unit.size() - 1] = c;
        out += unit;
    }
    return out;
}

std::string crOnly(std::string text)
{
    std::erase(text, '\n');
    return text;
}

} // namespace

TEST_F(SpawnsTest, ListsTheReaderCannotReadAreNeverReplaced)
{
    const std::string text = kThreeEntries + kThreeEntries + kThreeEntries;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Literals with NUL bytes need an explicit length; otherwise the UTF-32 little-endian mark
    // would stop after FF FE.
    const std::vector<Case> cases = {
        {"UTF-16 little-endian", "\xFF\xFE" + wide(text, 2, true)},
        {"UTF-16 big-endian", "\xFE\xFF" + wide(text, 2, false)},
        {"UTF-32 little-endian", std::string("\xFF\xFE\0\0", 4) + wide(text, 4, true)},
        {"UTF-32 big-endian", std::string("\0\0\xFE\xFF", 4) + wide(text, 4, false)},
        {"UTF-16 without a mark", wide(text, 2, true)},
        {"CR-only line ends", crOnly(text)},
        // The reader takes 254 characters at a time: here the second read
        // starts with a header, so the load finds an entry.
        {"CR-only line ends, an entry found", crOnly("/" + std::string(253, 'a') + text)},
        {"NUL bytes and no entry", std::string("// comment: x\r\n\0\0garbage\r\n", 27)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkDir::write("NPCGener.txt", c.bytes);
        EXPECT_FALSE(store.load("NPCGener.txt"));
        EXPECT_FALSE(store.unreadableReason().empty());
        // Holds even for the case where the reader found an entry: a refused load keeps no partial
        // result.
        EXPECT_TRUE(store.entries().empty());
        // Gives the save something that passes its test, so a count of 0 shows the refusal and not
        // an empty store.
        Spawn* s = store.newSpawn();
        s->MinuteGenerate = 1, s->MaxNumMob = 1, s->StartX = 1, s->StartY = 1;
        EXPECT_EQ(store.save().count, 0);
        EXPECT_FALSE(store.lastError().empty());
        EXPECT_EQ(WorkDir::read("NPCGener.txt"), c.bytes) << "the file is untouched";
    }
    // The same store is used on purpose, to show that the refusal does not outlast the next good
    // load.
    WorkDir::write("NPCGener.txt", kThreeEntries);
    ASSERT_TRUE(store.load("NPCGener.txt")) << "a load that reads the list allows saving again";
    EXPECT_TRUE(store.unreadableReason().empty());
    EXPECT_EQ(store.save().count, 2);
}

TEST_F(SpawnsTest, EmptyAndCommentOnlyListsLoadAndSaveAsBefore)
{
    for (const std::string bytes : {"", "// comment: kept\r\n// ****\r\n", "/\r\n\r\n"}) {
        SCOPED_TRACE(bytes);
        WorkDir::write("NPCGener.txt", bytes);
        EXPECT_TRUE(store.load("NPCGener.txt"));
        EXPECT_TRUE(store.unreadableReason().empty());
        // Here 0 is a successful save, which the empty error tells apart from a refusal.
        EXPECT_EQ(store.save().count, 0);
        EXPECT_TRUE(store.lastError().empty());
        EXPECT_EQ(WorkDir::read("NPCGener.txt"), "");
    }
    // The length of 8 counts the leading NUL; without it the added string would be empty and the
    // case would test nothing.
    WorkDir::write("NPCGener.txt", kThreeEntries + std::string("\0stray\r\n", 8));
    EXPECT_TRUE(store.load("NPCGener.txt")) << "a stray NUL byte in a list of entries only ends its line";
    EXPECT_EQ(store.entries().size(), 3u);
}
