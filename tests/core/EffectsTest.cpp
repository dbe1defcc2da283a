/*
 * Checks how effect names and their 16-bit values are taken from #define lines, first one read at
 * a time through Effects::parseLine and then from whole files through read. A table gathers names
 * over several reads: a later value replaces an earlier one, and the result of read is the number
 * of names held, or -1 on failure. A failed read keeps the names already there, and lastError
 * tells the reason until a successful read empties it. The file tests set up a WorkDir before they
 * write their headers.
 */
#include "items/Effects.h"

#include "WorkDir.h"

#include <gtest/gtest.h>
#include <vector>

using namespace ulv;

namespace {

// When taken is false, name and value are not compared, so those cases leave them blank. The line
// is a std::string because one case holds a zero byte in its middle.
struct DefineCase {
    std::string line;
    bool taken;
    std::string name;
    short value;
    const char* why;
};

} // namespace

TEST(EffectsGrammar, OneReadAtATime)
{
    // Values wrap at 65536: 40000 - 65536 = -25536, and 70000 - 65536 = 4464. In the zero byte
    // case the length 16 is 12 characters of text, the zero byte and 3 more; without it the string
    // would already end at the zero byte.
    const DefineCase cases[] = {
        {"#define EF_A 5\n", true, "EF_A", 5, "keyword, name and value"},
        {"   #define   EF_A    5   \n", true, "EF_A", 5, "runs of spaces are one separator"},
        {"#define EF_A 5", true, "EF_A", 5, "last line without a line end"},
        {"#define EF_A 5 // damage\n", true, "EF_A", 5, "tokens after the value are ignored"},
        {"#define EF_A 12// damage\n", true, "EF_A", 12, "digits followed by a comment"},
        {"#define EF\tA 5\n", true, "EF\tA", 5, "a tab stays inside its token"},
        {"#define EF_A -7\n", true, "EF_A", -7, "negative values are kept"},
        {"#define EF_A 40000\n", true, "EF_A", -25536, "cut to 16 bits, read signed"},
        {"#define EF_A 70000\n", true, "EF_A", 4464, "only the low 16 bits stay"},
        {"#define EF_A 0x10\n", true, "EF_A", 0, "hexadecimal reads as 0"},
        {"#define EF_A (5)\n", true, "EF_A", 0, "a value in parentheses reads as 0"},
        {"#define\tEF_A 5\n", false, "", 0, "a tab after the keyword spoils the keyword"},
        {"#define EF_A\t5\n", false, "", 0, "a tab before the value leaves no value"},
        {"#define EF_A\n", false, "", 0, "no value (the line feed sticks to the name)"},
        {"#define EF_A \n", true, "EF_A", 0, "a lone line feed is a value token"},
        {"#define\n", false, "", 0, "no name"},
        {"#DEFINE EF_A 5\n", false, "", 0, "the keyword is case-sensitive"},
        {"define EF_A 5\n", false, "", 0, "the number sign is part of the keyword"},
        {"\r#define EF_A 5\n", false, "", 0, "a line starting with a carriage return"},
        {std::string("#define EF_A\0 5\n", 16), false, "", 0, "the text ends at a zero byte"},
        {"// #define EF_A 5\n", false, "", 0, "a comment"},
        {"\n", false, "", 0, "blank line"},
        {"", false, "", 0, "empty read"},
    };
    for (const auto& c : cases) {
        // The view owns no characters; c.line stays alive until the comparisons are done.
        std::string_view name;
        // No case expects 99, so a taken line that left the value unset would fail.
        short value = 99;
        // ASSERT ends the whole test at the first wrong verdict, because name and value mean
        // nothing after it.
        ASSERT_EQ(Effects::parseLine(c.line, name, value), c.taken) << c.why;
        if (c.taken) {
            EXPECT_EQ(name, c.name) << c.why;
            EXPECT_EQ(value, c.value) << c.why;
        }
    }
}

