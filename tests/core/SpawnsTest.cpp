#include "spawns/Spawns.h"
#include "platform/FixedText.h"

#include "WorkDir.h"

#include <gtest/gtest.h>

namespace {

const char* const kThreeEntries =
    "#\t[   0]\r\n\tMinuteGenerate:\t1\r\n\tMaxNumMob:\t1\r\n\tStartX:\t\t10\r\n\tStartY:\t\t10\r\n"
    "#\t[   1]\r\n\tMinuteGenerate:\t0\r\n\tLeader:\t\tnobody\r\n"
    "#\t[   2]\r\n\tMinuteGenerate:\t2\r\n\tMaxNumMob:\t2\r\n\tStartX:\t\t20\r\n\tStartY:\t\t20\r\n";

struct SpawnsTest : ::testing::Test {
    WorkDir dir;
    Spawns store;
    std::time_t now = 1000;
    SpawnsTest()
    {
        store.clock = [this] { return now; };
    }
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
    EXPECT_EQ(store.find(-1), nullptr);
    EXPECT_EQ(store.find(3), nullptr);
}

TEST_F(SpawnsTest, LoadNumbersEntriesInFileOrderAndNewContinues)
{
    WorkDir::write("NPCGener.txt", kThreeEntries);
    ASSERT_TRUE(store.load("NPCGener.txt"));
    ASSERT_EQ(store.entries.size(), 3u);
    EXPECT_EQ(store.find(0)->StartX, 10);
    EXPECT_EQ(ulv::getFixed(store.find(1)->Leader), "nobody");
    EXPECT_EQ(store.find(2)->StartX, 20);
    EXPECT_EQ(store.find(3), nullptr);
    EXPECT_EQ(store.find(-1), nullptr);
    Spawn* next = store.newSpawn();
    EXPECT_EQ(store.find(3), next);
}

TEST_F(SpawnsTest, ReloadReplacesEntriesAndKeepsEveryBackup)
{
    WorkDir::write("NPCGener.txt", kThreeEntries);
    ASSERT_TRUE(store.load("NPCGener.txt"));
    store.find(0)->StartX = 99;
    store.newSpawn();
    ASSERT_TRUE(store.load("NPCGener.txt"));
    EXPECT_EQ(store.entries.size(), 3u);
    EXPECT_EQ(store.find(0)->StartX, 10);
    // Two loads in one second: the second backup takes the next free second.
    EXPECT_EQ(backupCount(), 2);
    EXPECT_EQ(WorkDir::read("spawn[1000].BKP.txt"), WorkDir::read("spawn[1001].BKP.txt"));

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

    EXPECT_EQ(store.save(), 3);
    EXPECT_FALSE(store.lastSaveFailed());
    EXPECT_EQ(store.entries.size(), 5u);
    ASSERT_TRUE(store.load("NPCGener.txt"));
    ASSERT_EQ(store.entries.size(), 3u);
    EXPECT_EQ(store.find(1)->StartX, 20);
    EXPECT_EQ(store.find(2)->StartX, 30);
}

TEST_F(SpawnsTest, SaveWithoutPathWritesNothing)
{
    Spawn* s = store.newSpawn();
    s->MinuteGenerate = 1, s->MaxNumMob = 1, s->StartX = 1, s->StartY = 1;
    EXPECT_EQ(store.save(), 0);
    EXPECT_TRUE(store.lastSaveFailed());
    EXPECT_EQ(store.entries.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(SpawnsTest, NothingToWriteIsNotAFailedSave)
{
    WorkDir::write("NPCGener.txt", kThreeEntries);
    ASSERT_TRUE(store.load("NPCGener.txt"));
    for (auto& [number, spawn] : store.entries)
        spawn->MinuteGenerate = 0; // every entry now fails the save test
    EXPECT_EQ(store.save(), 0);
    EXPECT_FALSE(store.lastSaveFailed());
    EXPECT_EQ(WorkDir::read("NPCGener.txt"), "");
}

TEST_F(SpawnsTest, MissingListEmptiesStoreAndLaterSaveCreatesIt)
{
    store.newSpawn();
    EXPECT_FALSE(store.load("NPCGener.txt"));
    EXPECT_TRUE(store.entries.empty());
    Spawn* s = store.newSpawn();
    s->MinuteGenerate = 1, s->MaxNumMob = 1, s->StartX = 1, s->StartY = 1;
    EXPECT_EQ(store.save(), 1);
    EXPECT_TRUE(std::filesystem::exists("NPCGener.txt"));
}

TEST(SpawnsInstance, IsOneStore)
{
    EXPECT_EQ(Spawns::instance(), Spawns::instance());
}
