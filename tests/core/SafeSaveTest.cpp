// The safe-save helper on files set up the way servers keep them: links,
// hard links, owners, groups, ACLs and extended attributes, read-only and
// setgid folders; the reason of every failure; the order of the flushes; and
// the leftovers of crashed saves.

#include "platform/SafeSave.h"

#include "Privileges.h"
#include "WorkDir.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;
using namespace ulv;

namespace {

// Looks at the folder's own entries only, without descending; each match adds 1 through the bool.
// The folder must exist, as the iterator throws otherwise.
int tempFilesIn(const std::string& folder)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += isTempFileName(e.path().filename().string());
    return n;
}

// Links are followed. The result of stat is not looked at: for a missing path the struct stays
// zeroed, so owner, group and mode all read as 0.
struct stat statOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// A POSIX access ACL as the kernel stores it: user 4321 may read and write
// besides the owner; the group itself may only read.
std::string accessAcl()
{
    // Two 16-bit fields and one 32-bit field fill 8 bytes without padding, so the array can be
    // copied into the blob as it lies in memory.
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    // In order: owner, named user, owning group, mask, others. 6 is read and write, 4 is read; the
    // id 0xFFFFFFFF stands in entries that name nobody. The kernel wants them in this order. The
    // blob comes to 4 + 5 * 8 = 44 bytes.
    const Entry entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 6, 4321}, {0x04, 4, 0xFFFFFFFF},
                             {0x10, 6, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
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

// 7200 seconds is well past the one-hour limit for leftovers. Call it after the file is written,
// since writing sets the modification time to now.
void makeOld(const std::string& path)
{
    const timeval twoHoursAgo[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
    ::utimes(path.c_str(), twoHoursAgo);
}

} // namespace

// Each case builds the same two files in a fresh folder and saves through "saved". The link must
// still be there with its text unchanged, and neither folder may keep a temporary file, whichever
// of them the save worked in.
TEST(SafeSave, WritesWhereTheLinkLeadsAndKeepsTheLink)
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
        // A link's text is resolved from the link's own folder: this one leads to other/real.txt,
        // not to the real.txt beside "saved". A save that resolved the chain from the working
        // folder would write the wrong file.
        fs::create_symlink("real.txt", "other/hop");
        fs::create_symlink(c.link, "saved");
        std::string reason;
        ASSERT_TRUE(replaceFile("saved", "new", &reason)) << reason;
        EXPECT_TRUE(fs::is_symlink("saved"));
        EXPECT_EQ(fs::read_symlink("saved"), c.link);
        EXPECT_EQ(WorkDir::read(c.target), "new");
        EXPECT_EQ(tempFilesIn("."), 0);
        EXPECT_EQ(tempFilesIn("other"), 0);
    }
}

