/*
 * Checks the platform helpers against literal inputs and results: line ends and line reading,
 * folder listing, system error texts, number parsing, code pages, text escaping and a log written
 * on close. Several tests walk a table whose last column is printed when a case fails. Tests that
 * touch the disk keep a WorkDir alive throughout and use relative names, so it must be declared
 * before the first write. The reader tests build on each other: pieces are compared with literals,
 * then views with copies, then a file with the same text in memory.
 */
#include "platform/CharClass.h"
#include "platform/CodePage.h"
#include "platform/ControlText.h"
#include "platform/FileBytes.h"
#include "platform/Folder.h"
#include "platform/LastError.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"
#include "platform/WholeLog.h"

#include "LinuxOnly.h"
#include "WorkDir.h"

#include <functional>
#include <gtest/gtest.h>

using namespace ulv;

TEST(TextMode, CrLfTranslationBothWays)
{
    struct Case { std::string disk, memory; const char* why; };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n", "CR LF pairs become LF"},
        {"a\rb", "a\rb", "a lone CR stays"},
        {"a\r\r\n", "a\r\n", "only the CR right before LF goes"},
        {"", "", "empty"},
        {"no end", "no end", "last line without a line end"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fromCrLf(c.disk), c.memory) << c.why;
    EXPECT_EQ(toCrLf("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(toCrLf("x\n\ny"), "x\r\n\r\ny");
    // On the way out each LF gains a CR, giving "a\rb\r\n\r\n"; on the way back only those CRs go,
    // so the lone CR after the a survives both steps.
    EXPECT_EQ(fromCrLf(toCrLf("a\rb\n\n")), "a\rb\n\n");
}

TEST(TextMode, ReadLineBehavesLikeFgets)
{
    TextReader r;
    r.openText("short\r\n" + std::string(10, 'x') + "\r\nlast");
    std::string line;
    std::vector<std::string> got;
    while (r.readLine(line, 5)) // fgets(buf, 5, f): at most 4 characters
        got.push_back(line);
    // Lengths count after translation: "short\n" is six characters and splits 4 + 2, the ten x's
    // with their line end split 4 + 4 + 3, and "last" fills a piece exactly without a line end.
    const std::vector<std::string> want = {"shor", "t\n", "xxxx", "xxxx", "xx\n", "last"};
    EXPECT_EQ(got, want);
    // At the end the call must also empty the string, or the caller would still hold "last".
    EXPECT_FALSE(r.readLine(line, 5));
    EXPECT_TRUE(line.empty());
}

TEST(TextMode, ReadLineKeepsNulBytesAndEndsExactlyAtBuffer)
{
    TextReader r;
    // The explicit length 5 keeps the NUL and what follows it; built from the bare literal, the
    // string would stop after "ab".
    r.openText(std::string("ab\0c\n", 5) + "1234\n");
    std::string line;
    ASSERT_TRUE(r.readLine(line, 255));
    EXPECT_EQ(line, std::string("ab\0c\n", 5));
    ASSERT_TRUE(r.readLine(line, 5)); // four characters fit, the line end does not
    EXPECT_EQ(line, "1234");
    // The line end left over comes as a piece of its own, so a piece holding only "\n" does not
    // prove that the line was empty.
    ASSERT_TRUE(r.readLine(line, 5));
    EXPECT_EQ(line, "\n");
}

TEST(TextMode, ReadLineTranslatesAcrossPieceBoundaries)
{
    struct Case { std::string disk; std::size_t buffer; std::vector<std::string> pieces; const char* why; };
    // A buffer of n gives pieces of at most n - 1 characters, and a CR LF pair is never split.
    // With 4, "ab\r\n" fits as three characters, while "abc" already fills the piece and the whole
    // pair waits for the next one. With 2 there is room for a single character, enough for a
    // translated line end.
    const Case cases[] = {
        {"abc\r\n", 4, {"abc", "\n"}, "CR LF right after a full piece"},
        {"ab\r\n", 4, {"ab\n"}, "CR LF counts as one character"},
        {"a\rb\r\n", 255, {"a\rb\n"}, "a lone CR inside a line stays"},
        {"ab\r", 255, {"ab\r"}, "a lone CR at the end of the file stays"},
        {"\r\n\r\n", 2, {"\n", "\n"}, "empty lines with the smallest buffer"},
        {"abcdef", 3, {"ab", "cd", "ef"}, "no line end at all"},
    };
    for (const auto& c : cases) {
        TextReader r;
        r.openText(c.disk);
        std::vector<std::string> got;
        std::string line;
        while (r.readLine(line, c.buffer))
            got.push_back(line);
        EXPECT_EQ(got, c.pieces) << c.why;
    }
}

TEST(TextMode, ViewReadsGiveTheSamePiecesAsCopies)
{
    // Mixes an empty line, lone CRs, a CR before CR LF and a NUL, which again needs the explicit
    // length. The 600 z's overflow a 255 buffer but not a 1024 one; the 253 w's and their line end
    // make 254 characters, exactly one full piece for 255.
    const std::string disk = std::string("ab\r\n\r\na\rb\r\r\nx\0y\r\n", 18) + std::string(600, 'z') +
                             "\r\n" + std::string(253, 'w') + "\r\nend\r";
    for (std::size_t buffer : {2, 3, 5, 255, 1024}) {
        TextReader copies, views;
        copies.openText(disk);
        views.openText(disk);
        std::string line;
        std::string_view view;
        std::size_t pieces = 0;
        while (copies.readLine(line, buffer)) {
            // Both readers advance in step and the view is compared before either moves on. A
            // reader that ends early stops the test here, since later pieces would no longer
            // correspond.
            ASSERT_TRUE(views.readLine(view, buffer)) << buffer << " piece " << pieces;
            EXPECT_EQ(view, line) << buffer << " piece " << pieces;
            ++pieces;
        }
        // Catches the opposite mismatch, a view reader that still has pieces after the copying one
        // has ended.
        EXPECT_FALSE(views.readLine(view, buffer)) << buffer;
        EXPECT_TRUE(view.empty());
    }
}

TEST(TextMode, FileReadInPiecesGivesTheSameLinesAsTextInMemory)
{
    // Several pieces of the file's reading, with lines of every length up to
    // past the largest buffer, so that line ends, CR LF pairs and long lines
    // fall across the places where one piece ends and the next begins.
    std::string disk;
    // Lengths grow by 37 and wrap at 1100: 0, 37 and so on to 1073, then 10. Some therefore exceed
    // the 1023 characters that the largest buffer allows.
    for (std::size_t i = 0; disk.size() < 300000; ++i) {
        disk += std::string(i * 37 % 1100, static_cast<char>('a' + i % 26));
        // A lone CR ends no line, so every fifth text runs on into the next one. It is tested
        // first: 35 divides by both 5 and 7 and gets the CR.
        disk += i % 5 == 0 ? "\r" : i % 7 == 0 ? "\n" : "\r\n";
    }
    WorkDir dir;
    WorkDir::write("long.txt", disk);
    for (std::size_t buffer : {2, 255, 1024}) {
        TextReader file, text;
        ASSERT_TRUE(file.open("long.txt"));
        text.openText(disk);
        std::string_view fromFile;
        std::string fromText;
        std::size_t pieces = 0;
        while (text.readLine(fromText, buffer)) {
            ASSERT_TRUE(file.readLine(fromFile, buffer)) << buffer << " piece " << pieces;
            ASSERT_EQ(fromFile, fromText) << buffer << " piece " << pieces;
            ++pieces;
        }
        EXPECT_FALSE(file.readLine(fromFile, buffer)) << buffer;
        // Reaching the end also makes readLine return false; failed() must not count that as a
        // read error.
        EXPECT_FALSE(file.failed());
    }
}

TEST(TextMode, OpenRefusesFoldersAndMissingFiles)
{
    WorkDir dir;
    std::filesystem::create_directory("sub");
    TextReader r;
    // The same reader is used for all three opens, so a refused open must leave it fit for the
    // next one.
    EXPECT_FALSE(r.open("sub"));
    EXPECT_FALSE(r.open("missing.txt"));
    WorkDir::write("f.txt", "one\r\ntwo");
    ASSERT_TRUE(r.open("f.txt"));
    std::string line;
    ASSERT_TRUE(r.readLine(line, 100));
    EXPECT_EQ(line, "one\n");
}

TEST(Folder, ListsDotsFirstThenByteOrderWithTypes)
{
    ULV_LINUX_ONLY_GTEST("Windows names are UTF-16 and their case is not told apart");
    WorkDir dir;
    for (const char* name : {"b", "B", "a", "\xE9t\xE9", "a0"})
        WorkDir::write(std::string("f/") + name, "x");
    std::filesystem::create_directory("f/old");
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(listFolder("f/", entries));
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    // Names compare as unsigned bytes: B (0x42) comes before a (0x61), a name before its own
    // extension, and 0xE9 after every ASCII letter. With signed bytes the last name would move
    // ahead of B.
    const std::vector<std::string> want = {".", "..", "B", "a", "a0", "b", "old", "\xE9t\xE9"};
    EXPECT_EQ(names, want);
    // The indexes follow the order checked above: 0 is ".", 6 is the folder "old" and 2 is the
    // file "B".
    EXPECT_FALSE(entries[0].regularFile);
    EXPECT_FALSE(entries[6].regularFile);
    EXPECT_TRUE(entries[2].regularFile);
    EXPECT_FALSE(listFolder("nope/", entries));
    // The vector still held the eight entries of the earlier listing; a failed call must clear
    // them.
    EXPECT_TRUE(entries.empty());
}

// The thread's lastSystemError() belongs to the last call: each failing call sets
// its reason and each succeeding one clears it, whatever came before.
TEST(LastError, FollowsTheLastCallOnly)
{
    WorkDir dir;
    WorkDir::write("f/three", "abc");
    std::vector<FolderEntry> entries;
    std::string bytes;
    char three[3];
    struct Step { std::function<bool()> call; const char* reason; const char* why; };
    // The order matters: the reads need f/three, which the last step removes. Failures and
    // successes alternate, so a reason left over from the step before would show. Asking for 2
    // bytes of a 3-byte file must fail, not return a shortened read.
    const Step steps[] = {
        {[&] { return listFolder("nope/", entries); }, "arquivo ou pasta inexistente", "a missing folder"},
        {[&] { return listFolder("f/", entries); }, "", "a folder listed"},
        {[&] { return readBinaryFile("f", bytes); }, "é uma pasta", "a folder is no file"},
        {[&] { return readExactFile("f/three", three, 3).has_value(); }, "", "a file of the size asked for"},
        {[&] { return readExactFile("f/three", three, 2).has_value(); }, "o arquivo não tem o tamanho esperado",
         "a file of another size"},
        {[&] { return readBinaryFile("f/three", bytes); }, "", "a file read whole"},
        {[&] { return removeFile("f/none"); }, "arquivo ou pasta inexistente", "nothing to remove"},
        {[&] { return removeFile("f/three"); }, "", "a file removed"},
    };
    for (const auto& step : steps) {
        // An empty reason marks a step that must succeed, so one column gives both the expected
        // result and the expected text.
        EXPECT_EQ(step.call(), std::string(step.reason).empty()) << step.why;
        EXPECT_EQ(lastSystemError(), step.reason) << step.why;
    }
}

TEST(Numbers, Atol32FollowsTheCLibraryRules)
{
    struct Case { const char* text; std::int32_t want; const char* why; };
    // No text is an error here: parsing stops at the first character that does not belong, so
    // "0x1F" gives the 0 before the x. Overflow is judged by value and not by digit count, which
    // is why twenty digits can still give 42.
    const Case cases[] = {
        {"12", 12, "plain"},
        {"  \t-3", -3, "leading white space and sign"},
        {"+7", 7, "plus sign"},
        {"12abc", 12, "digits up to the first other character"},
        {"abc", 0, "no digits"},
        {"", 0, "empty"},
        {"- 5", 0, "sign must touch the digits"},
        {"0x1F", 0, "no hex"},
        {"99999999999", INT32_MAX, "clamped above"},
        {"-99999999999", INT32_MIN, "clamped below"},
        {"-2147483648", INT32_MIN, "smallest fits"},
        {"2147483648", INT32_MAX, "one past the largest clamps"},
        {"00000000000000000042", 42, "many leading zeros"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(atol32(c.text), c.want) << c.why << " [" << c.text << "]";
}

TEST(Numbers, StrToIntAcceptsWhatTheEditFieldsAccept)
{
    struct Case { const char* text; std::int32_t want; const char* why; };
    // Hex digits fill all 32 bits and are then read as signed: $FFFFFFFF is 4294967295, which
    // becomes -1 after subtracting 4294967296. Decimal text has to lie within the signed range
    // itself.
    const Case cases[] = {
        {"12", 12, "decimal"},
        {"  12", 12, "leading spaces"},
        {"-12", -12, "minus"},
        {"+12", 12, "plus"},
        {"007", 7, "leading zeros"},
        {"-2147483648", INT32_MIN, "smallest"},
        {"2147483647", INT32_MAX, "largest"},
        {"$1F", 31, "dollar hex"},
        {"x1F", 31, "x hex"},
        {"X1f", 31, "X hex, either case"},
        {"0x1F", 31, "0x hex"},
        {"0X1F", 31, "0X hex"},
        {"$FFFFFFFF", -1, "two's complement"},
        {"$80000000", INT32_MIN, "top bit"},
        {"$000000000001", 1, "leading zeros are not significant"},
        {" $10", 16, "spaces before hex"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strToInt(c.text), c.want) << c.why << " [" << c.text << "]";
}

TEST(Numbers, StrToIntRejectsWithTheExactMessage)
{
    // Stricter than atol32: the whole text must be a number. Leading spaces pass, but a trailing
    // space or a leading tab does not, nor does a sign before hex. $123456789 has nine significant
    // digits, more than 32 bits hold.
    const char* rejected[] = {
        "", " ", "12 ", "\t12", "abc", "1a", "-$1F", "+$1F", "$", "0x", "x",
        "$123456789", "2147483648", "-2147483649", "--1", "+", "1.5", "1,000",
        "99999999999999999999",
    };
    for (const char* text : rejected) {
        try {
            strToInt(text);
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // texts run.
            ADD_FAILURE() << "accepted [" << text << "]";
        } catch (const ConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(CodePage, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::string utf8 = cp1252ToUtf8(all);
    // Holds only if no two bytes share a character, including the bytes for which Windows-1252
    // defines none, and if the NUL at the front does not end the text.
    EXPECT_EQ(utf8ToCp1252(utf8), all);
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\u20AC");
    // The literal is split because a hex escape takes every hex digit that follows, and the final
    // a would become part of it.
    EXPECT_EQ(cp1252ToUtf8("Ra\xE7" "a"), "Ra\u00E7a");
    EXPECT_EQ(utf8ToCp1252("Trov\u00E3o \u0153"), "Trov\xE3o \x9C");
}

TEST(CodePage, UnmappableAndMalformedBecomeQuestionMarks)
{
    // One character gives one question mark, however many bytes it has: three here, four in the
    // last case. A lead byte cut off by the end of the text also gives one.
    EXPECT_EQ(utf8ToCp1252("a\u4E2Db"), "a?b");
    EXPECT_EQ(utf8ToCp1252("a\xFF" "b"), "a?b");
    EXPECT_EQ(utf8ToCp1252("\xC3"), "?");
    EXPECT_EQ(utf8ToCp1252("\xF0\x9F\x98\x80"), "?");
}

// What reaches a terminal or a dialog: every control and every character
// that turns the text's direction shows as an escape; anything else, valid
// UTF-8 or not, stays.
TEST(ControlText, EscapesControlsAndDirectionMarksVisibly)
{
    struct Case {
        std::string text, shown, why;
    };
    // Several cases sit on the edges of the escaped ranges: U+009F is escaped but U+00A0 stays,
    // U+2069 is escaped but U+206A stays. With ESC spelled out, the "[31m" after it is harmless
    // plain text. The length 7 keeps the NUL in the string.
    const std::vector<Case> cases = {
        {"Orc Guerreiro", "Orc Guerreiro", "plain text"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd", "tab and line ends by name"},
        {std::string("\x1b[31m\x00\x7f", 7), "\\x1b[31m\\x00\\x7f", "other C0 controls and DEL in hex"},
        {"\xc2\x85\xc2\x9f", "\\u0085\\u009f", "C1 controls"},
        {"\xc2\xa0Jo\xc3\xa3o", "\xc2\xa0Jo\xc3\xa3o", "U+00A0 and letters stay"},
        {"x\xe2\x80\xaey", "x\\u202ey", "right-to-left override"},
        {"\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaa\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c",
         "\\u2028\\u2029\\u202a\\u200e\\u200f\\u061c", "separators and direction marks"},
        {"\xe2\x81\xa6\xe2\x81\xa9", "\\u2066\\u2069", "isolates"},
        {"\xe2\x80\x94\xe2\x81\xaa", "\xe2\x80\x94\xe2\x81\xaa", "a dash and U+206A stay"},
        {"\xc2\xe2\x80\xff", "\xc2\xe2\x80\xff", "bytes that are no UTF-8 stay"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ulv::escapeControlText(c.text), c.shown) << c.why;
}

TEST(CharClass, AsciiLowerChangesOnlyAToZ)
{
    // @ and [ are the neighbours of A and Z in ASCII and would change if the range were one too
    // wide; 0xC0 and 0xC9 are capitals in Windows-1252 but must stay.
    EXPECT_EQ(ulv::asciiLowered("NPCGener.TXT \xc0\xc9 [Z@]"), "npcgener.txt \xc0\xc9 [z@]");
}

TEST(WholeLog, ReplacesItsFileWholeWhenItCloses)
{
    WorkDir dir;
    // The old text has 44 bytes and the new one 39, so writing over it without cutting the file
    // would leave a visible tail.
    WorkDir::write("Log.log", "an old log that is longer than the new one\r\n");
    {
        // The inner block ends the log's life, and that is what writes the file; the final read
        // has to come after it.
        ulv::WholeLog log("Log.log");
        log.line("sucess, size 756 Orc");
        log.line("Loads 1 files");
        EXPECT_EQ(WorkDir::read("Log.log"), "an old log that is longer than the new one\r\n")
            << "written when it closes";
    }
    // Each line gets a space before its CR LF, although the calls pass none.
    EXPECT_EQ(WorkDir::read("Log.log"), "sucess, size 756 Orc \r\nLoads 1 files \r\n");
}
