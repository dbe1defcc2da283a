// What reaches the disk and what a failure or a crash leaves: the order of
// the flushes, the removal of old leftovers, and saves that cannot be
// written (a read-only folder or file, a folder that vanished after loading,
// a disk that fills up part way through a file). Every store reports the
// failure by its result, the old files stay byte for byte as they were, side
// files are whole or absent, no temporary file is left, and the same save
// succeeds once the obstacle is gone.

#include "creatures/Creatures.h"
#include "items/Items.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"
#include "spawns/Spawns.h"

#include "CreatureFiles.h"
#include "Privileges.h"
#include "SaveFixtures.h"
#include "WorkDir.h"

#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <sys/time.h>

namespace fs = std::filesystem;
using namespace ulv;
using savetest::kList;
using savetest::tempFilesBelow;
using savetest::tempFilesIn;

namespace {

void makeOld(const std::string& path)
{
    const timeval twoHoursAgo[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
    ::utimes(path.c_str(), twoHoursAgo);
}

const std::string kServer = "srv/";

// Every file below the server folder, by path.
std::map<std::string, std::string> serverFiles()
{
    std::map<std::string, std::string> files;
    if (fs::exists(kServer))
        for (const auto& e : fs::recursive_directory_iterator(kServer))
            if (e.is_regular_file())
                files[e.path().string()] = WorkDir::read(e.path());
    return files;
}

// A working folder with a server folder holding two creatures, a spawn list
// and an item list, all loaded and edited, ready to be saved.
struct Server {
    WorkDir dir;
    Creatures creatures;
    Spawns spawns;
    Items items;

    Server()
    {
        WorkDir::write(kServer + "npc/a", creatureFile("a", Fill{0x11}));
        WorkDir::write(kServer + "npc/b", creatureFile("b", Fill{0x22}));
        WorkDir::write(kServer + "NPCGener.txt", kList);
        WorkDir::write(kServer + "itemlist.csv", "1,Espada,1.2,3.4.5.6.7,1,100,6,0,2,EF_HP,5\r\n"
                                                 "2,Escudo,3.4,0.0.0.0.0,2,250,8,0,1,EF_DEF,12\r\n"
                                                 "3,Anel,,,5,900,16,0,3,EF_MP,3,EF_HP,4\r\n");

        creatures.scan(kServer + "npc/");
        for (const auto& name : creatures.names())
            creatures.load(name);
        for (auto& [key, record] : creatures.records())
            record->gold = 1234;
        spawns.setClock([] { return std::time_t(0); });
        spawns.load(kServer + "NPCGener.txt");
        spawns.find(0)->MaxNumMob = 9;
        items.setSource(0, kServer + "itemlist.csv");
        items.load();
        items.find(0)->gold = 7;
    }
};

// One store's save, its result read as "written or not": false, 0 and -1
// are the failures the stores define.
struct SaveCase {
    const char* name;
    std::string folder;                // where the saved file goes
    std::string file;                  // the file it replaces ("" for a new file)
    std::function<bool(Server&)> save; // true when the store says it wrote
};

std::vector<SaveCase> saveCases()
{
    return {
        {"creature save", kServer + "npc", kServer + "npc/a",
         [](Server& s) { return s.creatures.save(*s.creatures.find("a")); }},
        {"creature save all", kServer + "npc", kServer + "npc/b",
         [](Server& s) {
             int failures = -1;
             failures = s.creatures.saveAll().notWritten();
             EXPECT_TRUE(failures == 0 || failures == 2) << failures;
             return failures == 0;
         }},
        {"spawn list save", kServer, kServer + "NPCGener.txt",
         [](Server& s) {
             int written = s.spawns.save().count;
             EXPECT_TRUE(written == 0 || written == 1) << written;
             return written == 1;
         }},
        {"item list save", kServer, "",
         [](Server& s) {
             EXPECT_EQ(s.items.save().count, 3) << "the records held, written or not";
             return s.items.lastError().empty();
         }},
    };
}

// Gives the folder and the files in it these permission bits.
void setModes(const std::string& folder, mode_t folderMode, mode_t fileMode)
{
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            ::chmod(e.path().c_str(), fileMode);
    ::chmod(folder.c_str(), folderMode);
}

// A way for a save to fail, and how to undo it.
struct Obstacle {
    const char* name;
    std::function<void(const SaveCase&)> set;
    std::function<void(const SaveCase&)> clear;
};

} // namespace

TEST(SafeSaveDurability, OneSaveFlushesTheFileBeforeItsRenameAndTheFolderAfter)
{
    WorkDir dir;
    WorkDir::write("f", "old");
    struct Case {
        const char* why;
        bool unnamed;
        std::vector<std::string> steps;
    } cases[] = {
        {"unnamed temporary file", true,
         {"create unnamed temporary", "write", "flush file", "link", "rename", "flush folder"}},
        {"named temporary file", false, {"create temporary", "write", "flush file", "rename", "flush folder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> steps;
        setUnnamedTemporariesForTesting(c.unnamed);
        setSaveStepsForTesting(&steps);
        const bool saved = replaceFile("f", "new");
        setSaveStepsForTesting(nullptr);
        setUnnamedTemporariesForTesting(true);
        ASSERT_TRUE(saved);
        if (c.unnamed && steps.front() != c.steps.front())
            continue; // this file system has no unnamed temporary files
        EXPECT_EQ(steps, c.steps);
    }
}

TEST(SafeSaveDurability, LeftoversOlderThanAnHourGoWithTheNextSaveIntoTheirFolder)
{
    WorkDir dir;
    const std::string old = std::string(kTempFilePrefix) + "crashed";
    const std::string young = std::string(kTempFilePrefix) + "running";
    WorkDir::write("d/" + old, "left by a crash");
    WorkDir::write("d/" + young, "another save under way");
    WorkDir::write("elsewhere/" + old, "not in the saved folder");
    makeOld("d/" + old);
    makeOld("elsewhere/" + old);
    ASSERT_TRUE(replaceFile("d/f", "new"));
    EXPECT_FALSE(fs::exists("d/" + old));
    EXPECT_TRUE(fs::exists("d/" + young));
    EXPECT_TRUE(fs::exists("elsewhere/" + old));
}

TEST(SafeSaveDurability, FailureLeavesTheOldFileAndNoTemporary)
{
    WorkDir dir;
    WorkDir::write("d/t.txt", "old");
    setWriteLimitForTesting(2); // the disk fills up after two bytes
    EXPECT_FALSE(replaceFile("d/t.txt", "new bytes"));
    setWriteLimitForTesting(-1);
    EXPECT_EQ(WorkDir::read("d/t.txt"), "old");
    EXPECT_EQ(tempFilesIn("d"), 0);

    EXPECT_FALSE(replaceFile("gone/t.txt", "x")) << "missing folder";
    std::filesystem::create_directory("d/sub");
    EXPECT_FALSE(replaceFile("d/sub", "x")) << "a folder is not replaced";
    EXPECT_TRUE(std::filesystem::is_directory("d/sub"));
    if (::geteuid() != 0) { // root writes anywhere
        ::chmod("d", 0555);
        ::chmod("d/t.txt", 0444);
        EXPECT_FALSE(replaceFile("d/t.txt", "x"));
        ::chmod("d", 0755);
        EXPECT_EQ(WorkDir::read("d/t.txt"), "old");
    }
    EXPECT_EQ(tempFilesIn("d"), 0);
}

TEST(SafeSaveDurability, AFullDiskLeavesTheSideFilesWholeOrAbsent)
{
    WorkDir dir;
    WorkDir::write("npc/a", creatureFile("a", Fill{1}));
    WorkDir::write("NPCGener.txt", kList);
    Creatures creatures;
    creatures.scan("npc/");
    const std::string log = WorkDir::read("Log.log");
    Spawns spawns;
    spawns.setClock([] { return std::time_t(1000); });

    ulv::setWriteLimitForTesting(10);
    creatures.scan("npc/");
    EXPECT_FALSE(creatures.load("missing"));
    spawns.load("NPCGener.txt");
    spawns.load("absent.txt"); // its backup only says that it could not open the list
    ulv::setWriteLimitForTesting(-1);

    EXPECT_EQ(WorkDir::read("Log.log"), log);
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_FALSE(e.path().filename().string().starts_with("spawn[")) << e.path();
    EXPECT_EQ(tempFilesIn("."), 0);
}

TEST(SafeSaveDurability, EverySaveFailsWholeAndSucceedsAfterwards)
{
    const Obstacle obstacles[] = {
        // A writable file in a read-only folder is written in place (see
        // SafeSaveInPlaceTest); with the files read-only too nothing can be written.
        {"read-only folder and files", [](const SaveCase& c) { setModes(c.folder, 0555, 0444); },
         [](const SaveCase& c) { setModes(c.folder, 0755, 0644); }},
        {"disk full at the first byte", [](const SaveCase&) { ulv::setWriteLimitForTesting(0); },
         [](const SaveCase&) { ulv::setWriteLimitForTesting(-1); }},
        {"disk full after one byte", [](const SaveCase&) { ulv::setWriteLimitForTesting(1); },
         [](const SaveCase&) { ulv::setWriteLimitForTesting(-1); }},
        {"disk full after 100 bytes", [](const SaveCase&) { ulv::setWriteLimitForTesting(100); },
         [](const SaveCase&) { ulv::setWriteLimitForTesting(-1); }},
    };
    for (const auto& obstacle : obstacles) {
        for (const auto& c : saveCases()) {
            SCOPED_TRACE(std::string(c.name) + " with a " + obstacle.name);
            Server server;
            if (std::string(obstacle.name) == "read-only folder and files" && !permissionBitsHold())
                GTEST_SKIP() << "permission bits do not bind this process";
            const auto before = serverFiles();
            {
                PermissionBitsApply bits;
                obstacle.set(c);
                EXPECT_FALSE(c.save(server)) << "reported as written";
                obstacle.clear(c);
            }
            EXPECT_EQ(serverFiles(), before) << "a file changed, appeared or vanished";
            EXPECT_EQ(tempFilesBelow(kServer), 0);
            EXPECT_TRUE(c.save(server)) << "the same save once the obstacle is gone";
            EXPECT_EQ(tempFilesBelow(kServer), 0);
        }
    }
}

TEST(SafeSaveDurability, ReadOnlyFilesAreNotReplaced)
{
    // Renaming a new file over a read-only one would get round its
    // permission bits: the save fails as writing it in place would.
    for (const auto& c : saveCases()) {
        if (c.file.empty())
            continue;
        SCOPED_TRACE(c.name);
        Server server;
        if (!permissionBitsHold())
            GTEST_SKIP() << "permission bits do not bind this process";
        // save all writes both creatures; make both read-only.
        std::vector<std::string> files = {c.file};
        if (c.file.ends_with("npc/b"))
            files.push_back(kServer + "npc/a");
        for (const auto& f : files)
            ::chmod(f.c_str(), 0444);
        const auto before = serverFiles();
        {
            PermissionBitsApply bits;
            EXPECT_FALSE(c.save(server));
        }
        EXPECT_EQ(serverFiles(), before);
        EXPECT_EQ(tempFilesBelow(kServer), 0);
        struct stat st {};
        ASSERT_EQ(::stat(c.file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u) << "the permission bits are kept";
    }
}

TEST(SafeSaveDurability, AReadOnlyItemListIsLeftAloneAndTheNewFileWritten)
{
    Server server;
    ::chmod((kServer + "itemlist.csv").c_str(), 0444);
    const std::string original = WorkDir::read(kServer + "itemlist.csv");
    PermissionBitsApply bits;
    EXPECT_EQ(server.items.save().count, 3);
    EXPECT_EQ(WorkDir::read(kServer + "itemlist.csv"), original);
    EXPECT_TRUE(fs::exists(server.items.lastSavedFile()));
}

TEST(SafeSaveDurability, AVanishedFolderIsNotCreatedAgain)
{
    for (const auto& c : saveCases()) {
        SCOPED_TRACE(c.name);
        Server server;
        fs::remove_all(c.folder);
        EXPECT_FALSE(c.save(server));
        EXPECT_FALSE(fs::exists(c.folder)) << "the save made the folder again";
    }
}
