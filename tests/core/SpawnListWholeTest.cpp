// A spawn list is replaced only when it was read whole: a list that turns
// into wide text or CR-only line ends part way, or whose lines give no entry
// at all, is refused at Load with the reason and never saved over. A backup
// that could not be written is told at Load.

#include "spawns/Spawns.h"

#include "WorkDir.h"

#include <gtest/gtest.h>

using namespace ulv;

namespace {

const std::string kEntries =
    "#\t[   0]\r\n\tMinuteGenerate:\t1\r\n\tMaxNumMob:\t1\r\n\tStartX:\t\t10\r\n\tStartY:\t\t10\r\n"
    "#\t[   1]\r\n\tMinuteGenerate:\t2\r\n\tMaxNumMob:\t2\r\n\tStartX:\t\t20\r\n\tStartY:\t\t20\r\n";

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

std::string utf16(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += std::string{c, '\0'};
    return out;
}

std::string crOnly(std::string text)
{
    std::erase(text, '\n');
    return text;
}

std::string indented(const std::string& text)
{
    std::string out = " ";
    for (char c : text) {
        out.push_back(c);
        if (c == '\n')
            out.push_back(' ');
    }
    return out;
}

struct SpawnListWholeTest : ::testing::Test {
    WorkDir dir;
    Spawns store;
    SpawnListWholeTest()
    {
        store.clock = [] { return std::time_t(5000); };
    }
};

} // namespace

TEST_F(SpawnListWholeTest, ListsNotReadWholeAreRefusedAndKept)
{
    // Far more than the 4 KiB whose start the reader looks at first.
    const std::string goodStart = repeated(kEntries, 100);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"every line indented by one space", indented(kEntries), "nenhuma entrada: nenhuma linha começa com \"#\""},
        {"keyword lines without a header", "\tMinuteGenerate:\t1\r\n\tStartX:\t\t10\r\n",
         "nenhuma entrada: nenhuma linha começa com \"#\""},
        {"CR-only line ends after a good start", goodStart + crOnly(repeated(kEntries, 5)),
         "as linhas terminam só com CR, sem LF"},
        {"UTF-16 after a good start", goodStart + utf16(repeated(kEntries, 5)),
         "o arquivo parece estar em UTF-16 ou UTF-32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkDir::write("NPCGener.txt", c.bytes);
        EXPECT_FALSE(store.load("NPCGener.txt"));
        EXPECT_EQ(store.unreadableReason(), c.reason);
        EXPECT_TRUE(store.entries.empty());
        EXPECT_EQ(store.save(), 0);
        EXPECT_TRUE(store.lastSaveFailed());
        EXPECT_EQ(WorkDir::read("NPCGener.txt"), c.bytes) << "the file is untouched";
    }
}

TEST_F(SpawnListWholeTest, ListsReadWholeStillLoad)
{
    const std::vector<std::string> lists = {
        kEntries,
        "// comment: only comments\r\n\r\n   \r\n",
        // Doubled line ends, as a second conversion to CR LF leaves them.
        "#\t[   0]\r\r\n\tMinuteGenerate:\t1\r\r\n",
        // A header with blanks before it is no header, but the entry before it stays.
        kEntries + " #\t[   2]\r\n",
    };
    for (const std::string& bytes : lists) {
        SCOPED_TRACE(bytes);
        WorkDir::write("NPCGener.txt", bytes);
        EXPECT_TRUE(store.load("NPCGener.txt"));
        EXPECT_EQ(store.unreadableReason(), "");
    }
}

TEST_F(SpawnListWholeTest, ABackupThatCannotBeWrittenIsTold)
{
    WorkDir::write("NPCGener.txt", kEntries);
    for (int second = 5000; second < 5000 + 1000; ++second)
        WorkDir::write(spawnBackupName(second), "planted");
    EXPECT_TRUE(store.load("NPCGener.txt"));
    EXPECT_EQ(store.entries.size(), 2u);
    EXPECT_EQ(store.backupProblem(),
              "A cópia de segurança spawn[5000].BKP.txt não foi gravada: todos os nomes a partir deste já estão "
              "ocupados.");

    std::filesystem::remove(spawnBackupName(5500));
    EXPECT_TRUE(store.load("NPCGener.txt"));
    EXPECT_EQ(store.backupProblem(), "");
    EXPECT_NE(WorkDir::read(spawnBackupName(5500)), "planted");
}
