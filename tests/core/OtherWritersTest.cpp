// Other editors, the game server and hand edits work on the same folder: a
// save must not silently write over what they changed after the load.

#include "creatures/CreatureUpdate.h"
#include "creatures/Creatures.h"
#include "platform/FixedText.h"
#include "platform/UniqueFd.h"
#include "spawns/Spawns.h"

#include "CreatureFiles.h"
#include "SaveFixtures.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ulv;

namespace fs = std::filesystem;

namespace {


// New bytes in the same file, as the server writes in place. The clock of
// the file system may not have moved on yet, so the time is set later by hand.
void rewriteInPlace(const fs::path& file, const std::string& bytes)
{
    const auto before = fs::last_write_time(file);
    WorkDir::write(file, bytes);
    fs::last_write_time(file, before + std::chrono::seconds(1));
}

const std::string kOneEntry = spawnEntry(0, {{"MinuteGenerate", 1}, {"MaxNumMob", 1}, {"StartX", 10}, {"StartY", 10}});

} // namespace

TEST(OtherWriters, CreatureSavesSeeWhatChangedSinceTheLoad)
{
    // npc/troll is loaded; ghost is created in memory and has no file yet.
    struct Case {
        const char* what;
        std::function<void(Creatures&)> between;
        std::vector<std::string> changed; // what save all would write over
    };
    const std::vector<Case> cases = {
        {"nothing happened", [](Creatures&) {}, {}},
        {"a second store saved troll",
         [](Creatures&) {
             Creatures other;
             other.scan(Creatures::kDefaultFolder);
             ASSERT_TRUE(other.load("troll"));
             other.find("troll")->gold = 5;
             ASSERT_TRUE(other.save(*other.find("troll")));
         },
         {"./npc/troll"}},
        {"the server rewrote troll in place",
         [](Creatures&) { rewriteInPlace("npc/troll", creatureFile("troll", Fill{'y'})); },
         {"./npc/troll"}},
        {"troll was removed", [](Creatures&) { fs::remove("npc/troll"); }, {"./npc/troll"}},
        {"ghost was created on disk", [](Creatures&) { WorkDir::write("npc/ghost", creatureFile("ghost", Fill{'x'})); },
         {"./npc/ghost"}},
        {"this store saved both",
         [](Creatures& store) {
             ASSERT_TRUE(store.save(*store.find("troll")));
             ASSERT_TRUE(store.save(*store.find("ghost")));
         },
         {}},
        {"this store removed ghost's file after someone made it",
         [](Creatures& store) {
             WorkDir::write("npc/ghost", creatureFile("ghost", Fill{'x'}));
             // "Deletar" asks first, as "Salvar" does; the answer is "Sim".
             ASSERT_EQ(store.changedOnDiskToRemove("ghost"), std::vector<std::string>{"./npc/ghost"});
             ASSERT_TRUE(store.remove("ghost"));
             ASSERT_NE(store.create("ghost"), nullptr);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkDir dir;
        WorkDir::write("npc/troll", creatureFile("troll", Fill{'x'}));
        Creatures store;
        store.scan(Creatures::kDefaultFolder);
        ASSERT_TRUE(store.load("troll"));
        ASSERT_NE(store.create("ghost"), nullptr);
        c.between(store);

        EXPECT_EQ(store.changedOnDisk(), c.changed);
        for (const char* key : {"troll", "ghost"}) {
            const std::string path = std::string("./npc/") + key;
            const bool changed = std::find(c.changed.begin(), c.changed.end(), path) != c.changed.end();
            EXPECT_EQ(store.changedOnDisk(*store.find(key)),
                      changed ? std::vector<std::string>{path} : std::vector<std::string>{})
                << key;
        }
        // Saving anyway (the answer "Sim") makes the files this store's own.
        int failures = -1;
        failures = store.saveAll().notWritten();
        EXPECT_EQ(failures, 0);
        EXPECT_TRUE(store.changedOnDisk().empty());
    }
}

TEST(OtherWriters, SpawnSaveSeesWhatChangedSinceTheLoad)
{
    struct Case {
        const char* what;
        bool listAtLoad;
        std::function<void(Spawns&)> between;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"nothing happened", true, [](Spawns&) {}, false},
        {"a second store saved the list",
         true,
         [](Spawns&) {
             Spawns other;
             ASSERT_TRUE(other.load("NPCGener.txt", false));
             other.find(0)->MaxNumMob = 9;
             ASSERT_EQ(other.save().count, 1);
         },
         true},
        {"the list was rewritten in place", true, [](Spawns&) { rewriteInPlace("NPCGener.txt", kOneEntry); }, true},
        {"the list was removed", true, [](Spawns&) { fs::remove("NPCGener.txt"); }, true},
        {"the list appeared where the load found none", false,
         [](Spawns&) { WorkDir::write("NPCGener.txt", kOneEntry); }, true},
        {"this store saved it", true, [](Spawns& store) { ASSERT_EQ(store.save().count, 1); }, false},
        {"this store created it", false, [](Spawns& store) { store.save(); }, false},
        {"this store loaded it again after the change", true,
         [](Spawns& store) {
             rewriteInPlace("NPCGener.txt", kOneEntry);
             ASSERT_TRUE(store.load("NPCGener.txt", false));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkDir dir;
        if (c.listAtLoad)
            WorkDir::write("NPCGener.txt", kOneEntry);
        Spawns store;
        EXPECT_EQ(store.load("NPCGener.txt", false), c.listAtLoad);
        if (!c.listAtLoad) {
            Spawn* s = store.newSpawn();
            s->MinuteGenerate = 1, s->MaxNumMob = 1, s->StartX = 1, s->StartY = 1;
        }
        c.between(store);
        EXPECT_EQ(store.changedOnDisk(), c.changed);
    }
}

TEST(OtherWriters, SaveAllWritesOneRecordPerFile)
{
    WorkDir dir;
    // Stale copies whose name field still names another file, on either side
    // of it in key order; x1 and x2 both name a file that neither was read from.
    WorkDir::write("npc/Rato", creatureFile("Rato", Fill{'n'}));
    WorkDir::write("npc/Old-Rato", creatureFile("Rato", Fill{'o'}));
    WorkDir::write("npc/Rato.old", creatureFile("Rato", Fill{'p'}));
    WorkDir::write("npc/x1", creatureFile("y", Fill{'1'}));
    WorkDir::write("npc/x2", creatureFile("y", Fill{'2'}));
    Creatures store;
    store.scan(Creatures::kDefaultFolder);
    for (const auto& name : store.names())
        ASSERT_TRUE(store.load(name));
    store.find("Rato")->gold = 42;

    const ulv::SaveAllReport report = store.saveAll();
    EXPECT_EQ(report.leftOut, (std::vector<std::string>{"Old-Rato", "Rato.old", "x2"}));
    int failures = -1;
    failures = report.notWritten();
    EXPECT_EQ(failures, 3) << "the records left out count as not saved";

    EXPECT_EQ(mobFromImage(WorkDir::read("npc/Rato")).gold, 42) << "the record read from npc/Rato is the one written there";
    EXPECT_EQ(WorkDir::read("npc/y"), creatureFile("y", Fill{'1'})) << "no record of its own: the first in key order";
    EXPECT_EQ(WorkDir::read("npc/Old-Rato"), creatureFile("Rato", Fill{'o'}));
    EXPECT_EQ(WorkDir::read("npc/Rato.old"), creatureFile("Rato", Fill{'p'}));
}

namespace {

// The game server changes one byte of npc/Aranha in place, as it does while
// a batch is on its way: the clock of the file system may not have moved on
// since the file was read, so its time is set later by hand.
void serverChangesOneByte()
{
    const UniqueFd fd(::open("npc/Aranha", O_WRONLY | O_CLOEXEC));
    struct stat st {};
    ASSERT_TRUE(fd.ok() && ::fstat(fd.get(), &st) == 0);
    ASSERT_EQ(::pwrite(fd.get(), "\x7f", 1, 700), 1);
    const timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::futimens(fd.get(), times), 0);
}

} // namespace

// A change by the game server between a batch's check at queue time and a
// file's rename: before the last check (at the flush) or between that check
// and the rename itself. Either way the file keeps the server's byte and is
// reported as changed, never replaced; the other file of the batch goes as
// the batch says (written by "Salvar todos", put back by apply, all or none).
TEST(OtherWriters, AChangeRightBeforeTheRenameIsNeverWrittenOver)
{
    const struct {
        const char* at; // the step of the batch the change comes in
        int renames;    // the renames the batch then begins: Aranha's too, where it is caught after its check
    } moments[] = {{"flush file system", 1}, {"rename", 2}};
    for (const auto& moment : moments)
        for (const bool unnamed : {true, false})
            for (const bool apply : {false, true}) {
                SCOPED_TRACE(std::string(moment.at) + (unnamed ? ", unnamed" : ", named") +
                             (apply ? ", apply" : ", Salvar todos"));
                WorkDir dir;
                WorkDir::write("npc/Aranha", creatureFile("Aranha", Fill{'a'}));
                WorkDir::write("npc/Kobold", creatureFile("Kobold", Fill{'k'}));
                std::string theirs = creatureFile("Aranha", Fill{'a'});
                theirs[700] = '\x7f';
                setUnnamedTemporariesForTesting(unnamed);
                std::vector<std::string> steps;
                bool changed = false;
                const auto changeAtTheMoment = [&] {
                    setSaveStepsForTesting(&steps);
                    setSaveStepHookForTesting([&](std::string_view step) {
                        if (step == moment.at && !changed) {
                            changed = true;
                            serverChangesOneByte();
                        }
                    });
                };
                if (!apply) {
                    Creatures store;
                    ASSERT_EQ(store.scan(Creatures::kDefaultFolder), 2);
                    for (const char* name : {"Aranha", "Kobold"}) {
                        ASSERT_TRUE(store.load(name));
                        store.find(name)->gold = 9;
                    }
                    changeAtTheMoment();
                    const SaveAllReport report = store.saveAll();
                    setSaveStepsForTesting(nullptr);
                    EXPECT_EQ(report.written, 1);
                    EXPECT_EQ(report.failed, 1);
                    EXPECT_EQ(store.lastError(), "o arquivo mudou no disco desde o Load");
                    EXPECT_EQ(store.changedOnDisk(), std::vector<std::string>{"./npc/Aranha"}) << "the next check asks";
                    EXPECT_EQ(mobFromImage(WorkDir::read("npc/Kobold")).gold, 9);
                } else {
                    CreatureFolder folder;
                    ASSERT_TRUE(folder.open("npc"));
                    CreatureUpdate update(folder);
                    ASSERT_TRUE(update.lock({}));
                    int row = 2;
                    for (const char* name : {"Aranha", "Kobold"}) {
                        CreatureWrite write;
                        int error = 0;
                        ASSERT_EQ(update.take(name, row, write, error), CreatureUpdate::Refusal::none);
                        write.after[kMobFileSize - 1] = '\x01';
                        update.add(write, row++);
                    }
                    changeAtTheMoment();
                    const AllOrNoneResult result = update.write();
                    setSaveStepsForTesting(nullptr);
                    ASSERT_EQ(result.failed.size(), 1u);
                    EXPECT_EQ(result.failed[0].file, "Aranha");
                    EXPECT_TRUE(result.failed[0].changed);
                    EXPECT_TRUE(result.notPutBack.empty());
                    EXPECT_EQ(WorkDir::read("npc/Kobold"), creatureFile("Kobold", Fill{'k'})) << "all or none";
                }
                setSaveStepHookForTesting({});
                setUnnamedTemporariesForTesting(true);
                ASSERT_TRUE(changed);
                // Apply puts the other file back with one rename more.
                EXPECT_EQ(std::count(steps.begin(), steps.end(), "rename"), moment.renames + (apply ? 1 : 0));
                EXPECT_EQ(WorkDir::read("npc/Aranha"), theirs) << "the server's byte stays";
                EXPECT_EQ(savetest::tempFilesIn("npc"), 0);
            }
}
