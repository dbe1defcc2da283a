// What another user of a shared server folder can put in a save's way: a
// link of root's moved into a folder that user writes, a pipe in place of a
// data file, something at a temporary name; what a failed flush after the
// rename is reported as; and the texts of another process or of a file's
// name on their way to a terminal or a dialog.

#include "creatures/Creatures.h"
#include "items/Items.h"
#include "spawns/Spawns.h"
#include "platform/CodePage.h"
#include "platform/ControlText.h"
#include "platform/FileBytes.h"
#include "platform/FolderLock.h"
#include "platform/Hex.h"
#include "platform/LastError.h"
#include "platform/OwnLinks.h"
#include "platform/SafeSave.h"
#include "platform/StreamOutput.h"
#include "platform/SystemError.h"
#include "platform/TextFile.h"
#include "platform/UniqueFd.h"

#include "CreatureFiles.h"
#include "Privileges.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

const std::string kList = spawnEntry(0, {{"MinuteGenerate", 5}, {"MaxNumMob", 2}, {"StartX", 100}, {"StartY", 200}});

// A folder `path` with this owner and permission bits.
void makeFolder(const std::string& path, uid_t owner, mode_t mode)
{
    fs::create_directories(path);
    ASSERT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

void plantLink(const std::string& target, const std::string& link, uid_t owner)
{
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), owner, static_cast<gid_t>(-1)), 0);
}

// Everything a reader of `fifo` can take without waiting.
std::string drain(int fd)
{
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    return got;
}

// The temporary names in `folder` now.
std::set<std::string> tempNamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (isTempFileName(e.path().filename().string()))
            names.insert(e.path().filename().string());
    return names;
}

// Sets the step failure for the guard's lifetime.
struct StepFailure {
    StepFailure(std::string_view step, int error) { setStepFailureForTesting(step, error); }
    ~StepFailure() { setStepFailureForTesting({}, 0); }
};

// Ends the test binary, rather than letting it hang, when a read or write
// waits on a pipe.
struct NoWaitingForever {
    NoWaitingForever() { ::alarm(30); }
    ~NoWaitingForever() { ::alarm(0); }
};

} // namespace

TEST(UntrustedPlaces, ALinkIsFollowedOnlyFromAFolderNoOneElseCanWrite)
{
    WorkDir dir;
    WorkDir::write("target", "root's");
    const std::string target = (dir.path() / "target").string();
    // The saver's own link in the saver's own folder: what every admin keeps.
    fs::create_directory("own");
    plantLink(target, "own/link", ::geteuid());
    UniqueFd fd;
    EXPECT_EQ(openFollowingOwnLinks(AT_FDCWD, "own/link", OpenAs::reading, fd), 0);
    if (::geteuid() != 0)
        GTEST_SKIP() << "folders and links of other users need root to make";

    struct Case {
        const char* name;
        uid_t folderOwner;
        mode_t folderMode;
        uid_t linkOwner;
        int expected;
    };
    const Case cases[] = {
        {"root's folder, closed", 0, 0755, 0, 0},
        {"root's sticky folder open to all", 0, 01777, 0, 0},
        {"root's folder open to all", 0, 0777, 0, kLinkInOpenFolder},
        {"root's folder open to its group", 0, 0775, 0, kLinkInOpenFolder},
        {"the game user's folder, root's link", kNobody, 0755, 0, kLinkInOpenFolder},
        {"the game user's folder, the game user's link", kNobody, 0755, kNobody, kForeignLink},
    };
    for (const Case& c : cases) {
        const std::string folder = std::string("f-") + std::to_string(&c - cases);
        makeFolder(folder, c.folderOwner, c.folderMode);
        plantLink(target, folder + "/link", c.linkOwner);
        plantLink(dir.path().string(), folder + "/folder", c.linkOwner);
        EXPECT_EQ(openFollowingOwnLinks(AT_FDCWD, folder + "/link", OpenAs::reading, fd), c.expected) << c.name;
        // A link on the way, to a folder, is walked under the same rule.
        EXPECT_EQ(openFollowingOwnLinks(AT_FDCWD, folder + "/folder/target", OpenAs::reading, fd), c.expected)
            << c.name;
        std::string name;
        EXPECT_EQ(resolveFollowingOwnLinks(AT_FDCWD, folder + "/link", fd, name), c.expected) << c.name;
        if (c.expected) {
            EXPECT_NE(reasonText(c.expected).find("não seguido"), std::string::npos) << c.name;
        }
    }
}

