// A server folder that the game server's own user may write while the admin
// edits as root, and that two editors may save at once: links of other users
// are not followed, the creature folder is worked in through the handle its
// scan opened, a file that changed since Load is neither saved over nor
// removed without the caller's check, and a save waits for another's lock.

#include "creatures/Creatures.h"
#include "spawns/Spawns.h"
#include "platform/OwnLinks.h"
#include "platform/OldCopy.h"
#include "platform/SafeSave.h"

#include "CreatureFiles.h"
#include "Privileges.h"
#include "SaveFixtures.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ulv;

namespace fs = std::filesystem;

namespace {


// A symbolic link at `link` to `target`, owned by `uid`.
void plantLink(const std::string& target, const std::string& link, uid_t uid)
{
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), uid, static_cast<gid_t>(-1)), 0);
}

// A child process that, as the game server's user, swaps `a` and `b` in a
// loop until it is killed; its pid, or -1.
pid_t swapInALoopAsNobody(const char* a, const char* b)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(2);
        for (;;)
            ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
    }
    return child;
}

struct SharedFolderTest : ::testing::Test {
    WorkDir dir;
    Creatures store;
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "links of another user need root to plant";
        WorkDir::write("npc/troll", creatureFile("troll", Fill{'x'}));
    }
};

} // namespace

TEST_F(SharedFolderTest, LinksOfAnotherUserAreNotFollowed)
{
    // A root-only file that a link of the game server's user leads to.
    WorkDir::write("secret/root-only", creatureFile("secret", Fill{'s'}));
    ::chmod("secret/root-only", 0600);
    const std::string target = (dir.path() / "secret/root-only").string();
    plantLink(target, "npc/stolen", kNobody);
    plantLink(target, "npc/mine", 0);
    fs::create_directory("elsewhere");
    WorkDir::write("elsewhere/orc", creatureFile("orc", Fill{'x'}));
    plantLink((dir.path() / "elsewhere").string(), "linked-npc", kNobody);

    EXPECT_EQ(store.scan(Creatures::kDefaultFolder), 2) << "troll and the admin's own link";
    const std::string log = WorkDir::read("Log.log");
    EXPECT_NE(log.find("err, open stolen \r\n"), std::string::npos) << log;
    EXPECT_FALSE(store.load("stolen"));
    ASSERT_TRUE(store.load("mine"));
    EXPECT_EQ(store.find("mine")->name, std::string("secret"));

    // A folder reached through another user's link is not opened either.
    Creatures other;
    EXPECT_EQ(other.scan("linked-npc/"), 0);
    EXPECT_FALSE(other.load("orc"));
    ulv::UniqueFd fd;
    EXPECT_EQ(ulv::openFollowingOwnLinks(AT_FDCWD, "linked-npc/orc", ulv::OpenAs::reading, fd), ulv::kForeignLink);
}

TEST_F(SharedFolderTest, SavesDoNotWriteThroughLinksOfAnotherUser)
{
    WorkDir::write("secret/root-only", creatureFile("secret", Fill{'s'}));
    ::chmod("secret/root-only", 0600);
    WorkDir::write("mine/orc", creatureFile("orc", Fill{'m'}));
    plantLink((dir.path() / "secret/root-only").string(), "npc/stolen", kNobody);
    plantLink((dir.path() / "mine/orc").string(), "npc/orc", 0);
    ASSERT_EQ(store.scan(Creatures::kDefaultFolder), 2) << "troll and the admin's own link";
    ASSERT_TRUE(store.load("orc"));
    Mob* stolen = store.create("stolen");
    ASSERT_NE(stolen, nullptr);
    stolen->gold = 1;
    store.find("orc")->gold = 2;

    // Asked about and answered "Sim": the link is still not followed.
    EXPECT_EQ(store.changedOnDisk(*stolen), std::vector<std::string>{"./npc/stolen"});
    EXPECT_FALSE(store.save(*stolen));
    EXPECT_EQ(store.lastError(), "link de outro usuário, não seguido");
    EXPECT_EQ(store.changedOnDisk(), std::vector<std::string>{"./npc/stolen"});
    int failures = 0;
    failures = store.saveAll().notWritten();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(WorkDir::read("secret/root-only"), creatureFile("secret", Fill{'s'}));
    EXPECT_TRUE(fs::is_symlink("npc/stolen"));
    // The admin's own link is written through, as always.
    EXPECT_TRUE(fs::is_symlink("npc/orc"));
    EXPECT_NE(WorkDir::read("mine/orc"), creatureFile("orc", Fill{'m'}));
}