TEST(SafeSave, KeepsOwnerGroupModeAclAndAttributes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    WorkDir dir;
    WorkDir::write("f", "old");
    ASSERT_EQ(::chown("f", 1234, 5678), 0);
    ASSERT_EQ(::chmod("f", 0640), 0);
    const std::string acl = accessAcl();
    // The second call runs only if the first succeeded, so one flag covers both: false means that
    // at least one of the two is not on the file.
    const bool withAttributes = ::setxattr("f", "user.origin", "admin", 5, 0) == 0 &&
                                ::setxattr("f", "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    // Taken after the ACL is set, because that rewrites the mode: the group bits then show the
    // mask, and 0640 reads as 0660.
    const struct stat before = statOf("f");

    ASSERT_TRUE(replaceFile("f", "new"));
    const struct stat after = statOf("f");
    EXPECT_EQ(WorkDir::read("f"), "new");
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 5678u);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << "the ACL mask stays out of the group bits";
    // Skipping only here lets the checks of bytes, owner, group and mode run on every file system.
    if (!withAttributes)
        GTEST_SKIP() << "this file system keeps no extended attributes or ACLs";
    EXPECT_EQ(attribute("f", "user.origin"), "admin");
    EXPECT_EQ(attribute("f", "system.posix_acl_access"), acl);

    // A folder whose new files get an ACL does not give one to a file that
    // had none.
    WorkDir::write("inherits/plain", "old");
    ::chmod("inherits/plain", 0640);
    // A default ACL is handed to files created in the folder from now on. The plain file is older
    // and has none, but a temporary file made beside it would inherit one and carry it through the
    // rename.
    ASSERT_EQ(::setxattr("inherits", "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
    ASSERT_TRUE(replaceFile("inherits/plain", "new"));
    EXPECT_EQ(attribute("inherits/plain", "system.posix_acl_access"), "<none>");
    EXPECT_EQ(statOf("inherits/plain").st_mode & 07777, 0640u);
}

// New files in a setgid folder get the folder's group, here 5678, so a replacement made in it
// starts with the wrong group for a file of group 1234 and has to be given the old one back.
TEST(SafeSave, ASetgidFolderLeavesTheFilesGroup)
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
    ASSERT_TRUE(replaceFile("npc/fresh", "new"));
    EXPECT_EQ(statOf("npc/fresh").st_gid, 5678u) << "a new file takes the folder's group, as any does";
}

// A rename would leave the second hard link on the old bytes, and a read-only folder accepts no
// new names. In both cases the same inode must be written, so its number and link count are
// compared before and after.
TEST(SafeSave, WritesInPlaceWhereAReplacementWouldChangeTheFile)
{
    struct Case {
        const char* why;
        std::function<void()> setUp;
    } cases[] = {
        {"a second hard link", [] { fs::create_hard_link("d/f", "second"); }},
        {"a read-only folder with a writable file", [] { ::chmod("d", 0555); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WorkDir dir;
        // Nine bytes, longer than the three of "new": without a cut the file would read "new
        // bytes".
        WorkDir::write("d/f", "old bytes");
        c.setUp();
        if (!permissionBitsHold())
            GTEST_SKIP() << "permission bits do not bind this process";
        const struct stat before = statOf("d/f");
        {
            // The guard covers the save alone and is gone before the checks read the file and the
            // folder's mode is put back.
            PermissionBitsApply bits;
            std::string reason;
            EXPECT_TRUE(replaceFile("d/f", "new", &reason)) << reason;
        }
        const struct stat after = statOf("d/f");
        EXPECT_EQ(WorkDir::read("d/f"), "new") << "shorter bytes cut the file to their length";
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(tempFilesIn("d"), 0);
        ::chmod("d", 0755);
    }
    WorkDir dir;
    WorkDir::write("f", "old");
    fs::create_hard_link("f", "second");
    EXPECT_EQ(WorkDir::read("second"), "old");
    ASSERT_TRUE(replaceFile("f", "new"));
    EXPECT_EQ(WorkDir::read("second"), "new") << "both names see the save";
}

// The folder is open to all, so the user could rename a new file into place, but that file would
// belong to the user, who may not give it to 1234. Keeping the owner therefore means writing the
// existing file through its group permission.
TEST(SafeSave, AnOrdinaryUserKeepsTheOwnerOfAFileItMayWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set up another user's file and drop to an ordinary user";
    WorkDir dir;
    ::chmod(".", 0755);
    WorkDir::write("shared/f", "old");
    ::chmod("shared", 0777);
    ASSERT_EQ(::chown("shared/f", 1234, kNogroup), 0);
    ::chmod("shared/f", 0664); // the user writes it through its group
    // A negative result means the switch of user failed; otherwise 1 is the true returned by the
    // save and a failed save does not pass the check below.
    const int result = runAsUser(kNobody, kNogroup, [] { return replaceFile("shared/f", "new"); });
    if (result < 0)
        GTEST_SKIP() << "could not become an ordinary user";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(WorkDir::read("shared/f"), "new");
    EXPECT_EQ(statOf("shared/f").st_uid, 1234u) << "the file was taken over";
    EXPECT_EQ(statOf("shared/f").st_mode & 07777, 0664u);
    EXPECT_EQ(tempFilesIn("shared"), 0);
}

// A rename needs write permission on the folder, not on the file, so a read-only file could be
// replaced; the save is expected to refuse it all the same. Whatever the path, "f" must keep its
// bytes and no temporary file may stay.
TEST(SafeSave, EveryFailureKeepsItsReason)
{
    struct Case {
        const char* why;
        std::function<void()> setUp;
        // A string rather than a pointer, since one case builds a name of 300 characters, above
        // the usual limit of 255 bytes.
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing folder", [] {}, "gone/f", "arquivo ou pasta inexistente"},
        {"disk full", [] { setWriteLimitForTesting(2); }, "f", "disco cheio"},
        {"read-only file", [] { ::chmod("f", 0444); }, "f", "permissão negada"},
        {"new file in a read-only folder", [] { ::chmod("d", 0555); }, "d/new", "permissão negada"},
        {"name too long", [] {}, std::string(300, 'n'), "nome longo demais"},
        {"link loop", [] { fs::create_symlink("loop", "loop"); }, "loop", "links simbólicos demais"},
        {"a folder", [] {}, "d", "é uma pasta"},
        {"a pipe", [] { ::mkfifo("pipe", 0666); }, "pipe", "não é um arquivo comum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WorkDir dir;
        WorkDir::write("f", "old");
        fs::create_directory("d");
        // Asked while the folder is still as created, before setUp limits writes or takes
        // permissions away.
        const bool bits = permissionBitsHold();
        c.setUp();
        std::string reason;
        bool saved = true;
        {
            PermissionBitsApply apply;
            saved = replaceFile(c.path, "new", &reason);
        }
        // The limit outlasts the save, so it is lifted before the continue or any check, and for
        // every case.
        setWriteLimitForTesting(-1);
        // Only the two permission cases are passed over; the others fail for any user and are
        // still checked.
        if (!bits && std::string(c.reason) == "permissão negada")
            continue; // permission bits do not bind this process
        EXPECT_FALSE(saved);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(WorkDir::read("f"), "old");
        EXPECT_EQ(tempFilesIn("."), 0);
        ::chmod("d", 0755);
    }
}

// Flushing the file first means that a crash after the rename cannot leave the name on bytes that
// never reached the disk; flushing the folder afterwards makes the rename itself last.
TEST(SafeSave, OneSaveFlushesTheFileBeforeItsRenameAndTheFolderAfter)
{
    WorkDir dir;
    WorkDir::write("f", "old");
    struct Case {
        const char* why;
        // An unnamed file needs the extra "link" step: linking cannot replace an existing name, so
        // it first gets a temporary name and is then renamed over the target.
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
        // The recorder points at a local vector, and both settings outlast the save, so they are
        // reset before ASSERT_TRUE can leave the test.
        setSaveStepsForTesting(nullptr);
        setUnnamedTemporariesForTesting(true);
        ASSERT_TRUE(saved);
        if (c.unnamed && steps.front() != c.steps.front())
            continue; // this file system has no unnamed temporary files
        EXPECT_EQ(steps, c.steps);
    }
}

// One flush of the whole file system takes the place of a flush per file. All four files share a
// folder, so that is flushed once too, as the last step.
TEST(SafeSave, ABatchIsFlushedOnceForAllItsFiles)
{
    WorkDir dir;
    for (const char* name : {"npc/a", "npc/b", "npc/c"})
        WorkDir::write(name, "old");
    std::vector<std::string> steps;
    // Set before the batch exists, so that steps taken while files are added are recorded as well
    // as those of the commit.
    setSaveStepsForTesting(&steps);
    SafeBatch batch;
    for (const char* name : {"npc/a", "npc/b", "npc/c", "npc/new"})
        batch.add(name, "new");
    const bool saved = batch.commit();
    setSaveStepsForTesting(nullptr);
    ASSERT_TRUE(saved);
    for (const char* name : {"npc/a", "npc/b", "npc/c", "npc/new"})
        EXPECT_EQ(WorkDir::read(name), "new") << name;
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "flush file system"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "flush file"), 0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "flush folder"), 1);
    EXPECT_EQ(steps.back(), "flush folder");
    const auto flushed = std::find(steps.begin(), steps.end(), "flush file system");
    // The search stops at the flush and returns that position when no rename came earlier, which
    // is what the check wants.
    EXPECT_EQ(std::find(steps.begin(), flushed, "rename"), flushed) << "a file was renamed before the flush";
    EXPECT_EQ(tempFilesIn("npc"), 0);
}

TEST(SafeSave, ABatchReportsWhileItListsALargeFolder)
{
    // The first file of a batch lists its folder for leftovers: in a folder of
    // many files that takes a while, and the caller's window must be painted.
    WorkDir dir;
    for (int i = 0; i < 2000; ++i)
        WorkDir::write("npc/c" + std::to_string(i), "");
    // Declared before the batch, whose callback holds a reference to it, so that it outlives the
    // batch.
    std::size_t calls = 0;
    SafeBatch batch([&calls](std::size_t, std::size_t) { ++calls; });
    ASSERT_TRUE(batch.add("npc/c0", "new"));
    // Checked before the commit, so only calls made during add count, and a single one is not
    // enough.
    EXPECT_GE(calls, 2u) << "no report while the folder was listed";
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(WorkDir::read("npc/c0"), "new");
}

TEST(SafeSave, LeftoversOlderThanAnHourGoWithTheNextSaveIntoTheirFolder)
{
    WorkDir dir;
    const std::string old = std::string(kTempFilePrefix) + "crashed";
    const std::string young = std::string(kTempFilePrefix) + "running";
    WorkDir::write("d/" + old, "left by a crash");
    WorkDir::write("d/" + young, "another save under way");
    WorkDir::write("elsewhere/" + old, "not in the saved folder");
    makeOld("d/" + old);
    makeOld("elsewhere/" + old);
    // "d/f" does not exist yet: a save that creates a file clears the leftovers as well.
    ASSERT_TRUE(replaceFile("d/f", "new"));
    EXPECT_FALSE(fs::exists("d/" + old));
    EXPECT_TRUE(fs::exists("d/" + young));
    EXPECT_TRUE(fs::exists("elsewhere/" + old));
}

// Unlike a plain save, these two kinds do not write through a link: a side file takes the link's
// place, and a new file treats any occupied name as taken. "secret" shows whether a link was
// followed.
TEST(SafeSave, SideFilesReplaceALinkAndNewOnesTakeTheNextFreeName)
{
    WorkDir dir;
    WorkDir::write("secret", "root only");
    fs::create_symlink("secret", "log");
    fs::create_symlink("secret", "b1");
    WorkDir::write("b2", "an older backup");
    // A test that follows links would report this name as free, since its target is missing.
    fs::create_symlink("nothing-here", "b3");

    SafeWriter log("log", FileKind::side);
    ASSERT_TRUE(log.write("lines") && log.commit());
    EXPECT_FALSE(fs::is_symlink("log"));
    EXPECT_EQ(WorkDir::read("log"), "lines");

    SafeWriter backup("b1", FileKind::newFile);
    ASSERT_TRUE(backup.write("copy"));
    // Numbers are tried from 1: b1 is a link, b2 a file and b3 a dangling link, so b4 is the first
    // free name. path() then gives that name instead of the one passed to the constructor.
    ASSERT_TRUE(backup.commitNew([](long long n) { return "b" + std::to_string(n); }, 1));
    EXPECT_EQ(backup.path(), "b4");
    EXPECT_EQ(WorkDir::read("b4"), "copy");
    EXPECT_EQ(WorkDir::read("secret"), "root only");
    EXPECT_EQ(WorkDir::read("b2"), "an older backup");
    EXPECT_TRUE(fs::is_symlink("b1") && fs::is_symlink("b3"));
    EXPECT_FALSE(fs::exists("nothing-here")) << "a dangling link was followed";
    EXPECT_EQ(tempFilesIn("."), 0);
}
