// The stores' saves on a server folder set up the way admins keep it: every
// kind of save keeps the owner, group and mode of the files it replaces;
// Log.log and the spawn backups never follow a link planted in their place
// and are whole or absent after a full disk; every failure keeps its reason.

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
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// One entry, number 0, with CRLF line ends. The backup test compares this text byte for byte, and
// Server changes its MaxNumMob from 2 to 9.
const std::string kList = "#\t[   0]\r\n\tMinuteGenerate:\t5\r\n\tMaxNumMob:\t2\r\n\tStartX:\t\t100\r\n\tStartY:\t\t200\r\n";

std::string creatureFile(const std::string& name, unsigned char fill)
{
    // The whole file image is filled with one byte value, so creatures differ in content, and the
    // name is then written over it through the Mob layout. It has to match the file's name, since
    // a save takes its target from the record's name.
    std::string bytes(kMobFileSize, static_cast<char>(fill));
    ulv::setFixed(reinterpret_cast<Mob*>(bytes.data())->name, name);
    return bytes;
}

// A working folder with two creatures and a spawn list, loaded and edited.
struct Server {
    // Declared first, so the folder is there before the stores are constructed and is destroyed
    // after them.
    WorkDir dir;
    Creatures creatures;
    Spawns spawns;

    // The order matters: scan fills the names that the loop loads, and the edits need loaded
    // records. The edits make a save produce bytes that differ from the old file, which is how the
    // tests tell that something was written.
    Server()
    {
        WorkDir::write("npc/a", creatureFile("a", 0x11));
        WorkDir::write("npc/b", creatureFile("b", 0x22));
        WorkDir::write("NPCGener.txt", kList);
        creatures.scan("npc/");
        for (const auto& name : creatures.names)
            creatures.load(name);
        for (auto& [key, record] : creatures.records)
            record->gold = 1234;
        // Set before load, because load writes a backup named after the clock. A fixed time keeps
        // that name predictable.
        spawns.clock = [] { return std::time_t(1000); };
        spawns.load("NPCGener.txt");
        spawns.find(0)->MaxNumMob = 9;
    }
};

// The stores report success in different ways, so each lambda turns its result into a bool and the
// tests can treat all kinds alike.
struct SaveKind {
    const char* name;
    std::vector<std::string> files; // the files it replaces
    std::function<bool(Server&)> save;
};

std::vector<SaveKind> saveKinds()
{
    return {
        {"creature save", {"npc/a"}, [](Server& s) { return s.creatures.save(*s.creatures.find("a")); }},
        {"creature save all", {"npc/a", "npc/b"},
         [](Server& s) {
             // Starts at -1 so that a saveAll which never set the count would be taken as a
             // failure.
             int failures = -1;
             s.creatures.saveAll(&failures);
             return failures == 0;
         }},
        {"spawn list save", {"NPCGener.txt"}, [](Server& s) { return s.spawns.save() == 1; }},
        {"file written whole", {"npc/a"}, [](Server&) { return ulv::replaceFile("npc/a", creatureFile("a", 0x33)); }},
    };
}

// lstat describes a link itself and not its target. If the call fails the result stays zeroed, and
// an owner of 0 then fails the comparison with 1234.
struct stat statOf(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// Looks at one folder without descending, so callers check "." and "npc" separately.
int tempFilesIn(const std::string& folder)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += ulv::isTempFileName(e.path().filename().string());
    return n;
}

} // namespace

TEST(AdminFiles, EveryKindOfSaveKeepsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    for (const auto& kind : saveKinds()) {
        SCOPED_TRACE(kind.name);
        // A new server for each kind, so that every save starts from unsaved edits and files whose
        // owner has not been changed yet.
        Server server;
        for (const auto& file : kind.files) {
            ASSERT_EQ(::chown(file.c_str(), 1234, 5678), 0);
            ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        }
        const std::string before = WorkDir::read(kind.files.front());
        ASSERT_TRUE(kind.save(server));
        EXPECT_NE(WorkDir::read(kind.files.front()), before) << "nothing was written";
        for (const auto& file : kind.files) {
            const struct stat st = statOf(file);
            EXPECT_EQ(st.st_uid, 1234u) << file;
            EXPECT_EQ(st.st_gid, 5678u) << file;
            // The mask drops the file type and keeps the permission bits together with setuid,
            // setgid and sticky.
            EXPECT_EQ(st.st_mode & 07777, 0640u) << file;
        }
    }
}

