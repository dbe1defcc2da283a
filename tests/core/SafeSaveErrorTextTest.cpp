// Every failed save keeps the system's reason in the words the messages
// show, in the safe-save helper and in every store.

#include "items/Items.h"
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

// Makes saves fail in known ways and compares the kept reason with the exact Portuguese words
// expected. The first test sends replaceFile through a table of obstacles, each in its own working
// folder, and reads lastSystemError; the second saves through the creature, spawn and item stores
// and reads each store's lastError. A write limit set by either stays in force until it is set
// back to -1, so both reset it before going on.
TEST(SafeSaveErrorText, EveryFailureKeepsItsReason)
{
    // setUp runs once "f" holds "old" and the empty folder "d" exists, so a row may change either.
    struct Case {
        const char* why;
        std::function<void()> setUp;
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
        const bool bits = permissionBitsHold();
        c.setUp();
        std::string reason;
        // Starts as true, so the check below passes only if replaceFile itself returned false.
        bool saved = true;
        {
            PermissionBitsApply apply;
            saved = replaceFile(c.path, "new");
            // Copied straight after the save, before another call can put a different reason in
            // its place.
            reason = lastSystemError();
        }
        // Reset for each row and ahead of the continue, so a skipped row cannot pass its limit on
        // to the next.
        setWriteLimitForTesting(-1);
        if (!bits && std::string(c.reason) == "permissão negada")
            continue; // permission bits do not bind this process
        EXPECT_FALSE(saved);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(WorkDir::read("f"), "old");
        EXPECT_EQ(tempFilesIn("."), 0);
        ::chmod("d", 0755);
    }
}

TEST(SafeSaveErrorText, StoresKeepTheReasonOfAFailedSave)
{
    Server server;
    Items items;
    WorkDir::write("itemlist.csv", "1,Espada,1.2,3.4.5.6.7,1,100,6,0,2,EF_HP,5\r\n");
    items.setSource(0, "itemlist.csv");
    items.load();
    server.creatures.find("b")->name[0] = '\0'; // no file name at all
    int failures = 0;

    ulv::setWriteLimitForTesting(10);
    EXPECT_FALSE(server.creatures.save(*server.creatures.find("a")));
    EXPECT_EQ(server.creatures.lastError(), "disco cheio");
    failures = server.creatures.saveAll().notWritten();
    EXPECT_EQ(failures, 2);
    // "a" fails on the write limit and "b" on its empty name, yet the text is that of "a": a later
    // failure does not overwrite the first.
    EXPECT_EQ(server.creatures.lastError(), "disco cheio") << "the first file's reason";
    EXPECT_EQ(server.spawns.save().count, 0);
    EXPECT_EQ(server.spawns.lastError(), "disco cheio");
    // The count is 1 even though the save failed, so lastError is what tells a failed item save.
    EXPECT_EQ(items.save().count, 1) << "the records held, written or not";
    EXPECT_EQ(items.lastError(), "disco cheio");
    ulv::setWriteLimitForTesting(-1);

    EXPECT_FALSE(server.creatures.save(*server.creatures.find("b")));
    EXPECT_EQ(server.creatures.lastError(), "nome de arquivo inválido");
    // A successful save must also clear the text left by the failure of "b" just before.
    EXPECT_TRUE(server.creatures.save(*server.creatures.find("a")));
    EXPECT_EQ(server.creatures.lastError(), "");
    server.spawns.setPath("gone/NPCGener.txt");
    EXPECT_EQ(server.spawns.save().count, 0);
    EXPECT_EQ(server.spawns.lastError(), "arquivo ou pasta inexistente");
}
