// Many files saved together: one flush for them all, and reports while the
// folder is listed.

#include "platform/SafeSave.h"

#include "SaveFixtures.h"
#include "WorkDir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace ulv;
using namespace savetest;

TEST(SafeBatch, ABatchIsFlushedOnceForAllItsFiles)
{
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

// Descriptors the rest of the program opens while a batch is filled (the
// window's file watches are made a few at a time meanwhile) may use up what
// the batch counted on: it then flushes what it holds and goes on, and every
// file is written. Run in a child process, whose open-file limit is lowered
// for good.
TEST(SafeBatchDeathTest, ABatchGoesOnWhenOthersTakeTheDescriptorsItCountedOn)
{
    WorkDir dir;
    constexpr int kFiles = 120;
    for (int i = 0; i < kFiles; ++i)
        WorkDir::write("npc/c" + std::to_string(i), "old");
    const auto fill = [] {
        std::size_t open = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++open;
        }
        // Room for 40 files held open beside the batch's reserve.
        const rlim_t limit = static_cast<rlim_t>(open + 64 + 40);
        const rlimit low{limit, limit};
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
            std::_Exit(2);
        int writes = 0;
        setSaveStepHookForTesting([&writes](std::string_view step) {
            // Another part of the program opens 80 files after the tenth write.
            if (step == "write" && ++writes == 10)
                for (int i = 0; i < 80; ++i)
                    ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        });
        SafeBatch batch;
        int failed = 0;
        for (int i = 0; i < kFiles; ++i)
            failed += !batch.add("npc/c" + std::to_string(i), "new");
        failed += !batch.commit();
        setSaveStepHookForTesting({});
        for (int i = 0; i < kFiles; ++i)
            failed += WorkDir::read("npc/c" + std::to_string(i)) != "new";
        std::fprintf(stderr, "%d of %d files not written\n", failed, kFiles);
        std::_Exit(failed == 0 ? 0 : 1);
    };
    EXPECT_EXIT(fill(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(tempFilesIn("npc"), 0);
}