TEST(AdminFiles, AnOrdinaryUsersSaveKeepsTheOwnerByWritingInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set up another user's files and drop to an ordinary user";
    // The folders are opened to everyone, so the ordinary user could replace the files by
    // renaming. That would make them his own, so the owner survives only if the save writes into
    // the existing file.
    for (const auto& kind : saveKinds()) {
        SCOPED_TRACE(kind.name);
        Server server;
        ::chmod(server.dir.path().c_str(), 0777);
        ::chmod("npc", 0777);
        for (const auto& file : kind.files) {
            // The files belong to a third user, and the one who saves may write to them only
            // through the group, by mode 0664.
            ASSERT_EQ(::chown(file.c_str(), 1234, kNogroup), 0);
            ::chmod(file.c_str(), 0664);
        }
        const std::string before = WorkDir::read(kind.files.front());
        // A negative result means the switch of user did not work, and the test is skipped.
        // Otherwise it is the lambda's bool, 1 for a successful save.
        const int result = runAsUser(kNobody, kNogroup, [&] { return kind.save(server); });
        if (result < 0)
            GTEST_SKIP() << "could not become an ordinary user";
        EXPECT_EQ(result, 1);
        EXPECT_NE(WorkDir::read(kind.files.front()), before) << "nothing was written";
        for (const auto& file : kind.files)
            EXPECT_EQ(statOf(file).st_uid, 1234u) << file << " was taken over";
        EXPECT_EQ(tempFilesIn("."), 0);
        EXPECT_EQ(tempFilesIn("npc"), 0);
    }
}

TEST(AdminFiles, LinksPlantedAtTheSideFilesAreReplacedNotFollowed)
{
    WorkDir dir;
    WorkDir::write("victim", "root only");
    WorkDir::write("npc/a", creatureFile("a", 1));
    WorkDir::write("NPCGener.txt", kList);
    fs::create_symlink("victim", "Log.log");
    fs::create_symlink("victim", "spawn[1000].BKP.txt");
    // This link has no target. A plain create that followed it would make the missing file, which
    // is what the check for "made-by-a-follower" looks for.
    fs::create_symlink("made-by-a-follower", "spawn[1001].BKP.txt");

    Creatures creatures;
    EXPECT_EQ(creatures.scan("npc/"), 1);
    EXPECT_FALSE(fs::is_symlink("Log.log"));
    EXPECT_NE(WorkDir::read("Log.log").find("Loads 1 files \r\n"), std::string::npos);

    Spawns spawns;
    spawns.clock = [] { return std::time_t(1000); };
    ASSERT_TRUE(spawns.load("NPCGener.txt"));
    // The clock says 1000, but the links occupy 1000 and 1001, so the backup goes to the next free
    // number, 1002. It holds a header line and then the list as it was.
    EXPECT_EQ(WorkDir::read("spawn[1002].BKP.txt"), "// ********************************************\r\n" + kList);
    EXPECT_TRUE(fs::is_symlink("spawn[1000].BKP.txt") && fs::is_symlink("spawn[1001].BKP.txt"));
    EXPECT_FALSE(fs::exists("made-by-a-follower"));
    EXPECT_EQ(WorkDir::read("victim"), "root only");
}

TEST(AdminFiles, AFullDiskLeavesTheSideFilesWholeOrAbsent)
{
    WorkDir dir;
    WorkDir::write("npc/a", creatureFile("a", 1));
    WorkDir::write("NPCGener.txt", kList);
    Creatures creatures;
    creatures.scan("npc/");
    // Taken after a scan that succeeded, as the state Log.log must still have once the later
    // writes have failed.
    const std::string log = WorkDir::read("Log.log");
    Spawns spawns;
    spawns.clock = [] { return std::time_t(1000); };

    // Ten bytes are fewer than the backup's header line alone, so writing it is cut short. The
    // limit stays in force until -1 lifts it.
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

TEST(AdminFiles, StoresKeepTheReasonOfAFailedSave)
{
    Server server;
    Itemlist items;
    WorkDir::write("itemlist.csv", "1,Espada,1.2,3.4.5.6.7,1,100,6,0,2,EF_HP,5\r\n");
    items.setSource(0, 0, "itemlist.csv");
    items.load();
    // The target comes from the record's name, so "b" can no longer be saved, whatever the state
    // of the disk.
    server.creatures.find("b")->name[0] = '\0'; // no file name at all
    int failures = 0;

    ulv::setWriteLimitForTesting(10);
    EXPECT_FALSE(server.creatures.save(*server.creatures.find("a")));
    EXPECT_EQ(server.creatures.lastError(), "disco cheio");
    server.creatures.saveAll(&failures);
    // Both fail, but for different reasons: "a" meets the write limit and "b" has no name. The
    // first reason is kept and not overwritten by the second.
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(server.creatures.lastError(), "disco cheio") << "the first file's reason";
    EXPECT_EQ(server.spawns.save(), 0);
    EXPECT_EQ(server.spawns.lastError(), "disco cheio");
    EXPECT_EQ(items.save(), -1);
    EXPECT_EQ(items.lastError(), "disco cheio");
    ulv::setWriteLimitForTesting(-1);

    // With the limit lifted, the invalid name is the reason left. The successful save of "a" that
    // follows must clear the message, so an old reason is not shown for a later save.
    EXPECT_FALSE(server.creatures.save(*server.creatures.find("b")));
    EXPECT_EQ(server.creatures.lastError(), "nome de arquivo inválido");
    EXPECT_TRUE(server.creatures.save(*server.creatures.find("a")));
    EXPECT_EQ(server.creatures.lastError(), "");
    // The folder "gone" does not exist, so this save fails because of its path and not for lack of
    // space.
    server.spawns.path = "gone/NPCGener.txt";
    EXPECT_EQ(server.spawns.save(), 0);
    EXPECT_EQ(server.spawns.lastError(), "arquivo ou pasta inexistente");
}
