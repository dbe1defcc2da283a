// Many files saved together: one flush for them all, and reports while the
// folder is listed.

#include "platform/SafeSave.h"

#include "LinuxOnly.h"
#include "SaveFixtures.h"
#include "WorkDir.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace ulv;
using namespace savetest;

TEST(SafeBatch, ABatchIsFlushedOnceForAllItsFiles)
{
    ULV_LINUX_ONLY_GTEST("the steps of the POSIX save (one flush of the file system for the batch)");
    WorkDir dir;
    for (const char* name : {"npc/a", "npc/b", "npc/c"})
        WorkDir::write(name, "old");
    std::vector<std::string> steps;
    setSaveStepsForTesting(&steps);
    SafeBatch batch;
    for (const char* name : {"npc/a", "npc/b", "npc/c", "npc/new"})
        batch.add(name, "new");
    const bool saved = batch.commit();
    setSaveStepsForTesting(nullptr);
    ASSERT_TRUE(saved);
    for (const char* name : {"npc/a", "npc/b", "npc/c", "npc/new"})
        EXPECT_EQ(WorkDir::read(name), "new") << name;
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "flush file system"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "flush file"), 0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "flush folder"), 1);
    EXPECT_EQ(steps.back(), "flush folder");
    const auto flushed = std::find(steps.begin(), steps.end(), "flush file system");
    EXPECT_EQ(std::find(steps.begin(), flushed, "rename"), flushed) << "a file was renamed before the flush";
    EXPECT_EQ(tempFilesIn("npc"), 0);
}

TEST(SafeBatch, ABatchReportsWhileItListsALargeFolder)
{
    ULV_LINUX_ONLY_GTEST("the POSIX save sweeps old temporary files while it lists the folder");
    // The first file of a batch lists its folder for leftovers: in a folder of
    // many files that takes a while, and the caller's window must be painted.
    WorkDir dir;
    for (int i = 0; i < 2000; ++i)
        WorkDir::write("npc/c" + std::to_string(i), "");
    std::size_t calls = 0;
    SafeBatch batch([&calls](std::size_t, std::size_t) { ++calls; });
    ASSERT_TRUE(batch.add("npc/c0", "new"));
    EXPECT_GE(calls, 2u) << "no report while the folder was listed";
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(WorkDir::read("npc/c0"), "new");
}