// The game server's user moves the admin's link to the shared spawn list into
// the creature folder, in place of a creature: a save of that creature must
// not replace the list with a creature image.
TEST(UntrustedPlaces, RootsLinkMovedByTheGameUserLeadsNoSaveAstray)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of the game server's user needs root to make";
    WorkDir dir;
    WorkDir::write("shared/NPCGener.txt", kList);
    WorkDir::write("srv/npc/Arqueiro", creatureFile("Arqueiro", Fill{'a'}));
    makeFolder("srv", kNobody, 0755);
    makeFolder("srv/npc", kNobody, 0755);
    plantLink((dir.path() / "shared/NPCGener.txt").string(), "srv/NPCGener.txt", 0);

    Creatures store;
    store.scan("srv/npc/");
    ASSERT_TRUE(store.load("Arqueiro"));
    store.find("Arqueiro")->gold = 77;
    // What `nobody` may do in a folder of theirs.
    fs::rename("srv/npc/Arqueiro", "srv/npc/.hidden");
    fs::rename("srv/NPCGener.txt", "srv/npc/Arqueiro");

    EXPECT_FALSE(store.save(*store.find("Arqueiro"))) << "not the file Load read";
    EXPECT_FALSE(replaceFile("srv/npc/Arqueiro", creatureFile("Arqueiro", Fill{'b'})));
    EXPECT_EQ(lastSystemError(), "link numa pasta que outro usuário pode alterar, não seguido");
    SafeBatch batch;
    EXPECT_FALSE(batch.add("srv/npc/Arqueiro", creatureFile("Arqueiro", Fill{'c'})));
    EXPECT_EQ(WorkDir::read("shared/NPCGener.txt"), kList);
    EXPECT_TRUE(fs::is_symlink("srv/npc/Arqueiro"));

    // Nor is the list read through it, where the game user may swap it.
    fs::rename("srv/npc/Arqueiro", "srv/NPCGener.txt");
    Spawns spawns;
    EXPECT_FALSE(spawns.load("srv/NPCGener.txt", false));
}

