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
    // A writer of the old kind keeps the folder that the file's link leads
    // to locked: a lock there is none of ours.
    LockHeldByNobody third("third");
    ASSERT_TRUE(third.held());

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

namespace {

// A child process that holds the lock of the creature folder `npc` as its
// store takes it, until the guard ends.
struct StoreLockInChild {
    pid_t pid = -1;
    int release[2] = {-1, -1};
    explicit StoreLockInChild(const std::string& npc)
    {
        int locked[2];
        if (::pipe(locked) != 0 || ::pipe(release) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(release[1]);
            Creatures theirs;
            theirs.scan(npc);
            const auto lock = theirs.lockFolder();
            (void)!::write(locked[1], "l", 1);
            char c = 0;
            (void)!::read(release[0], &c, 1);
            ::_exit(lock->held() ? 0 : 1);
        }
        ::close(locked[1]);
        ::close(release[0]);
        char c = 0;
        if (::read(locked[0], &c, 1) != 1)
            pid = -1;
        ::close(locked[0]);
    }
    ~StoreLockInChild() { end(); }
    void end()
    {
        if (pid <= 0)
            return;
        ::close(release[1]);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

} // namespace

// Two working folders whose npc/ is one folder (A/npc is a link of the
// admin's to B/npc): a writer through B holds the lock of the folder it
// writes, so one through A waits for it, names its holder and, given up,
// writes nothing; once B's writer is done, A's goes through.
TEST_F(FolderLockTest, TwoWorkingFoldersThatShareNpcExcludeEachOther)
{
    ASSERT_EQ(::chown(".", 0, 0), 0);
    WorkDir::write("B/npc/troll", creatureFile("troll", Fill{'x'}));
    fs::create_directory("A");
    ASSERT_EQ(::symlink("../B/npc", "A/npc"), 0);
    Creatures store;
    ASSERT_EQ(store.scan("A/npc/"), 1);
    ASSERT_TRUE(store.load("troll"));
    store.find("troll")->gold = 3;
    {
        StoreLockInChild b("B/npc/");
        ASSERT_GT(b.pid, 0);
        std::vector<std::string> holders;
        const auto lock = store.lockFolder([&](const std::string& holder) {
            holders.push_back(holder);
            return holders.size() < 3;
        });
        EXPECT_TRUE(lock->gaveUp());
        EXPECT_NE(lock->holder().find("processo " + std::to_string(b.pid)), std::string::npos) << lock->holder();
        EXPECT_FALSE(store.save(*store.find("troll")));
        EXPECT_EQ(store.lastError(), "a pasta continua travada por " + lock->holder());
        EXPECT_EQ(WorkDir::read("B/npc/troll"), creatureFile("troll", Fill{'x'}));
    }
    const auto lock = store.lockFolder([](const std::string&) { return false; });
    EXPECT_TRUE(lock->held());
    EXPECT_TRUE(store.save(*store.find("troll"))) << store.lastError();
    EXPECT_EQ(mobFromImage(WorkDir::read("B/npc/troll")).gold, 3);
}

// Each working folder's npc/ is the other working folder (A/npc leads to B,
// B/npc to A): a writer through A and one through B need the same two locks.
// Taken in one order, they come one after the other, never each holding one
// and waiting for the other's.
TEST_F(FolderLockTest, WritersReachingTheSameFoldersFromEitherSideNeverWaitForEachOther)
{
    ASSERT_EQ(::chown(".", 0, 0), 0);
    WorkDir::write("A/troll", creatureFile("troll", Fill{'x'}));
    WorkDir::write("B/orc", creatureFile("orc", Fill{'o'}));
    ASSERT_EQ(::symlink("../B", "A/npc"), 0);
    ASSERT_EQ(::symlink("../A", "B/npc"), 0);
    const auto writer = [](const char* npc, const char* name, int gold) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            Creatures store;
            store.scan(npc);
            store.load(name);
            for (int round = 0; round < 20; ++round) {
                const auto lock = store.lockFolder(lockWaitOf(10));
                if (!lock->held())
                    ::_exit(1);
                store.find(name)->gold = gold + round;
                if (!store.save(*store.find(name)))
                    ::_exit(2);
            }
            ::_exit(0);
        }
        return pid;
    };
    const pid_t throughA = writer("A/npc/", "orc", 100);
    const pid_t throughB = writer("B/npc/", "troll", 200);
    for (const pid_t pid : {throughA, throughB}) {
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(mobFromImage(WorkDir::read("B/orc")).gold, 119);
    EXPECT_EQ(mobFromImage(WorkDir::read("A/troll")).gold, 219);
}