TEST_F(SharedFolderTest, SwappingAFileWithALinkInALoopNeverRedirectsASave)
{
    // The game server's user owns npc/ and swaps troll with its own link to
    // a root-only file, over and over, while root saves.
    WorkDir::write("secret/root-only", creatureFile("secret", Fill{'s'}));
    ::chmod("secret/root-only", 0600);
    plantLink((dir.path() / "secret/root-only").string(), "npc/.lnk", kNobody);
    ASSERT_EQ(::chown("npc", kNobody, kNogroup), 0);
    ASSERT_EQ(::chown("npc/troll", kNobody, kNogroup), 0);
    ASSERT_EQ(store.scan(Creatures::kDefaultFolder), 1);
    ASSERT_TRUE(store.load("troll"));

    const pid_t attacker = swapInALoopAsNobody("npc/troll", "npc/.lnk");
    ASSERT_GE(attacker, 0);
    for (int round = 0; round < 300; ++round) {
        store.find("troll")->gold = round;
        store.changedOnDisk(*store.find("troll")); // the user answers "Sim" to whatever it finds
        store.save(*store.find("troll"));
        store.find("troll")->gold = -round;
        store.changedOnDisk();
        store.saveAll();
    }
    ::kill(attacker, SIGKILL);
    ::waitpid(attacker, nullptr, 0);
    EXPECT_EQ(WorkDir::read("secret/root-only"), creatureFile("secret", Fill{'s'}));
    struct stat st {};
    ASSERT_EQ(::stat("secret/root-only", &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(SharedFolderTest, SwappingTheFolderWithALinkInALoopNeverRedirectsASave)
{
    // The game server's user swaps npc/ itself with its link to a root-only
    // folder while root saves: nothing there changes hands or bytes.
    WorkDir::write("rootonly/passwd", creatureFile("passwd", Fill{'p'}));
    ::chmod("rootonly", 0700);
    ASSERT_EQ(::mkdir("shared", 0755), 0);
    fs::rename("npc", "shared/npc");
    plantLink((dir.path() / "rootonly").string(), "shared/lnk", kNobody);
    WorkDir::write("shared/npc/passwd", creatureFile("passwd", Fill{'c'}));
    ASSERT_EQ(::chown("shared", kNobody, kNogroup), 0);
    ASSERT_EQ(store.scan("shared/npc/"), 2);
    ASSERT_TRUE(store.load("passwd"));

    const pid_t attacker = swapInALoopAsNobody("shared/npc", "shared/lnk");
    ASSERT_GE(attacker, 0);
    for (int round = 0; round < 300; ++round) {
        store.find("passwd")->gold = round;
        store.changedOnDisk(*store.find("passwd"));
        store.save(*store.find("passwd"));
    }
    ::kill(attacker, SIGKILL);
    ::waitpid(attacker, nullptr, 0);
    EXPECT_EQ(WorkDir::read("rootonly/passwd"), creatureFile("passwd", Fill{'p'}));
    struct stat st {};
    ASSERT_EQ(::stat("rootonly/passwd", &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(std::filesystem::directory_iterator("rootonly")->path().filename(), "passwd") << "nothing added";
}

TEST_F(SharedFolderTest, TheScannedFolderIsKeptWhenItsPathIsSwapped)
{
    WorkDir::write("npc/ghost", creatureFile("ghost", Fill{'x'}));
    ASSERT_EQ(store.scan(Creatures::kDefaultFolder), 2);
    ASSERT_TRUE(store.load("troll"));
    // The folder the scan opened moves away and another takes its path.
    fs::rename("npc", "npc.old");
    WorkDir::write("npc/ghost", creatureFile("ghost", Fill{'n'}));
    EXPECT_TRUE(store.changedOnDisk(*store.find("troll")).empty()) << "troll is still where it was read";
    store.find("troll")->gold = 3;
    ASSERT_TRUE(store.save(*store.find("troll")));
    EXPECT_FALSE(fs::exists("npc/troll")) << "saved where it was read";
    EXPECT_NE(WorkDir::read("npc.old/troll"), creatureFile("troll", Fill{'x'}));
    ASSERT_TRUE(store.remove("troll"));
    EXPECT_FALSE(fs::exists("npc.old/troll"));
    EXPECT_TRUE(fs::exists("npc/ghost"));
    ASSERT_TRUE(store.load("ghost"));
    EXPECT_EQ(std::memcmp(store.find("ghost"), creatureFile("ghost", Fill{'x'}).data(), kMobFileSize), 0)
        << "the held folder's ghost, not the new one";
}

TEST_F(SharedFolderTest, AChangeSinceLoadIsNeitherSavedOverNorRemovedUnasked)
{
    WorkDir::write("npc/ghost", creatureFile("ghost", Fill{'x'}));
    ASSERT_EQ(store.scan(Creatures::kDefaultFolder), 2);
    ASSERT_TRUE(store.load("troll"));
    ASSERT_TRUE(store.load("ghost"));

    // Changed with its modification time put back: the change time tells.
    struct stat before {};
    ASSERT_EQ(::stat("npc/troll", &before), 0);
    WorkDir::write("npc/troll", creatureFile("troll", Fill{'y'}));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, "npc/troll", times, 0), 0);
    WorkDir::write("npc/ghost", creatureFile("ghost", Fill{'y'}));

    store.find("troll")->gold = 7;
    EXPECT_FALSE(store.save(*store.find("troll"))) << "not asked";
    EXPECT_EQ(store.lastError(), "o arquivo mudou no disco desde o Load");
    EXPECT_FALSE(store.remove("ghost")) << "not asked";
    EXPECT_NE(store.find("ghost"), nullptr);
    EXPECT_EQ(WorkDir::read("npc/troll"), creatureFile("troll", Fill{'y'}));
    EXPECT_EQ(WorkDir::read("npc/ghost"), creatureFile("ghost", Fill{'y'}));

    // Reported, and so asked about ("Sim"): then they go.
    EXPECT_EQ(store.changedOnDisk(*store.find("troll")), std::vector<std::string>{"./npc/troll"});
    EXPECT_EQ(store.changedOnDiskToRemove("ghost"), std::vector<std::string>{"./npc/ghost"});
    EXPECT_TRUE(store.save(*store.find("troll")));
    EXPECT_TRUE(store.remove("ghost"));
    EXPECT_FALSE(fs::exists("npc/ghost"));
    EXPECT_TRUE(store.changedOnDisk().empty());
}

TEST_F(SharedFolderTest, ASaveWaitsForAnotherEditorsLockAndThenSeesItsFile)
{
    ASSERT_EQ(store.scan(Creatures::kDefaultFolder), 1);
    ASSERT_TRUE(store.load("troll"));
    ASSERT_TRUE(store.changedOnDisk().empty());

    // The other editor holds the working folder's lock; when this save
    // starts to wait for it, the other writes troll and lets go.
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        char c = locked ? 'L' : 'E';
        (void)!::write(toParent[1], &c, 1);
        (void)!::read(toChild[0], &c, 1);
        WorkDir::write("npc/troll", creatureFile("troll", Fill{'o'}));
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');
    int waited = 0;
    int failures = 0;
    store.find("troll")->gold = 9;
    {
        // The lock taken as a page takes it; the save checks under it.
        const auto lock = store.lockFolder([&](const std::string&) {
            if (++waited == 1) {
                char go = 'g';
                (void)!::write(toChild[1], &go, 1);
            }
            return true;
        });
        EXPECT_TRUE(lock->held());
        failures = store.saveAll().notWritten();
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_GE(waited, 1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(store.lastError(), "o arquivo mudou no disco desde o Load");
    EXPECT_EQ(WorkDir::read("npc/troll"), creatureFile("troll", Fill{'o'})) << "the other editor's file stays";
    EXPECT_EQ(store.changedOnDisk(), std::vector<std::string>{"./npc/troll"}) << "the next check asks";

    // A page holds the lock over its check, its question and its save.
    const auto otherMayLock = [] {
        const pid_t other = ::fork();
        if (other == 0) {
            const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
            ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
        }
        int code = 0;
        ::waitpid(other, &code, 0);
        return WIFEXITED(code) && WEXITSTATUS(code) == 0;
    };
    {
        const auto lock = store.lockFolder();
        EXPECT_FALSE(otherMayLock());
        EXPECT_TRUE(store.save(*store.find("troll"))) << "its own save nests in the lock";
        EXPECT_FALSE(otherMayLock()) << "still held after the save";
    }
    EXPECT_TRUE(otherMayLock());
}

TEST_F(SharedFolderTest, TheSpawnListIsReadAndSavedOnlyAsLoaded)
{
    const std::string list = spawnEntry(0, {{"MinuteGenerate", 1}, {"MaxNumMob", 1}, {"StartX", 10}, {"StartY", 10}});
    Spawns spawns;
    spawns.setClock([] { return std::time_t(100); });

    // A link of the game server's user to a root-only file is not read, and
    // its bytes go into no backup.
    WorkDir::write("secret", list);
    ::chmod("secret", 0600);
    plantLink((dir.path() / "secret").string(), "NPCGener.txt", kNobody);
    EXPECT_FALSE(spawns.load("NPCGener.txt"));
    EXPECT_TRUE(spawns.entries().empty());
    EXPECT_EQ(WorkDir::read(spawnBackupName(100)), "Err, open NPCGener.txt.");
    // Nor is it replaced by what the store holds (nothing).
    EXPECT_EQ(spawns.save().count, 0);
    EXPECT_FALSE(spawns.lastError().empty());
    EXPECT_EQ(spawns.lastError(), "link de outro usuário, não seguido");
    EXPECT_EQ(WorkDir::read("secret"), list);
    fs::remove("NPCGener.txt");

    WorkDir::write("NPCGener.txt", list);
    ASSERT_TRUE(spawns.load("NPCGener.txt", false));
    // A chmod changes the change time alone: still the version loaded.
    ::chmod("NPCGener.txt", 0640);
    EXPECT_FALSE(spawns.changedOnDisk());
    // Rewritten with its modification time put back: seen, and not saved
    // over until the check has reported it.
    struct stat before {};
    ASSERT_EQ(::stat("NPCGener.txt", &before), 0);
    WorkDir::write("NPCGener.txt", list + "// comment: theirs\r\n");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, "NPCGener.txt", times, 0), 0);
    EXPECT_EQ(spawns.save().count, 0);
    EXPECT_FALSE(spawns.lastError().empty());
    EXPECT_EQ(spawns.lastError(), "o arquivo mudou no disco desde o Load");
    EXPECT_EQ(WorkDir::read("NPCGener.txt"), list + "// comment: theirs\r\n");
    EXPECT_TRUE(spawns.changedOnDisk());
    EXPECT_EQ(spawns.save().count, 1) << "asked, and the answer was \"Sim\"";
    EXPECT_FALSE(spawns.changedOnDisk());
}

TEST(SharedFolderLoad, AnInterruptedInPlaceSaveIsNamedAtLoad)
{
    WorkDir dir;
    WorkDir::write("npc/troll", creatureFile("troll", Fill{'n'}));
    WorkDir::write("npc/.ulvold-troll", creatureFile("troll", Fill{'o'}));
    WorkDir::write("NPCGener.txt", "");
    WorkDir::write(".ulvold-NPCGener.txt", "");
    Creatures store;
    EXPECT_EQ(store.scan(Creatures::kDefaultFolder), 1) << "the old copy is no creature";
    EXPECT_EQ(store.interruptedSaves(),
              std::vector<std::string>{"A gravação de ./npc/troll foi interrompida: a versão anterior está em "
                                       "./npc/.ulvold-troll."});
    EXPECT_FALSE(Creatures::isValidName(".ulvold-troll"));
    Spawns spawns;
    spawns.load("./NPCGener.txt", false);
    EXPECT_EQ(spawns.interruptedSave(), "A gravação de ./NPCGener.txt foi interrompida: a versão anterior está em "
                                        "./.ulvold-NPCGener.txt.");
}

TEST_F(SharedFolderTest, ASpawnBackupDisclosesNoMoreThanTheList)
{
    WorkDir::write("NPCGener.txt", spawnEntry(0, {{"MinuteGenerate", 1}}));
    ::chmod("NPCGener.txt", 0600);
    ASSERT_EQ(::chown("NPCGener.txt", kNobody, kNogroup), 0);
    Spawns spawns;
    spawns.setClock([] { return std::time_t(200); });
    ASSERT_TRUE(spawns.load("NPCGener.txt"));
    struct stat st {};
    ASSERT_EQ(::stat(spawnBackupName(200).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
}

TEST(SharedFolderLog, TheLogGivesAFilesRealSize)
{
    WorkDir dir;
    fs::create_directory("npc");
    const int fd = ::open("npc/huge", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const long long size = (4LL << 30) + static_cast<long long>(kMobFileSize);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    Creatures store;
    EXPECT_EQ(store.scan(Creatures::kDefaultFolder), 0);
    EXPECT_NE(WorkDir::read("Log.log").find("sucess, size 4294968052 huge \r\n"), std::string::npos);
}

// Old copies planted by the game server's user: a link to a root-only file,
// a file of his beside a file of root's, a second name of a root-only file.
// None is named at Load, and none is in the way of a save written in place,
// which takes another name for its copy, gives it the file's own owner,
// group and permission bits, and removes it once the save is on disk.
TEST_F(SharedFolderTest, PlantedOldCopiesAreNeitherNamedNorInTheWay)
{
    WorkDir::write("secret", creatureFile("secret", Fill{'s'}));
    ::chmod("secret", 0600);
    const std::string secret = (dir.path() / "secret").string();
    WorkDir::write("npc/orc", creatureFile("orc", Fill{'o'}));
    WorkDir::write("npc/.ulvold-orc", creatureFile("orc", Fill{'p'}));
    ASSERT_EQ(::chown("npc/.ulvold-orc", kNobody, kNogroup), 0);
    plantLink(secret, "npc/.ulvold-troll", kNobody);
    ASSERT_EQ(::link("secret", "npc/.ulvold-elf"), 0);
    plantLink(secret, ".ulvold-NPCGener.txt", kNobody);
    WorkDir::write("NPCGener.txt", "");
    Creatures store;
    EXPECT_EQ(store.scan(Creatures::kDefaultFolder), 2);
    EXPECT_TRUE(store.interruptedSaves().empty());
    Spawns spawns;
    spawns.load("./NPCGener.txt", false);
    EXPECT_EQ(spawns.interruptedSave(), "");

    // troll is the game server's, with a second name: written in place.
    ASSERT_EQ(::chown("npc/troll", kNobody, kNogroup), 0);
    ASSERT_EQ(::chmod("npc/troll", 0640), 0);
    ASSERT_EQ(::link("npc/troll", "second-name"), 0);
    ASSERT_TRUE(store.load("troll"));
    store.find("troll")->gold = 77;
    struct stat copy {};
    std::string copyBytes;
    setSaveStepHookForTesting([&](std::string_view step) {
        if (step == "flush file" && ::lstat("npc/.ulvold-troll.ulvold-1", &copy) == 0)
            copyBytes = WorkDir::read("npc/.ulvold-troll.ulvold-1");
    });
    const bool saved = store.save(*store.find("troll"));
    setSaveStepHookForTesting({});
    EXPECT_TRUE(saved) << store.lastError();
    EXPECT_TRUE(S_ISREG(copy.st_mode));
    EXPECT_EQ(copy.st_uid, kNobody);
    EXPECT_EQ(copy.st_gid, kNogroup);
    EXPECT_EQ(copy.st_mode & 07777, 0640u);
    EXPECT_EQ(copyBytes, creatureFile("troll", Fill{'x'}));
    EXPECT_FALSE(fs::exists("npc/.ulvold-troll.ulvold-1")) << "removed once the save is on disk";
    EXPECT_TRUE(fs::is_symlink("npc/.ulvold-troll")) << "the planted link is left alone";
    EXPECT_EQ(WorkDir::read("secret"), creatureFile("secret", Fill{'s'}));
    Mob written;
    std::memcpy(&written, WorkDir::read("second-name").data(), sizeof written);
    EXPECT_EQ(written.gold, 77) << "written in place";
}

TEST(OldCopyNames, TheFileOfEachCopyName)
{
    const struct {
        const char* copy;
        const char* file;
    } cases[] = {
        {".ulvold-troll", "troll"},
        {".ulvold-troll.ulvold-1", "troll"},
        {".ulvold-troll.ulvold-15", "troll"},
        {".ulvold-troll.ulvold-16", "troll.ulvold-16"},
        {".ulvold-troll.ulvold-0", "troll.ulvold-0"},
        {".ulvold-troll.ulvold-x", "troll.ulvold-x"},
        {".ulvold-.ulvold-1", ".ulvold-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileOfOldCopy(c.copy), c.file) << c.copy;
    EXPECT_EQ(oldCopyName("troll", 3), ".ulvold-troll.ulvold-3");
}

// Where the file system has no unnamed temporary files, "Salvar todos"
// closes each named temporary file after its write. The game server's user
// puts a file of his in its place just before the rename: the file that
// ends up under the creature's name is his, and the store knows it is not
// the one it wrote, so the next save asks rather than writing over it.
TEST_F(SharedFolderTest, TheFileWrittenIsKnownByItsHandleNotByItsName)
{
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::chown("npc", kNobody, kNogroup), 0);
    ASSERT_EQ(store.scan(Creatures::kDefaultFolder), 1);
    ASSERT_TRUE(store.load("troll"));
    store.find("troll")->gold = 5;
    WorkDir::write("npc/theirs", creatureFile("troll", Fill{'t'}));
    ASSERT_EQ(::chown("npc/theirs", kNobody, kNogroup), 0);
    setUnnamedTemporariesForTesting(false);
    int swapped = -1;
    setSaveStepHookForTesting([&](std::string_view step) {
        if (step != "rename" || swapped != -1)
            return;
        for (const auto& e : fs::directory_iterator("npc")) {
            const std::string temp = e.path().string();
            if (isTempFileName(e.path().filename().string()))
                swapped = runAsUser(kNobody, kNogroup, [&] { return ::rename("npc/theirs", temp.c_str()) == 0; });
        }
    });
    int failures = 0;
    failures = store.saveAll().notWritten();
    setSaveStepHookForTesting({});
    setUnnamedTemporariesForTesting(true);
    ASSERT_EQ(swapped, 1);
    EXPECT_EQ(WorkDir::read("npc/troll"), creatureFile("troll", Fill{'t'})) << "their file took the name";
    store.find("troll")->gold = 6;
    failures = store.saveAll().notWritten();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(store.lastError(), "o arquivo mudou no disco desde o Load");
    EXPECT_EQ(WorkDir::read("npc/troll"), creatureFile("troll", Fill{'t'}));
    EXPECT_EQ(store.changedOnDisk(), std::vector<std::string>{"./npc/troll"}) << "the next check asks";
}
