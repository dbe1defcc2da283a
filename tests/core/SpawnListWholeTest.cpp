// A spawn list is replaced only when it was read whole: a list that turns
// into wide text or CR-only line ends part way, whose lines give no entry at
// all, or with a header indented by white space, is refused at Load with the
// reason and never saved over. A backup that could not be written is told
// at Load.

#include "spawns/Spawns.h"

#include "SpawnListText.h"
#include "WorkDir.h"

#include <gtest/gtest.h>

using namespace ulv;

namespace {

const std::string kEntries =
    spawnEntry(0, {{"MinuteGenerate", 1}, {"MaxNumMob", 1}, {"StartX", 10}, {"StartY", 10}}) +
    spawnEntry(1, {{"MinuteGenerate", 2}, {"MaxNumMob", 2}, {"StartX", 20}, {"StartY", 20}});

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

// An entry with its keyword lines indented by spaces, each line ending in
// `lineEnd`; some 500 bytes.
std::string spacedEntry(int number, const std::string& lineEnd)
{
    std::string entry = "#\t[" + std::to_string(number) + "]" + lineEnd;
    for (const char* line : {"MinuteGenerate: 1", "MaxNumMob: 1", "StartX: 10", "StartY: 10"})
        entry += std::string("    ") + line + lineEnd;
    for (int i = 1; i <= 4; ++i)
        entry += "    FightAction" + std::to_string(i) + ": " + std::string(100, 'a') + lineEnd;
    return entry;
}

// Thirty entries: ten with CR LF, more than the first 4 KiB, then a comment
// and twenty entries with CR alone. The reader takes only the first ten.
std::string crOnlyTail()
{
    std::string list;
    for (int i = 0; i < 10; ++i)
        list += spacedEntry(i, "\r\n");
    list += "// comment:\r";
    for (int i = 10; i < 30; ++i)
        list += spacedEntry(i, "\r");
    return list;
}

struct SpawnListWholeTest : ::testing::Test {
    WorkDir dir;
    Spawns store;
    SpawnListWholeTest()
    {
        store.setClock([] { return std::time_t(5000); });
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
        {"a CR-only tail indented by spaces, after 4 KiB", crOnlyTail(), "as linhas terminam só com CR, sem LF"},
        {"a CR-only tail of two keyword lines", kEntries + "\tMaxGroup:\t4\r   MinGroup:\t2\r",
         "as linhas terminam só com CR, sem LF"},
        {"a header with a tab before it among entries",
         kEntries + "\t#\t[   2]\r\n\tMinuteGenerate:\t3\r\n\tMaxNumMob:\t3\r\n" + kEntries,
         "a linha 11 tem espaço ou tabulação antes do \"#\" e não é lida como cabeçalho de entrada"},
        {"a header with blanks before it, last in the list", kEntries + " #\t[   2]\r\n",
         "a linha 11 tem espaço ou tabulação antes do \"#\" e não é lida como cabeçalho de entrada"},
        {"a header with blanks before it, before the first entry", "  #\t[   0]\r\n\tMaxGroup:\t4\r\n" + kEntries,
         "a linha 1 tem espaço ou tabulação antes do \"#\" e não é lida como cabeçalho de entrada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkDir::write("NPCGener.txt", c.bytes);
        EXPECT_FALSE(store.load("NPCGener.txt"));
        EXPECT_EQ(store.unreadableReason(), c.reason);
        EXPECT_TRUE(store.entries().empty());
        EXPECT_EQ(store.save().count, 0);
        EXPECT_FALSE(store.lastError().empty());
        EXPECT_EQ(WorkDir::read("NPCGener.txt"), c.bytes) << "the file is untouched";
    }
}

TEST_F(SpawnListWholeTest, ACrOnlyTailIsWhatTheReaderTakesInPart)
{
    // What the refusal keeps from being saved: the reader alone takes ten of
    // the thirty entries, and a save would write those ten.
    WorkDir::write("NPCGener.txt", crOnlyTail());
    SpawnEntries entries;
    SpawnReadNotes notes;
    ASSERT_TRUE(readSpawnList(
        "NPCGener.txt",
        [&entries](int) { return (entries[static_cast<int>(entries.size())] = std::make_unique<Spawn>()).get(); },
        std::nullopt, {}, &notes));
    EXPECT_EQ(entries.size(), 10u);
    EXPECT_EQ(notes.fault, "as linhas terminam só com CR, sem LF");
}

TEST_F(SpawnListWholeTest, ListsReadWholeStillLoad)
{
    const std::vector<std::string> lists = {
        kEntries,
        "// comment: only comments\r\n\r\n   \r\n",
        // Doubled line ends, as a second conversion to CR LF leaves them.
        "#\t[   0]\r\r\n\tMinuteGenerate:\t1\r\r\n",
        // Keyword lines indented by anything, and a value that begins with "#".
        "#\t[   0]\r\n    MinuteGenerate: 1\r\n \t MaxNumMob:\t1\r\n\tStartAction:\t#1\r\n",
        // A CR alone before a word that is no keyword hides no line.
        kEntries + "\tStartAction:\tola\rmundo\r\n// comment:\r \r\n",
        // The rest of a long line is read as a line, but it starts none.
        "// " + std::string(251, 'x') + "  #\t[   9]\r\n" + kEntries,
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
    EXPECT_EQ(store.entries().size(), 2u);
    EXPECT_EQ(store.backupProblem(),
              "A cópia de segurança spawn[5000].BKP.txt não foi gravada: todos os nomes a partir deste já estão "
              "ocupados.");

    std::filesystem::remove(spawnBackupName(5500));
    EXPECT_TRUE(store.load("NPCGener.txt"));
    EXPECT_EQ(store.backupProblem(), "");
    EXPECT_NE(WorkDir::read(spawnBackupName(5500)), "planted");
}
