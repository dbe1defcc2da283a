// Saves killed at a chosen step rather than at a random moment: in the middle
// of an in-place write (the old bytes must be left in the old copy, and the
// next Load must name the interrupted save and where the old version is), and
// between linking the new file in and renaming it over the old one (the next
// save of the same file must take the leftover away).

#include "creatures/Creatures.h"
#include "platform/OldCopy.h"
#include "platform/SafeSave.h"
#include "spawns/Spawns.h"

#include "CreatureFiles.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <csignal>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

const std::string kList = spawnEntry(0, {{"MinuteGenerate", 1}, {"MaxNumMob", 1}, {"StartX", 10}, {"StartY", 10}});

// A save in two parts: `load` reads and edits, `save` writes.
struct SaveJob {
    std::function<void()> load;
    std::function<void()> save;
};

// Runs the job in a child that kills itself as the save reaches the step
// `at` (after `after` has been seen, when given); true when it died there.
bool killedAt(const SaveJob& job, const std::string& at, const std::string& after = {})
{
    const pid_t child = ::fork();
    if (child == 0) {
        job.load();
        bool armed = after.empty();
        ulv::setSaveStepHookForTesting([&](std::string_view step) {
            if (armed && step == at)
                ::raise(SIGKILL);
            armed = armed || step == after;
        });
        job.save();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<std::string> leftovers(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (ulv::isTempFileName(e.path().filename().string()))
            found.push_back(e.path().filename().string());
    return found;
}

} // namespace

TEST(InterruptedSave, AnInPlaceWriteKeepsTheOldBytesAndLoadNamesIt)
{
    struct Case {
        const char* what;
        std::string file;    // the hard-linked file, written in place
        std::string oldBytes;
        std::function<SaveJob()> job; // a fresh store each time
        std::string killStep;
        std::function<std::vector<std::string>()> loadMessages;
    };
    const std::vector<Case> cases = {
        {"spawn list save", "NPCGener.txt", kList,
         [] {
             auto spawns = std::make_shared<Spawns>();
             return SaveJob{[=] {
                                spawns->load("./NPCGener.txt", false);
                                spawns->find(0)->MaxNumMob ^= 0x100;
                            },
                            [=] { spawns->save(); }};
         },
         "flush file",
         [] {
             Spawns spawns;
             spawns.load("./NPCGener.txt", false);
             return std::vector<std::string>{spawns.interruptedSave()};
         }},
        {"creature save all", "npc/troll", creatureFile("troll", Fill{'o'}),
         [] {
             auto store = std::make_shared<Creatures>();
             return SaveJob{[=] {
                                store->scan(Creatures::kDefaultFolder);
                                store->load("troll");
                                store->find("troll")->gold ^= 0x5A5A;
                            },
                            [=] { store->saveAll(); }};
         },
         "flush file system",
         [] {
             Creatures store;
             store.scan(Creatures::kDefaultFolder);
             return store.interruptedSaves();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkDir dir;
        WorkDir::write(c.file, c.oldBytes);
        ASSERT_EQ(::link(c.file.c_str(), "other-name"), 0);
        ASSERT_TRUE(killedAt(c.job(), c.killStep));

        const std::string folder = fs::path(c.file).has_parent_path() ? "./npc/" : "./";
        const std::string name = fs::path(c.file).filename().string();
        EXPECT_EQ(WorkDir::read(fs::path(c.file).parent_path() / ulv::oldCopyName(name)), c.oldBytes);
        EXPECT_EQ(c.loadMessages(), std::vector<std::string>{ulv::interruptedSaveText(folder, name)});

        // The next save that completes takes the copy away.
        const SaveJob again = c.job();
        again.load();
        again.save();
        EXPECT_FALSE(fs::exists(fs::path(c.file).parent_path() / ulv::oldCopyName(name)));
        EXPECT_EQ(WorkDir::read("other-name"), WorkDir::read(c.file)) << "still one file";
    }
}

TEST(InterruptedSave, TheLeftoverOfTheLinkToRenameStepGoesWithTheNextSaveOfTheFile)
{
    WorkDir dir;
    WorkDir::write("npc/troll", creatureFile("troll", Fill{'o'}));
    WorkDir::write("npc/orc", creatureFile("orc", Fill{'o'}));
    const auto save = [](const char* name) {
        Creatures store;
        store.scan(Creatures::kDefaultFolder);
        store.load(name);
        store.find(name)->gold ^= 1;
        return store.save(*store.find(name));
    };
    Creatures killed;
    const SaveJob job{[&] {
                          killed.scan(Creatures::kDefaultFolder);
                          killed.load("troll");
                          killed.find("troll")->gold ^= 1;
                      },
                      [&] { killed.save(*killed.find("troll")); }};
    ASSERT_TRUE(killedAt(job, "rename", "link"));
    ASSERT_EQ(leftovers("npc").size(), 1u);
    EXPECT_EQ(WorkDir::read("npc/troll"), creatureFile("troll", Fill{'o'})) << "the old file stays whole";

    EXPECT_TRUE(save("orc"));
    EXPECT_EQ(leftovers("npc").size(), 1u) << "another file's save leaves it alone";
    EXPECT_TRUE(save("troll"));
    EXPECT_TRUE(leftovers("npc").empty());
}