TEST(UntrustedPlaces, NoReadOrWriteWaitsOnAPipe)
{
    WorkDir dir;
    WorkDir::write("npc/troll", creatureFile("troll", Fill{'t'}));
    ASSERT_EQ(::mkfifo("npc/pipe", 0644), 0);
    ASSERT_EQ(::mkfifo("NPCGener.txt", 0644), 0);
    ASSERT_EQ(::mkfifo("itemlist.csv", 0644), 0);
    const NoWaitingForever guard;

    // Readers: refused with the reason, at once.
    Creatures creatures;
    creatures.scan(Creatures::kDefaultFolder);
    EXPECT_FALSE(creatures.load("pipe"));
    Spawns spawns;
    EXPECT_FALSE(spawns.load("NPCGener.txt", false));
    EXPECT_NE(spawns.lastError().find(reasonText(kNotAFile)), std::string::npos) << spawns.lastError();
    Items items;
    EXPECT_FALSE(items.load().ok);
    std::string bytes;
    EXPECT_FALSE(readBinaryFile("NPCGener.txt", bytes));

    // A data file's save never opens a pipe in its place, read or not.
    const UniqueFd reader(::open("NPCGener.txt", O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(reader.ok());
    EXPECT_FALSE(replaceFile("NPCGener.txt", kList));
    EXPECT_EQ(lastSystemError(), reasonText(kNotAFile));
    EXPECT_FALSE(replaceFile("npc/pipe", creatureFile("pipe", Fill{'p'})));
    EXPECT_EQ(drain(reader.get()), "");

    // An output named on purpose: opened without waiting, refused with no reader.
    int fd = -1;
    EXPECT_EQ(openStreamOutput("npc/pipe", fd), kNoReader);
    EXPECT_EQ(reasonText(kNoReader), "ninguém está lendo o pipe");
    ASSERT_EQ(openStreamOutput("NPCGener.txt", fd), 0);
    const UniqueFd writer(fd);
    EXPECT_EQ(::fcntl(writer.get(), F_GETFL) & O_NONBLOCK, 0) << "writes wait for the reader as on any stream";
    EXPECT_EQ(writeAll(writer.get(), "x"), 0);
    EXPECT_EQ(drain(reader.get()), "x");
    ASSERT_EQ(openStreamOutput("/dev/null", fd), 0);
    ::close(fd);
    EXPECT_EQ(openStreamOutput("npc/troll", fd), kRegularNow);
    ASSERT_EQ(::mkdir("sub", 0755), 0);
    EXPECT_EQ(openStreamOutput("sub", fd), EISDIR);
}

// The game user's pipe in the game user's folder is never opened, even with
// a reader.
TEST(UntrustedPlaces, TheGameUsersPipeIsNeverOpened)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a pipe of the game server's user needs root to make";
    WorkDir dir;
    const NoWaitingForever guard;
    int fd = -1;
    makeFolder("srv", kNobody, 0755);
    ASSERT_EQ(::mkfifo("srv/NPCGener.txt", 0644), 0);
    ASSERT_EQ(::chown("srv/NPCGener.txt", kNobody, kNogroup), 0);
    const UniqueFd theirs(::open("srv/NPCGener.txt", O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    EXPECT_EQ(openStreamOutput("srv/NPCGener.txt", fd), kNotAFile);
    EXPECT_EQ(drain(theirs.get()), "");
}

// Something planted at a name an earlier save used, even at every one, stops
// no later save: each save takes fresh random names.
TEST(UntrustedPlaces, NothingAtATemporaryNameStopsASave)
{
    for (const bool unnamed : {true, false}) {
        WorkDir dir;
        WorkDir::write("npc/Aranha", creatureFile("Aranha", Fill{'a'}));
        setUnnamedTemporariesForTesting(unnamed);
        std::set<std::string> used;
        setSaveStepHookForTesting([&used](std::string_view step) {
            if (step == "rename")
                for (const auto& name : tempNamesIn("npc"))
                    used.insert(name);
        });
        Creatures store;
        store.scan(Creatures::kDefaultFolder);
        ASSERT_TRUE(store.load("Aranha"));
        for (int gold = 1; gold <= 3; ++gold) {
            store.find("Aranha")->gold = gold;
            EXPECT_TRUE(store.save(*store.find("Aranha"))) << store.lastError() << " unnamed " << unnamed;
        }
        setSaveStepHookForTesting({});
        EXPECT_EQ(used.size(), 3u) << "three saves, three names; unnamed " << unnamed;
        for (const auto& name : used)
            fs::create_directory("npc/" + name);
        store.find("Aranha")->gold = 4;
        EXPECT_TRUE(store.save(*store.find("Aranha"))) << store.lastError() << " unnamed " << unnamed;
        EXPECT_EQ(mobFromImage(WorkDir::read("npc/Aranha")).gold, 4);
        for (const auto& name : used)
            EXPECT_TRUE(fs::is_directory("npc/" + name)) << "what was planted stays";
        setUnnamedTemporariesForTesting(true);
    }
}

TEST(UntrustedPlaces, TheCleanupRemovesOnlyItsOwnOldFiles)
{
    WorkDir dir;
    WorkDir::write("npc/troll", creatureFile("troll", Fill{'t'}));
    const std::string prefix = "npc/" + std::string(kTempFilePrefix);
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        bool removed;
        bool rootOnly = false;
    };
    const std::vector<Case> cases = {
        {"own", [](const std::string& p) { WorkDir::write(p, "crashed"); }, true},
        {"folder", [](const std::string& p) { fs::create_directory(p); }, false},
        {"link", [](const std::string& p) { fs::create_symlink("troll", p); }, false},
        {"second-name",
         [](const std::string& p) {
             WorkDir::write(p, "x");
             fs::create_hard_link(p, "npc/elsewhere");
         },
         false},
        {"theirs",
         [](const std::string& p) {
             WorkDir::write(p, "planted");
             ASSERT_EQ(::chown(p.c_str(), kNobody, kNogroup), 0);
         },
         false, true},
    };
    const timeval longAgo[2] = {{1000, 0}, {1000, 0}};
    for (const Case& c : cases) {
        if (c.rootOnly && ::geteuid() != 0)
            continue;
        c.make(prefix + c.name);
        ASSERT_EQ(::lutimes((prefix + c.name).c_str(), longAgo), 0);
    }
    ASSERT_TRUE(replaceFile("npc/troll", creatureFile("troll", Fill{'u'})));
    for (const Case& c : cases) {
        if (c.rootOnly && ::geteuid() != 0)
            continue;
        EXPECT_EQ(!fs::exists(fs::symlink_status(prefix + c.name)), c.removed) << c.name;
    }
    EXPECT_EQ(WorkDir::read("npc/troll"), creatureFile("troll", Fill{'u'}));
}

// The folder's flush fails after the rename (EIO): every file holds its new
// bytes, and is reported as written, with what the disk did not confirm.
TEST(UntrustedPlaces, AFailedFlushAfterTheRenameIsReportedAsWritten)
{
    const std::string said = "gravado, mas o disco não confirmou a gravação: erro de entrada e saída";
    for (const bool unnamed : {true, false}) {
        WorkDir dir;
        setUnnamedTemporariesForTesting(unnamed);
        for (int i = 0; i < 30; ++i)
            WorkDir::write("npc/c" + std::to_string(i), creatureFile("c" + std::to_string(i), Fill{'o'}));
        WorkDir::write("NPCGener.txt", kList);
        Creatures creatures;
        creatures.scan(Creatures::kDefaultFolder);
        for (const auto& name : creatures.names())
            creatures.load(name);
        for (auto& [key, record] : creatures.records())
            record->gold = 1234;
        Spawns spawns;
        ASSERT_TRUE(spawns.load("NPCGener.txt", false));
        spawns.find(0)->MaxNumMob = 9;
        const StepFailure failure("flush folder", EIO);

        const SaveAllReport report = creatures.saveAll();
        EXPECT_EQ(report.written, 30) << "unnamed " << unnamed;
        EXPECT_EQ(report.failed, 0);
        EXPECT_EQ(creatures.lastError(), said);
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(mobFromImage(WorkDir::read("npc/c" + std::to_string(i))).gold, 1234);
        EXPECT_TRUE(creatures.unsavedKeys().empty()) << "what is on disk is what is in memory";

        creatures.find("c0")->gold = 5;
        EXPECT_TRUE(creatures.save(*creatures.find("c0")));
        EXPECT_EQ(creatures.lastError(), said);
        EXPECT_EQ(mobFromImage(WorkDir::read("npc/c0")).gold, 5);

        const Counted saved = spawns.save();
        EXPECT_TRUE(saved.ok);
        EXPECT_EQ(saved.count, 1);
        EXPECT_EQ(spawns.lastError(), said);
        EXPECT_FALSE(spawns.changedOnDisk()) << "the list written is the one Load knows now";
        EXPECT_NE(WorkDir::read("NPCGener.txt"), kList);

        EXPECT_TRUE(replaceFile("npc/c1", creatureFile("c1", Fill{'n'})));
        EXPECT_EQ(lastSystemError(), said);
        SafeBatch batch;
        ASSERT_TRUE(batch.add("npc/c2", creatureFile("c2", Fill{'n'})));
        EXPECT_TRUE(batch.commit());
        EXPECT_TRUE(batch.saved(0));
        EXPECT_EQ(batch.unconfirmed(0), EIO);
        EXPECT_EQ(batch.lastErrorOf(0), said);
        EXPECT_EQ(WorkDir::read("npc/c2"), creatureFile("c2", Fill{'n'}));
        setUnnamedTemporariesForTesting(true);
    }
}

// The five bytes of the code page that stand for C1 controls (U+009D starts
// a terminal's command) are converted to those controls, escaped on their
// way out, and no creature takes a name with one.
TEST(UntrustedPlaces, TheCodePagesControlBytesAreEscapedAndRefusedInNames)
{
    WorkDir dir;
    fs::create_directory("npc");
    Creatures store;
    store.scan(Creatures::kDefaultFolder);
    for (const unsigned char byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const std::string b(1, static_cast<char>(byte));
        const std::string utf8 = cp1252ToUtf8(b);
        EXPECT_EQ(utf8, std::string("\xC2") + b) << int(byte);
        const std::string escaped = "Arq\\u00" + std::string{hexDigit(byte >> 4), hexDigit(byte)};
        EXPECT_EQ(escapeControlText("Arq" + utf8), escaped);
        EXPECT_TRUE(isControlByte(byte));
        EXPECT_FALSE(Creatures::isValidName("Arq" + b)) << int(byte);
        EXPECT_EQ(store.create("Arq" + b), nullptr) << int(byte);
    }
    // Their neighbours are letters and signs, kept as they are.
    for (const unsigned char byte : {0x80, 0x8A, 0x9C, 0x9F, 0xC7}) {
        const std::string b(1, static_cast<char>(byte));
        EXPECT_FALSE(isControlByte(byte)) << int(byte);
        EXPECT_EQ(escapeControlText(cp1252ToUtf8(b)), cp1252ToUtf8(b));
        EXPECT_TRUE(Creatures::isValidName("Arq" + b)) << int(byte);
    }
}

// The lock holder's process name is the holder's to choose: escape
// sequences and line separators in it come out escaped.
TEST(UntrustedPlaces, TheLockHoldersNameIsEscaped)
{
    WorkDir dir;
    fs::create_directory("w");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_NAME, "e\x1b]0;X\a\xE2\x80\xA8y", 0, 0, 0);
        const int fd = ::open("w", O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    struct stat st {};
    ::stat("w", &st);
    const std::string holder = folderLockHolder(st.st_dev, st.st_ino);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_NE(holder.find("(e\\x1b]0;X\\x07\\u2028y)"), std::string::npos) << holder;
    EXPECT_EQ(holder.find('\x1b'), std::string::npos);
}