TEST(EffectsRead, LaterDefinitionWinsAndNamesComeInByteOrder)
{
    WorkDir dir;
    // A hex escape runs on for as long as hex digits follow. The t after \xE9 is none, so the byte
    // ends there; a letter from a to f in its place would be drawn into the escape.
    WorkDir::write("ItemEffect.h", "// effects\r\n"
                                   "\r\n"
                                   "#define b 1\r\n"
                                   "#define B 2\r\n"
                                   "#define \xE9t 3\r\n"
                                   "#define a 4\r\n"
                                   "#define ab 5\r\n"
                                   "#define b 6\r\n");
    Effects table;
    // Six definitions give five names, since b is defined twice and keeps its later value 6.
    EXPECT_EQ(table.read(), 5);
    std::vector<std::pair<std::string, short>> got(table.names().begin(), table.names().end());
    // Bytes compare as unsigned: B is 0x42, a is 0x61 and 0xE9 is 233. Compared as signed, 0xE9
    // would be -23 and come first.
    const std::vector<std::pair<std::string, short>> want = {
        {"B", 2}, {"a", 4}, {"ab", 5}, {"b", 6}, {"\xE9t", 3}};
    EXPECT_EQ(got, want) << "capitals first, shorter first, high bytes last";
}

TEST(EffectsRead, LongLinesAreReadIn254CharacterPieces)
{
    WorkDir dir;
    // The 11 characters of the first definition are padded with 243 spaces to exactly 254, so the
    // second #define opens the next piece. In a longer piece it would count as tokens after the
    // value and be ignored.
    std::string first = "#define A 1";
    first.resize(254, ' ');
    WorkDir::write("ItemEffect.h", first + "#define B 2\r\n");
    Effects table;
    EXPECT_EQ(table.read(), 2) << "the rest of the line is read as a line of its own";
    EXPECT_EQ(table.names().at("A"), 1);
    EXPECT_EQ(table.names().at("B"), 2);
}

TEST(EffectsRead, CountsAndFailures)
{
    WorkDir dir;
    Effects table;
    WorkDir::write("kept.h", "#define KEPT 1\r\n");
    ASSERT_EQ(table.read("kept.h"), 1);
    EXPECT_EQ(table.read(), -1) << "no ItemEffect.h";
    EXPECT_EQ(table.names().size(), 1u) << "a failed read leaves the table alone";

    WorkDir::write("empty.h", "// nothing\r\n\r\n/* here */\r\n");
    // A table of its own is needed here: the count is of names held, so the other table would
    // answer 1 for a header without definitions.
    Effects empty;
    EXPECT_EQ(empty.read("empty.h"), 0);

    WorkDir::write("more.h", "#define NEW 3\r\n#define KEPT 2\r\n");
    // KEPT is already in the table and only changes its value, so two definitions raise the count
    // from 1 to 2.
    EXPECT_EQ(table.read("more.h"), 2) << "reading adds to the table; the count is of all names held";
    EXPECT_EQ(table.names().at("KEPT"), 2);

    std::filesystem::create_directory("folder.h");
    EXPECT_EQ(table.read("folder.h"), -1) << "a folder is not a header";
}

TEST(EffectsRead, AHeaderAboveTheLimitIsRefusedWithItsReason)
{
    WorkDir dir;
    // Sparse files: their sizes cost no disk.
    for (const auto& [name, size] : {std::pair<const char*, std::uintmax_t>{"huge.h", 133'000'000},
                                     {"over.h", Effects::kMaxFileSize + 1},
                                     {"limit.h", Effects::kMaxFileSize}}) {
        // The definition comes first and resize_file then extends the file with zero bytes, so
        // each header holds a readable name whatever its size.
        WorkDir::write(name, "#define A 1\r\n");
        std::filesystem::resize_file(name, size);
    }
    Effects table;
    WorkDir::write("kept.h", "#define KEPT 1\r\n");
    ASSERT_EQ(table.read("kept.h"), 1);
    EXPECT_EQ(table.read("huge.h"), -1);
    // Sizes are rounded up to whole MiB: 133000000 / 1048576 is about 126.8 and reads 127, and one
    // byte over 16 MiB reads 17. A refused file is thus never reported as having the limit's own
    // size.
    EXPECT_EQ(table.lastError(), "o arquivo tem 127 MiB, mais que os 16 MiB que uma tabela de efeitos pode ter");
    EXPECT_EQ(table.read("over.h"), -1);
    EXPECT_EQ(table.lastError(), "o arquivo tem 17 MiB, mais que os 16 MiB que uma tabela de efeitos pode ter");
    EXPECT_EQ(table.names().size(), 1u) << "a refused header leaves the table alone";

    // This read comes after the check that the table is unchanged, because it adds A beside KEPT
    // and makes the count 2.
    EXPECT_EQ(table.read("limit.h"), 2) << "a header of exactly the limit is read";
    EXPECT_EQ(table.lastError(), "");
    EXPECT_EQ(table.read("missing.h"), -1);
    EXPECT_EQ(table.lastError(), "arquivo ou pasta inexistente");
}
