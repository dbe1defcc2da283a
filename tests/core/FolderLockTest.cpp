// The working folder's lock as the game server's user and a second writer
// meet it: a lock held by another user's process is waited for only as long
// as the wait says, its holder is named, and a wait given up writes nothing;
// two writers with the admin's own links come one after the other, never
// each waiting for the other.

#include "creatures/Creatures.h"
#include "spawns/Spawns.h"
#include "platform/FolderLock.h"

#include "CreatureFiles.h"
#include "Privileges.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

const std::string kList = spawnEntry(0, {{"MinuteGenerate", 1}, {"MaxNumMob", 1}});

// A server folder that the game server's user owns, as root edits it.
struct FolderLockTest : ::testing::Test {
    WorkDir dir;
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "another user's process needs root to start";
        WorkDir::write("npc/troll", creatureFile("troll", Fill{'x'}));
        WorkDir::write("npc/orc", creatureFile("orc", Fill{'o'}));
        WorkDir::write("NPCGener.txt", kList);
        for (const char* path : {".", "npc", "npc/troll", "npc/orc", "NPCGener.txt"})
            ASSERT_EQ(::chown(path, kNobody, kNogroup), 0);
        ::chmod(".", 0755);
    }
};

// Whether a process of its own could take the working folder's lock now.
bool otherProcessMayLock()
{
    const pid_t other = ::fork();
    if (other == 0) {
        const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(other, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(WorkingFolder, IsTheFolderThatHoldsThePathAsWritten)
{
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"./npc/", "."},
        {"./NPCGener.txt", "."},
        {"npc", "."},
        {"NPCGener.txt", "."},
        {"/srv/game/npc/", "/srv/game"},
        {"/srv/game/npc//", "/srv/game"},
        {"/npc", "/"},
        {"./", "."},
        {"", "."},
        {"../game/", ".."},
        {"game/..", "game/.."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(workingFolderOf(c.path), c.folder) << c.path;
}

TEST_F(FolderLockTest, AnotherUsersLockIsNamedAndAWaitGivenUpWritesNothing)
{
    Creatures store;
    ASSERT_EQ(store.scan(Creatures::kDefaultFolder), 2);
    ASSERT_TRUE(store.load("troll"));
    ASSERT_TRUE(store.load("orc"));
    Spawns spawns;
    ASSERT_TRUE(spawns.load("./NPCGener.txt", false));

    LockHeldByNobody other(".");
    ASSERT_TRUE(other.held());
    // Each action that writes, as a page runs it: the lock over the check,
    // the question and the write; the user clicks "Cancelar" at the third
    // look. The file changed on disk meanwhile: no question is asked about
    // it, as nothing will be written.
    const struct {
        const char* what;
        std::function<std::unique_ptr<FolderLock>(const LockWait&)> lock;
        std::function<bool()> changed;
        std::function<bool()> write;
        std::function<std::string()> error;
    } actions[] = {
        {"Salvar", [&](const LockWait& w) { return store.lockFolder(w); },
         [&] { return !store.changedOnDisk(*store.find("troll")).empty(); },
         [&] { return store.save(*store.find("troll")); }, [&] { return store.lastError(); }},
        {"Salvar todos", [&](const LockWait& w) { return store.lockFolder(w); },
         [&] { return !store.changedOnDisk().empty(); },
         [&] {
             int failures = 0;
             failures = store.saveAll().notWritten();
             return failures == 0;
         },
         [&] { return store.lastError(); }},
        {"Deletar", [&](const LockWait& w) { return store.lockFolder(w); },
         [&] { return !store.changedOnDiskToRemove("troll").empty(); },
         [&] { return store.remove("troll"); }, [&] { return store.lastError(); }},
        {"spawn Salvar", [&](const LockWait& w) { return spawns.lockFolder(w); },
         [&] { return spawns.changedOnDisk(); }, [&] { return spawns.save().count > 0 || spawns.lastError().empty(); },
         [&] { return spawns.lastError(); }},
    };
    WorkDir::write("npc/troll", creatureFile("troll", Fill{'n'}));
    store.find("troll")->gold = 7;
    store.find("orc")->gold = 8;
    spawns.find(0)->MaxNumMob = 5;
    for (const auto& a : actions) {
        SCOPED_TRACE(a.what);
        std::vector<std::string> holders;
        const auto lock = a.lock([&](const std::string& holder) {
            holders.push_back(holder);
            return holders.size() < 3;
        });
        EXPECT_FALSE(lock->held());
        EXPECT_TRUE(lock->gaveUp());
        EXPECT_EQ(holders, std::vector<std::string>(3, other.holder()));
        EXPECT_EQ(lock->holder(), other.holder());
        EXPECT_FALSE(a.changed());
        EXPECT_FALSE(a.write());
        EXPECT_EQ(a.error(), "a pasta continua travada por " + other.holder());
    }
    EXPECT_EQ(WorkDir::read("npc/troll"), creatureFile("troll", Fill{'n'}));
    EXPECT_EQ(WorkDir::read("npc/orc"), creatureFile("orc", Fill{'o'}));
    EXPECT_EQ(WorkDir::read("NPCGener.txt"), kList);

    // ulv's --wait: a time, then the holder named.
    {
        const auto lock = spawns.lockFolder(lockWaitOf(0.3));
        EXPECT_TRUE(lock->gaveUp());
        EXPECT_EQ(lock->lastError(), "a pasta continua travada por " + other.holder());
    }

    // Once the holder is gone the lock is taken without a wait, and the
    // next save goes through as ever.
    other.release();
    bool asked = false;
    {
        const auto lock = spawns.lockFolder([&](const std::string&) { return asked = true; });
        EXPECT_TRUE(lock->held());
        EXPECT_FALSE(spawns.changedOnDisk());
        spawns.save();
        EXPECT_TRUE(spawns.lastError().empty()) << spawns.lastError();
    }
    EXPECT_FALSE(asked);
    EXPECT_TRUE(store.save(*store.find("orc")));
}

// The admin's own links: npc leads to another folder, and the first creature
// file into a third. The editor holds the lock over its question while a
// second writer (as `ulv creatures apply`) starts to save; the editor's save
// through the links waits for nothing, and the second writer comes after it
// and finds the file changed rather than writing over it.
TEST_F(FolderLockTest, TwoWritersWithTheAdminsLinksComeOneAfterTheOther)
{
    // The admin's links sit in a folder of the admin's: in one that the game
    // server's user may write they are not followed.
    ASSERT_EQ(::chown(".", 0, 0), 0);
    fs::remove_all("npc");
    WorkDir::write("real-npc/orc", creatureFile("orc", Fill{'o'}));
    WorkDir::write("third/troll", creatureFile("troll", Fill{'x'}));
    ASSERT_EQ(::symlink("real-npc", "npc"), 0);
    ASSERT_EQ(::symlink("../third/troll", "real-npc/troll"), 0);
    // A writer of the old kind keeps the folders that the links lead to
    // locked: a lock there is none of ours.
    LockHeldByNobody third("third");
    LockHeldByNobody real("real-npc");
    ASSERT_TRUE(third.held() && real.held());

    // The second writer starts once the editor holds the lock.
    int go[2], started[2], report[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        char c = 0;
        if (::read(go[0], &c, 1) != 1)
            ::_exit(2);
        Creatures theirs;
        theirs.scan(Creatures::kDefaultFolder);
        theirs.load("troll");
        theirs.find("troll")->gold = 1;
        bool told = false;
        // Gives up only after 20 s, where the two would wait for each other.
        const LockWait give = lockWaitOf(20);
        const auto lock = theirs.lockFolder([&](const std::string& holder) {
            if (!told) {
                told = true;
                (void)!::write(started[1], "w", 1);
            }
            return give(holder);
        });
        const bool saved = lock->held() && theirs.save(*theirs.find("troll"));
        const std::string error = theirs.lastError();
        (void)!::write(report[1], error.data(), error.size());
        ::_exit(saved ? 0 : 1);
    }
    ::close(started[1]);
    ::close(report[1]);

    Creatures store;
    ASSERT_EQ(store.scan(Creatures::kDefaultFolder), 2);
    ASSERT_TRUE(store.load("troll"));
    {
        const auto lock = store.lockFolder(lockWaitOf(20));
        ASSERT_TRUE(lock->held());
        (void)!::write(go[1], "g", 1);
        EXPECT_TRUE(store.changedOnDisk().empty());
        char c = 0;
        ASSERT_EQ(::read(started[0], &c, 1), 1) << "the second writer waits for the lock";
        EXPECT_FALSE(otherProcessMayLock());
        store.find("troll")->gold = 2;
        EXPECT_TRUE(store.save(*store.find("troll"))) << store.lastError();
    }
    std::string error(200, '\0');
    const ssize_t n = ::read(report[0], error.data(), error.size());
    error.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(error, "o arquivo mudou no disco desde o Load");
    Mob saved;
    std::memcpy(&saved, WorkDir::read("third/troll").data(), sizeof saved);
    EXPECT_EQ(saved.gold, 2) << "the editor's save stays";
    EXPECT_TRUE(fs::is_symlink("real-npc/troll"));
}

TEST_F(FolderLockTest, TheCreatureAndSpawnStoresShareTheWorkingFoldersLock)
{
    fs::create_directory("elsewhere");
    fs::rename("NPCGener.txt", "elsewhere/NPCGener.txt");
    ASSERT_EQ(::symlink("elsewhere/NPCGener.txt", "NPCGener.txt"), 0);
    Creatures store;
    store.scan(Creatures::kDefaultFolder);
    Spawns spawns;
    spawns.setPath("./NPCGener.txt");
    const auto lock = spawns.lockFolder();
    EXPECT_TRUE(lock->held());
    EXPECT_FALSE(otherProcessMayLock());
    const auto nested = store.lockFolder([](const std::string&) { return false; });
    EXPECT_TRUE(nested->held()) << "one lock, nested within the process";
}
