// Saves of files set up the way servers keep them: the link a save writes
// through (and the side files and new names that never follow one), and the
// owner, group, mode, ACLs and extended attributes that a replaced file
// keeps, by the safe-save helper itself and by every store's save.

#include "platform/LastError.h"
#include "platform/SafeSave.h"
#include "spawns/Spawns.h"

#include "CreatureFiles.h"
#include "SaveFixtures.h"
#include "WorkDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;
using namespace ulv;
using namespace savetest;

namespace {

// A POSIX access ACL as the kernel stores it: user 4321 may read and write
// besides the owner; the group itself may only read.
std::string accessAcl()
{
    // Two 16-bit fields and one 32-bit field make 8 bytes without padding, so the array can be
    // copied into the attribute as it lies in memory.
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    // The kernel checks the order of the entries by tag and refuses an ACL that is out of order,
    // so keep them sorted.
    const Entry entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 6, 4321}, {0x04, 4, 0xFFFFFFFF},
                             {0x10, 6, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
    // A header of 4 bytes comes before the entries: 4 + 5 * 8 = 44 bytes in all.
    std::string blob(4, '\0');
    blob[0] = 2; // version
    blob.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return blob;
}

std::string attribute(const std::string& path, const char* name)
{
    char value[256];
    ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(n));
}

} // namespace

