// Saves that cannot be written: a read-only folder, a read-only file, a
// folder that vanished after loading, and a disk that fills up part way
// through a file. Every store reports the failure by its result, the old
// files stay byte for byte as they were, no temporary file is left, and the
// same save succeeds once the obstacle is gone.

#include "creatures/Creatures.h"
#include "items/Itemlist.h"
#include "platform/FixedText.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"
#include "spawns/Spawns.h"

#include "Privileges.h"
#include "WorkDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const std::string kServer = "srv/";

std::string creatureFile(const std::string& name, unsigned char fill)
{
    std::string bytes(kMobFileSize, static_cast<char>(fill));
    ulv::setFixed(reinterpret_cast<Mob*>(bytes.data())->name, name);
    return bytes;
}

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
    Itemlist items;

    Server()
    {
        WorkDir::write(kServer + "npc/a", creatureFile("a", 0x11));
        WorkDir::write(kServer + "npc/b", creatureFile("b", 0x22));
        WorkDir::write(kServer + "NPCGener.txt",
                       ulv::toCrLf("#\t[   0]\n\tMinuteGenerate:\t5\n\tMaxNumMob:\t2\n"
                                   "\tStartX:\t\t100\n\tStartY:\t\t200\n"));
        WorkDir::write(kServer + "itemlist.csv", "1,Espada,1.2,3.4.5.6.7,1,100,6,0,2,EF_HP,5\r\n"
                                                 "2,Escudo,3.4,0.0.0.0.0,2,250,8,0,1,EF_DEF,12\r\n"
                                                 "3,Anel,,,5,900,16,0,3,EF_MP,3,EF_HP,4\r\n");

        creatures.scan(kServer + "npc/");
        for (const auto& name : creatures.names)
            creatures.load(name);
        for (auto& [key, record] : creatures.records)
            record->gold = 1234;
        spawns.clock = [] { return std::time_t(0); };
        spawns.load(kServer + "NPCGener.txt");
        spawns.find(0)->MaxNumMob = 9;
        items.setSource(0, 0, kServer + "itemlist.csv");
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
             EXPECT_TRUE(s.creatures.saveAll(&failures)) << "saveAll is always true";
             EXPECT_TRUE(failures == 0 || failures == 2) << failures;
             return failures == 0;
         }},
        {"spawn list save", kServer, kServer + "NPCGener.txt",
         [](Server& s) {
             int written = s.spawns.save();
             EXPECT_TRUE(written == 0 || written == 1) << written;
             return written == 1;
         }},
        {"item list save", kServer, "",
         [](Server& s) {
             int result = s.items.save();
             EXPECT_EQ(result == -1, s.items.lastSaveFailed());
             EXPECT_TRUE(result == -1 || result == 3) << result;
             return result == 3;
         }},
    };
}

int tempFilesBelow(const std::string& folder)
{
    int n = 0;
    if (fs::exists(folder))
        for (const auto& e : fs::recursive_directory_iterator(folder))
            n += ulv::isTempFileName(e.path().filename().string());
    return n;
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

TEST(ReliabilityWrite, EverySaveFailsWholeAndSucceedsAfterwards)
{
    const Obstacle obstacles[] = {
        // A writable file in a read-only folder is written in place (see
        // SafeSaveTest); with the files read-only too nothing can be written.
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

TEST(ReliabilityWrite, ReadOnlyFilesAreNotReplaced)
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

TEST(ReliabilityWrite, AReadOnlyItemListIsLeftAloneAndTheNewFileWritten)
{
    Server server;
    ::chmod((kServer + "itemlist.csv").c_str(), 0444);
    const std::string original = WorkDir::read(kServer + "itemlist.csv");
    PermissionBitsApply bits;
    EXPECT_EQ(server.items.save(), 3);
    EXPECT_EQ(WorkDir::read(kServer + "itemlist.csv"), original);
    EXPECT_TRUE(fs::exists(server.items.lastSavedFile()));
}

TEST(ReliabilityWrite, AVanishedFolderIsNotCreatedAgain)
{
    for (const auto& c : saveCases()) {
        SCOPED_TRACE(c.name);
        Server server;
        fs::remove_all(c.folder);
        EXPECT_FALSE(c.save(server));
        EXPECT_FALSE(fs::exists(c.folder)) << "the save made the folder again";
    }
}
