// Files written in place because a replacement would change what they are:
// a second hard link, a read-only folder around a writable file, and a file
// of another owner that an ordinary user may write.

#include "platform/LastError.h"
#include "platform/SafeSave.h"

#include "Privileges.h"
#include "SaveFixtures.h"
#include "WorkDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ulv;
using namespace savetest;

// Saves over files that must stay the same file on disk, then checks that the bytes are new while
// the inode or the owner is unchanged. The first test covers a hard link and a read-only folder.
// The other two need root: they give files to user 1234 and save as kNobody through runAsUser,
// first with replaceFile and then with each save listed by saveKinds.
TEST(SafeSaveInPlace, WritesInPlaceWhereAReplacementWouldChangeTheFile)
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
        WorkDir::write("d/f", "old bytes");
        c.setUp();
        if (!permissionBitsHold())
            GTEST_SKIP() << "permission bits do not bind this process";
        // Read after setUp, so in the first row the link count is already 2; a renamed replacement
        // would show a new inode with a count of 1.
        const struct stat before = statOf("d/f");
        {
            PermissionBitsApply bits;
            EXPECT_TRUE(replaceFile("d/f", "new")) << lastSystemError();
        }
        const struct stat after = statOf("d/f");
        // Writing "new" over "old bytes" without cutting the file would leave "new bytes".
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
    // Had a new file been renamed over "f", "second" would still lead to the old inode and read
    // "old".
    EXPECT_EQ(WorkDir::read("second"), "new") << "both names see the save";
}

TEST(SafeSaveInPlace, AnOrdinaryUserKeepsTheOwnerOfAFileItMayWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set up another user's file and drop to an ordinary user";
    WorkDir dir;
    ::chmod(".", 0755);
    WorkDir::write("shared/f", "old");
    ::chmod("shared", 0777);
    // The folder is open to everyone, so kNobody could rename a new file into place, but that file
    // would then belong to kNobody. Writing in place is what keeps owner 1234.
    ASSERT_EQ(::chown("shared/f", 1234, kNogroup), 0);
    ::chmod("shared/f", 0664); // the user writes it through its group
    // A negative result means the change of user failed; otherwise 1 stands for a save that
    // returned true.
    const int result = runAsUser(kNobody, kNogroup, [] { return replaceFile("shared/f", "new"); });
    if (result < 0)
        GTEST_SKIP() << "could not become an ordinary user";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(WorkDir::read("shared/f"), "new");
    EXPECT_EQ(statOf("shared/f").st_uid, 1234u) << "the file was taken over";
    EXPECT_EQ(statOf("shared/f").st_mode & 07777, 0664u);
    EXPECT_EQ(tempFilesIn("shared"), 0);
}

TEST(SafeSaveInPlace, AnOrdinaryUsersSaveKeepsTheOwnerByWritingInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set up another user's files and drop to an ordinary user";
    for (const auto& kind : saveKinds()) {
        SCOPED_TRACE(kind.name);
        // A new Server for each kind, so owners and edits from one save do not reach the next.
        Server server;
        ::chmod(server.dir.path().c_str(), 0777);
        ::chmod("npc", 0777);
        for (const auto& file : kind.files) {
            ASSERT_EQ(::chown(file.c_str(), 1234, kNogroup), 0);
            ::chmod(file.c_str(), 0664);
        }
        const std::string before = WorkDir::read(kind.files.front());
        const int result = runAsUser(kNobody, kNogroup, [&] { return kind.save(server); });
        if (result < 0)
            GTEST_SKIP() << "could not become an ordinary user";
        EXPECT_EQ(result, 1);
        // Unchanged owners prove nothing if the save wrote nothing, so the first file's bytes must
        // differ.
        EXPECT_NE(WorkDir::read(kind.files.front()), before) << "nothing was written";
        for (const auto& file : kind.files)
            EXPECT_EQ(statOf(file).st_uid, 1234u) << file << " was taken over";
        EXPECT_EQ(tempFilesIn("."), 0);
        EXPECT_EQ(tempFilesIn("npc"), 0);
    }
}