// Each row saves to "saved", a link, and expects the bytes at the end of the chain. The link must
// still be a link with the same text afterwards, and neither folder may hold a temporary file.
TEST(SafeSaveLinksOwners, WritesWhereTheLinkLeadsAndKeepsTheLink)
{
    struct Case {
        const char* why;
        const char* link;   // what the saved path points to
        const char* target; // the file that must receive the bytes
    } cases[] = {
        {"link to a file", "real.txt", "real.txt"},
        {"chain into another folder", "other/hop", "other/real.txt"},
        {"dangling link creates its target", "made.txt", "made.txt"},
        {"dangling link into another folder", "other/made.txt", "other/made.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WorkDir dir;
        WorkDir::write("real.txt", "old");
        WorkDir::write("other/real.txt", "old");
        // A relative link is resolved from its own folder: saved leads to other/hop, which leads
        // to other/real.txt and not to the real.txt beside "saved".
        fs::create_symlink("real.txt", "other/hop");
        fs::create_symlink(c.link, "saved");
        ASSERT_TRUE(replaceFile("saved", "new")) << lastSystemError();
        EXPECT_TRUE(fs::is_symlink("saved"));
        EXPECT_EQ(fs::read_symlink("saved"), c.link);
        EXPECT_EQ(WorkDir::read(c.target), "new");
        EXPECT_EQ(tempFilesIn("."), 0);
        EXPECT_EQ(tempFilesIn("other"), 0);
    }
}

// The two kinds treat a taken name differently: a side file takes the place of a link at its path,
// while a new file leaves whatever is there and moves on to another name.
TEST(SafeSaveLinksOwners, SideFilesReplaceALinkAndNewOnesTakeTheNextFreeName)
{
    WorkDir dir;
    WorkDir::write("secret", "root only");
    fs::create_symlink("secret", "log");
    fs::create_symlink("secret", "b1");
    WorkDir::write("b2", "an older backup");
    fs::create_symlink("nothing-here", "b3");

    SafeWriter log("log", FileKind::side);
    ASSERT_TRUE(log.write("lines") && log.commit());
    EXPECT_FALSE(fs::is_symlink("log"));
    EXPECT_EQ(WorkDir::read("log"), "lines");

    SafeWriter backup("b1", FileKind::newFile);
    ASSERT_TRUE(backup.write("copy"));
    // Numbering begins at 1. b1 is a link, b2 a file and b3 a dangling link, so the copy lands at
    // b4. The dangling link counts as taken although nothing exists behind it.
    ASSERT_TRUE(backup.commitNew([](long long n) { return "b" + std::to_string(n); }, 1));
    EXPECT_EQ(backup.path(), "b4");
    EXPECT_EQ(WorkDir::read("b4"), "copy");
    EXPECT_EQ(WorkDir::read("secret"), "root only");
    EXPECT_EQ(WorkDir::read("b2"), "an older backup");
    EXPECT_TRUE(fs::is_symlink("b1") && fs::is_symlink("b3"));
    EXPECT_FALSE(fs::exists("nothing-here")) << "a dangling link was followed";
    EXPECT_EQ(tempFilesIn("."), 0);
}

// The same rules seen through the stores: scan writes Log.log as a side file, and load writes the
// spawn list's backup under a new name.
TEST(SafeSaveLinksOwners, LinksPlantedAtTheSideFilesAreReplacedNotFollowed)
{
    WorkDir dir;
    WorkDir::write("victim", "root only");
    WorkDir::write("npc/a", creatureFile("a", Fill{1}));
    WorkDir::write("NPCGener.txt", kList);
    fs::create_symlink("victim", "Log.log");
    fs::create_symlink("victim", "spawn[1000].BKP.txt");
    fs::create_symlink("made-by-a-follower", "spawn[1001].BKP.txt");

    Creatures creatures;
    EXPECT_EQ(creatures.scan("npc/"), 1);
    EXPECT_FALSE(fs::is_symlink("Log.log"));
    EXPECT_NE(WorkDir::read("Log.log").find("Loads 1 files \r\n"), std::string::npos);

    Spawns spawns;
    // A fixed clock makes the backup's name predictable: it would be spawn[1000], but links hold
    // 1000 and 1001, so 1002 is used.
    spawns.setClock([] { return std::time_t(1000); });
    ASSERT_TRUE(spawns.load("NPCGener.txt"));
    // The backup is a comment line followed by the list exactly as it was read.
    EXPECT_EQ(WorkDir::read("spawn[1002].BKP.txt"), "// ********************************************\r\n" + kList);
    EXPECT_TRUE(fs::is_symlink("spawn[1000].BKP.txt") && fs::is_symlink("spawn[1001].BKP.txt"));
    EXPECT_FALSE(fs::exists("made-by-a-follower"));
    EXPECT_EQ(WorkDir::read("victim"), "root only");
}

TEST(SafeSaveLinksOwners, ReplacesAndKeepsPermissions)
{
    WorkDir dir;
    WorkDir::write("t.txt", "old");
    ::chmod("t.txt", 0640);
    ASSERT_TRUE(replaceFile("t.txt", "new bytes"));
    EXPECT_EQ(WorkDir::read("t.txt"), "new bytes");
    struct stat st {};
    ::stat("t.txt", &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // With no old file there is nothing to keep, and empty content must still create the file.
    ASSERT_TRUE(replaceFile("./fresh", ""));
    EXPECT_TRUE(std::filesystem::exists("fresh"));
    EXPECT_EQ(tempFilesIn("."), 0);
}

// Root gives the file an owner, a group, a mode and, where the file system allows it, an attribute
// and an ACL, then checks that all of them are found on the new inode.
TEST(SafeSaveLinksOwners, KeepsOwnerGroupModeAclAndAttributes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    WorkDir dir;
    WorkDir::write("f", "old");
    ASSERT_EQ(::chown("f", 1234, 5678), 0);
    ASSERT_EQ(::chmod("f", 0640), 0);
    const std::string acl = accessAcl();
    // If either call fails, only the attribute checks are left out; owner, group and mode are
    // still compared.
    const bool withAttributes = ::setxattr("f", "user.origin", "admin", 5, 0) == 0 &&
                                ::setxattr("f", "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    // Read after the ACL is set, because the group bits that stat shows then stand for the ACL
    // mask and may no longer match the 0640 given above.
    const struct stat before = statOf("f");

    ASSERT_TRUE(replaceFile("f", "new"));
    const struct stat after = statOf("f");
    EXPECT_EQ(WorkDir::read("f"), "new");
    // Without a new inode the checks below would pass trivially, since writing in place changes no
    // owner or mode.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 5678u);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << "the ACL mask stays out of the group bits";
    if (!withAttributes)
        GTEST_SKIP() << "this file system keeps no extended attributes or ACLs";
    EXPECT_EQ(attribute("f", "user.origin"), "admin");
    EXPECT_EQ(attribute("f", "system.posix_acl_access"), acl);

    // A folder whose new files get an ACL does not give one to a file that
    // had none.
    WorkDir::write("inherits/plain", "old");
    ::chmod("inherits/plain", 0640);
    // The default ACL comes after "plain" was made, so "plain" has none, but a temporary file
    // created here from now on inherits one that must not remain after the rename.
    ASSERT_EQ(::setxattr("inherits", "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
    ASSERT_TRUE(replaceFile("inherits/plain", "new"));
    EXPECT_EQ(attribute("inherits/plain", "system.posix_acl_access"), "<none>");
    EXPECT_EQ(statOf("inherits/plain").st_mode & 07777, 0640u);
}

// In a setgid folder a new file gets the folder's group, here 5678. The replacement for "f" starts
// out that way too and must be given back group 1234.
TEST(SafeSaveLinksOwners, ASetgidFolderLeavesTheFilesGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another group needs root";
    WorkDir dir;
    WorkDir::write("npc/f", "old");
    ASSERT_EQ(::chown("npc", 0, 5678), 0);
    ASSERT_EQ(::chmod("npc", 02775), 0);
    ASSERT_EQ(::chown("npc/f", 0, 1234), 0);
    ASSERT_TRUE(replaceFile("npc/f", "new"));
    EXPECT_EQ(statOf("npc/f").st_gid, 1234u);
    // "fresh" has no earlier file to take a group from, so the folder's group stays.
    ASSERT_TRUE(replaceFile("npc/fresh", "new"));
    EXPECT_EQ(statOf("npc/fresh").st_gid, 5678u) << "a new file takes the folder's group, as any does";
}

// Repeats the owner, group and mode checks through each store's save, with a new Server for each
// kind.
TEST(SafeSaveLinksOwners, EveryKindOfSaveKeepsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    for (const auto& kind : saveKinds()) {
        SCOPED_TRACE(kind.name);
        Server server;
        for (const auto& file : kind.files) {
            ASSERT_EQ(::chown(file.c_str(), 1234, 5678), 0);
            ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        }
        const std::string before = WorkDir::read(kind.files.front());
        ASSERT_TRUE(kind.save(server));
        // Guards against a save that reports success without writing, which would leave the owners
        // intact as well.
        EXPECT_NE(WorkDir::read(kind.files.front()), before) << "nothing was written";
        for (const auto& file : kind.files) {
            const struct stat st = statOf(file);
            EXPECT_EQ(st.st_uid, 1234u) << file;
            EXPECT_EQ(st.st_gid, 5678u) << file;
            // The mask 07777 also takes in the setuid, setgid and sticky bits, so a save that
            // added one would fail here.
            EXPECT_EQ(st.st_mode & 07777, 0640u) << file;
        }
    }
}
