/*
 * Checks how a spawn list travels from text to Spawn records and back: keyword lines fill a
 * record, a backup is written beside the read, and a save tests the entries and writes those that
 * pass. The fixture gives a store a working folder and a fixed clock, so the backup name is known
 * and the cases can compare whole files byte for byte. Expected texts are built with LF and turned
 * to CR LF just before the comparison. Records are compared by their raw bytes, which also shows a
 * write to a field nobody asked about. The last tests cover the notes a load keeps on lines a save
 * would lose, and files that are refused or cannot be written.
 */
#include "spawns/Spawn.h"
#include "spawns/Spawns.h"
#include "platform/FixedText.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"

#include "LinuxOnly.h"
#include "WorkDir.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ulv;

namespace {

// Ends in LF like the other expected texts, so it has to pass through toCrLf before it is compared
// with bytes on disk. Its second word starts with '*', which is what keeps the reader from copying
// it into the backup as a comment.
const std::string kBanner = "// ********************************************\n";

// Takes in the unused tail of the fixed texts as well as the values, so two records match only if
// nothing else in them was touched.
std::string bytesOf(const Spawn& s)
{
    return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

// The banner and header line that stand before an entry in both the backup and the saved list. The
// number is padded to four places, so header(0) ends in "[   0]".
std::string header(int n)
{
    // Large enough for the widest int: "#", tab and "[" take 3 characters, the number at most 11,
    // "]" and LF 2, and the terminator 1, which makes 17.
    char line[32];
    std::snprintf(line, sizeof line, "#\t[%4d]\n", n);
    return kBanner + line;
}

struct SpawnFileTest : ::testing::Test {
    // Declared before the store, so the folder is there when the store is built and goes only
    // after the store is gone. The tests use relative paths throughout.
    WorkDir dir;
    Spawns store;
    SpawnFileTest()
    {
        // The time becomes part of the backup's name: 1000 gives spawn[1000].BKP.txt, the name
        // that loadText removes and backup() reads.
        store.setClock([] { return std::time_t(1000); });
    }
    // Writes the LF text to disk with CR LF line ends and loads it. The
    // backup of an earlier load is removed: a new one never replaces it.
    void loadText(std::string_view text)
    {
        std::filesystem::remove("spawn[1000].BKP.txt");
        WorkDir::write("NPCGener.txt", ulv::toCrLf(text));
        // A failed ASSERT leaves only this helper. The calling test goes on, which is why some
        // callers check that entry 0 exists before they use it.
        ASSERT_TRUE(store.load("NPCGener.txt"));
    }
    // Returns the bytes as they are on disk, CR included, so the expected text needs its line ends
    // converted first.
    std::string backup() const { return WorkDir::read("spawn[1000].BKP.txt"); }
};

// An entry that passes the save test and writes only its fixed lines.
Spawn passing()
{
    // Starts zeroed, and sets just the four values whose zero would fail the save test. The groups
    // may stay 0, and the start's range and wait of 0 are replaced on writing by 8 and 10.
    Spawn s;
    s.MinuteGenerate = 1;
    s.MaxNumMob = 1;
    s.StartX = 100;
    s.StartY = 200;
    return s;
}

} // namespace

TEST(SpawnRecord, StartsZeroAndReachesPointsByIndex)
{
    auto s = std::make_unique<Spawn>();
    EXPECT_EQ(bytesOf(*s), std::string(sizeof(Spawn), '\0'));

    // Addresses are compared, not values: in a zeroed record a wrong field would hold the same 0
    // and go unnoticed.
    EXPECT_EQ(&s->x(RoutePoint::Start), &s->StartX);
    EXPECT_EQ(&s->y(RoutePoint::Segment1), &s->Segment1Y);
    EXPECT_EQ(&s->range(RoutePoint::Segment2), &s->Segment2Range);
    EXPECT_EQ(&s->wait(RoutePoint::Segment3), &s->Segment3Wait);
    EXPECT_EQ(&s->action(RoutePoint::Dest), &s->DestAction);
}

TEST_F(SpawnFileTest, EveryKeywordSetsItsOwnFieldAndNoOther)
{
    // With a pointer to the member beside its keyword, one loop can write the line to the file and
    // set the same field of the expected record, so the two cannot drift apart.
    struct IntCase { const char* keyword; std::int32_t Spawn::*field; };
    const IntCase ints[] = {
        {"MinuteGenerate:", &Spawn::MinuteGenerate}, {"MaxNumMob:", &Spawn::MaxNumMob},
        {"MinGroup:", &Spawn::MinGroup},             {"MaxGroup:", &Spawn::MaxGroup},
        {"RouteType:", &Spawn::RouteType},           {"Formation:", &Spawn::Formation},
        {"StartX:", &Spawn::StartX},                 {"StartY:", &Spawn::StartY},
        {"StartRange:", &Spawn::StartRange},         {"StartWait:", &Spawn::StartWait},
        {"Segment1X:", &Spawn::Segment1X},           {"Segment1Y:", &Spawn::Segment1Y},
        {"Segment1Range:", &Spawn::Segment1Range},   {"Segment1Wait:", &Spawn::Segment1Wait},
        {"Segment2X:", &Spawn::Segment2X},           {"Segment2Y:", &Spawn::Segment2Y},
        {"Segment2Range:", &Spawn::Segment2Range},   {"Segment2Wait:", &Spawn::Segment2Wait},
        {"Segment3X:", &Spawn::Segment3X},           {"Segment3Y:", &Spawn::Segment3Y},
        {"Segment3Range:", &Spawn::Segment3Range},   {"Segment3Wait:", &Spawn::Segment3Wait},
        {"DestX:", &Spawn::DestX},                   {"DestY:", &Spawn::DestY},
        {"DestRange:", &Spawn::DestRange},           {"DestWait:", &Spawn::DestWait},
    };
    struct TextCase { const char* keyword; SpawnText Spawn::*field; };
    const TextCase texts[] = {
        {"StartAction:", &Spawn::StartAction},       {"Segment1Action:", &Spawn::Segment1Action},
        {"Segment2Action:", &Spawn::Segment2Action}, {"Segment3Action:", &Spawn::Segment3Action},
        {"DestAction:", &Spawn::DestAction},
        {"FightAction1:", &Spawn::FightAction1}, {"FightAction2:", &Spawn::FightAction2},
        {"FightAction3:", &Spawn::FightAction3}, {"FightAction4:", &Spawn::FightAction4},
        {"FleeAction1:", &Spawn::FleeAction1},   {"FleeAction2:", &Spawn::FleeAction2},
        {"FleeAction3:", &Spawn::FleeAction3},   {"FleeAction4:", &Spawn::FleeAction4},
        {"DieAction1:", &Spawn::DieAction1},     {"DieAction2:", &Spawn::DieAction2},
        {"DieAction3:", &Spawn::DieAction3},     {"DieAction4:", &Spawn::DieAction4},
    };

    std::string file = "#\n";
    Spawn expected;
    // Raised before each use, so the 26 numbers run from 1001 to 1026. No two fields share a
    // value, and keywords that had their fields exchanged would show.
    std::int32_t value = 1000;
    for (const auto& c : ints) {
        file += std::string("\t") + c.keyword + "\t" + std::to_string(++value) + "\n";
        expected.*c.field = value;
    }
    for (const auto& c : texts) {
        // The text carries its own keyword, "say_FightAction1" for "FightAction1:", so it differs
        // from line to line and stays well under the 80 characters the field holds.
        std::string text = std::string("say_") + c.keyword;
        text.pop_back(); // no colon
        file += std::string("\t") + c.keyword + "\t" + text + "\n";
        ulv::setFixed(expected.*c.field, text);
    }
    // These two hold 16 characters where the action texts hold 80, so they do not fit the table of
    // SpawnText members and are added by hand.
    file += "\tLeader:\t\tboss\n\tFollower:\tminion\n";
    ulv::setFixed(expected.Leader, "boss");
    ulv::setFixed(expected.Follower, "minion");

    loadText(file);
    ASSERT_EQ(store.entries().size(), 1u);
    // One comparison of the whole record proves both halves of the test: the right field was set,
    // and no other was changed by any of the lines.
    EXPECT_EQ(bytesOf(*store.find(0)), bytesOf(expected));
}

TEST_F(SpawnFileTest, KeywordLinesSetValuesAndBackupLines)
{
    // These readers turn a number or a text into a string, so a single table can hold cases of
    // both kinds.
    auto startX = [](const Spawn& s) { return std::to_string(s.StartX); };
    auto maxNumMob = [](const Spawn& s) { return std::to_string(s.MaxNumMob); };
    auto destWait = [](const Spawn& s) { return std::to_string(s.DestWait); };
    auto startY = [](const Spawn& s) { return std::to_string(s.StartY); };
    auto startAction = [](const Spawn& s) { return ulv::getFixed(s.StartAction); };
    auto fight1 = [](const Spawn& s) { return ulv::getFixed(s.FightAction1); };
    auto fight2 = [](const Spawn& s) { return ulv::getFixed(s.FightAction2); };
    auto leader = [](const Spawn& s) { return ulv::getFixed(s.Leader); };
    auto follower = [](const Spawn& s) { return ulv::getFixed(s.Follower); };
    // One text longer than the 80 characters of an action and one longer than the 16 of a leader.
    // The record gets the cut text, the backup the word as it was read.
    const std::string a90(90, 'a'), n20 = "ABCDEFGHIJKLMNOPQRST";

    struct Case {
        const char* why;
        std::string lines;
        std::function<std::string(const Spawn&)> field;
        std::string value;
        std::string backup; // what follows the header in the backup
    };
    // A keyword counts only with its exact case, its colon, and a space or tab before the value;
    // otherwise the field stays 0 and the backup gets no line. A known keyword is backed up with
    // the word found, even where the number was clamped: 99999999999 stays in the backup while the
    // record holds 2147483647. Full texts of 80 characters are followed by a neighbour to show
    // that neither runs into the other. The zero byte case passes its length of 13, since a plain
    // literal would end at the zero.
    const Case cases[] = {
        {"digits then letters", "\tStartX:\t\t12abc", startX, "12", "\tStartX:\t\t12abc\n"},
        {"letters only", "StartX: abc", startX, "0", "\tStartX:\t\tabc\n"},
        {"no value", "StartX:", startX, "0", "\tStartX:\t\t\n"},
        {"negative", "StartX: -3", startX, "-3", "\tStartX:\t\t-3\n"},
        {"plus sign", "StartX: +7", startX, "7", "\tStartX:\t\t+7\n"},
        {"above 32 bits clamps", "MaxNumMob: 99999999999", maxNumMob, "2147483647",
         "\tMaxNumMob:\t99999999999\n"},
        {"below 32 bits clamps", "MaxNumMob: -99999999999", maxNumMob, "-2147483648",
         "\tMaxNumMob:\t-99999999999\n"},
        {"indent and third word", "  \t DestWait:  7 8 nine", destWait, "7", "\tDestWait:\t7\n"},
        {"later value wins", "StartY: 1\nStartY: 2", startY, "2", "\tStartY:\t\t1\n\tStartY:\t\t2\n"},
        {"wrong case is unknown", "startx: 5", startX, "0", ""},
        {"no colon is unknown", "StartX 5", startX, "0", ""},
        {"value glued to colon", "StartX:5", startX, "0", ""},
        {"line starting with CR", "\rStartX: 5", startX, "0", ""},
        {"text keeps first word", "StartAction: hello world", startAction, "hello",
         "\tStartAction:\thello\n"},
        {"text cut to 80, backup whole", "FightAction1: " + a90, fight1, std::string(80, 'a'),
         "\tFightAction1:\t" + a90 + "\n"},
        {"80 characters kept whole", "FightAction1: " + a90.substr(0, 80) + "\nFightAction2: b", fight1,
         std::string(80, 'a'), "\tFightAction1:\t" + a90.substr(0, 80) + "\n\tFightAction2:\tb\n"},
        {"neighbour text untouched", "FightAction1: " + a90.substr(0, 80) + "\nFightAction2: b", fight2,
         "b", "\tFightAction1:\t" + a90.substr(0, 80) + "\n\tFightAction2:\tb\n"},
        {"name cut to 16, two tabs", "Leader: " + n20, leader, n20.substr(0, 16), "\tLeader:\t\t" + n20 + "\n"},
        {"empty text, one tab", "Follower:", follower, "", "\tFollower:\t\n"},
        {"zero byte ends the line", std::string("Leader: ab\0cd", 13), leader, "ab", "\tLeader:\t\tab\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A bare "#" is enough to open an entry; the backup still gives it the full numbered
        // header.
        loadText("#\n" + c.lines + "\n");
        ASSERT_NE(store.find(0), nullptr);
        EXPECT_EQ(c.field(*store.find(0)), c.value);
        // The backup is compared as a whole, so a line too many fails as surely as a missing one.
        // For the unknown keywords the header alone is expected.
        EXPECT_EQ(backup(), ulv::toCrLf(header(0) + c.backup));
    }
}

TEST_F(SpawnFileTest, BackupKeepsEntriesAndWriterCommentsOnly)
{
    // Read by the reader alone, which reads an indented header as the format
    // says and tells it; the store then refuses the list (see
    // SpawnListWholeTest).
    WorkDir::write("NPCGener.txt",
                   ulv::toCrLf("StartX: 1\n"          // before any header: ignored
                               "// comment:\n"        // copied after two empty lines
                               "// ******\n"          // banner: not copied
                               "/\n"                  // no second word
                               "//text\n"             // no second word
                               "/ *note\n"            // second word begins with '*'
                               "#\t[   7]\n"
                               "\tMinuteGenerate:\t5\n"
                               "  #\t[   9]\n"        // indented: not a header, an unknown keyword
                               "\tMaxNumMob:\t3\n"
                               "Unknown: 4\n"
                               "\n"
                               " \t \n"
                               "#\t[   3]\n"
                               "\tLeader:\t\tboss\n"
                               "// last words"));     // no line end at the end of the file
    // The callback below keys a new entry by the number already held, so the entries become 0 and
    // 1 although the file's headers say 7 and 3.
    SpawnEntries entries;
    SpawnReadNotes notes;
    ASSERT_TRUE(readSpawnList(
        "NPCGener.txt",
        [&entries](int) { return (entries[static_cast<int>(entries.size())] = std::make_unique<Spawn>()).get(); },
        std::time_t(1000), {}, &notes));
    // Counted from the first line of the file, the ignored ones included: six lines stand before
    // the header "[   7]", so the indented one is the ninth.
    EXPECT_EQ(notes.fault, "a linha 9 tem espaço ou tabulação antes do \"#\" e não é lida como cabeçalho de entrada");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->MinuteGenerate, 5);
    // The indented header opened no entry, so the line after it still belongs to entry 0.
    EXPECT_EQ(entries[0]->MaxNumMob, 3);
    EXPECT_EQ(entries[0]->StartX, 0);
    EXPECT_EQ(ulv::getFixed(entries[1]->Leader), "boss");
    // The headers are renumbered 0 and 1, and the unknown keywords, the blank lines and the slash
    // lines without a usable second word leave nothing behind. A copied comment gets two empty
    // lines before it. The last one ends without a line end because the file did.
    EXPECT_EQ(backup(), "\r\n\r\n// comment:\r\n" +
                            ulv::toCrLf(header(0) + "\tMinuteGenerate:\t5\n\tMaxNumMob:\t3\n" +
                                        header(1) + "\tLeader:\t\tboss\n") +
                            "\r\n\r\n// last words");
}

TEST_F(SpawnFileTest, LongLinesAreReadIn254CharacterPieces)
{
    // The fill between "StartX:" (7 characters) and three digits: 244 spaces bring the piece to
    // exactly 254.
    const std::string pad254 = std::string(254 - 7 - 3, ' ');
    struct Case {
        const char* why;
        std::string line;
        std::int32_t startX;
        std::string backup;
    };
    // In the second case the "4" is character 255 and starts a piece of its own, where it is no
    // keyword, so StartX stays 123. The other two lines are 254 + 46 = 300 long, so "StartX:"
    // falls at the start of the second piece and is read as a keyword. A comment piece is copied
    // without a line end, which is why the keyword's backup line follows straight after its last
    // 'x'.
    const Case cases[] = {
        {"254 characters are one piece", "StartX:" + pad254 + "123", 123, "\tStartX:\t\t123\n"},
        {"the 255th starts the next piece", "StartX:" + pad254 + "1234", 123, "\tStartX:\t\t123\n"},
        {"300: a comment piece, then a keyword line",
         "// long " + std::string(246, 'x') + "StartX: 77" + std::string(36, ' '), 77,
         "\n\n// long " + std::string(246, 'x') + "\tStartX:\t\t77\n"},
        {"300: a text piece, then a keyword line",
         "FightAction1: " + std::string(240, 'a') + "StartX: 9" + std::string(37, ' '), 9,
         "\tFightAction1:\t" + std::string(240, 'a') + "\n\tStartX:\t\t9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        loadText("#\n" + c.line + "\n");
        EXPECT_EQ(store.find(0)->StartX, c.startX);
        EXPECT_EQ(backup(), ulv::toCrLf(header(0) + c.backup));
    }
    // The store still holds the last case: the 240 letters that went whole into the backup were
    // cut to 80 in the record.
    EXPECT_EQ(ulv::getFixed(store.find(0)->FightAction1), std::string(80, 'a'));
}

TEST_F(SpawnFileTest, MissingListLeavesErrorInBackup)
{
    EXPECT_FALSE(store.load("nothere.txt"));
    EXPECT_TRUE(store.entries().empty());
    // The path is kept although the load failed, and the backup file receives the error text in
    // place of a list.
    EXPECT_EQ(store.path(), "nothere.txt");
    EXPECT_EQ(backup(), "Err, open nothere.txt.");
}

TEST_F(SpawnFileTest, ReadingGoesOnWithoutBackup)
{
    // Written directly and not through loadText, whose remove would also delete the empty folder
    // that takes the backup's name.
    WorkDir::write("NPCGener.txt", "#\r\n\tStartX:\t\t5\r\n");
    std::filesystem::create_directory("spawn[1000].BKP.txt"); // cannot be created as a file
    EXPECT_TRUE(store.load("NPCGener.txt"));
    EXPECT_EQ(store.find(0)->StartX, 5);

    std::filesystem::remove("spawn[1000].BKP.txt");
    // With false as the second argument the load makes no backup, which the check on the name, now
    // free again, confirms.
    EXPECT_TRUE(store.load("NPCGener.txt", false));
    EXPECT_EQ(store.find(0)->StartX, 5);
    EXPECT_FALSE(std::filesystem::exists("spawn[1000].BKP.txt"));
}

TEST_F(SpawnFileTest, WritesTheLineTableExactly)
{
    // Filled so that the lines show the writer's order and its choices: only some of the action
    // texts are set, and the points are a mix of valid, invalid and needing defaults.
    Spawn full = passing();
    full.MinuteGenerate = 5;
    full.MaxNumMob = 3;
    full.MinGroup = 1;
    full.MaxGroup = 2;
    ulv::setFixed(full.FightAction2, "grr");
    ulv::setFixed(full.FleeAction4, "run");
    ulv::setFixed(full.DieAction1, "argh");
    ulv::setFixed(full.Leader, "troll");
    ulv::setFixed(full.Follower, "troll_");
    full.RouteType = 1;
    full.Formation = 2;
    ulv::setFixed(full.StartAction, "go");
    full.StartRange = 3;
    full.StartWait = 4;
    // A range of 0 and a wait of -1 are both replaced on writing, by 8 and 10. The values from 1
    // up that are used below are written as they are.
    full.Segment1X = 110, full.Segment1Y = 210, full.Segment1Range = 0, full.Segment1Wait = -1;
    ulv::setFixed(full.Segment1Action, "s1");
    // One coordinate outside 1 to 4095 drops the whole point, its action text included, even
    // though Segment2Y is good.
    full.Segment2X = 0, full.Segment2Y = 5, full.Segment2Range = 0;           // not valid
    ulv::setFixed(full.Segment2Action, "lost");
    full.Segment3X = 4095, full.Segment3Y = 1, full.Segment3Range = 5, full.Segment3Wait = 6;
    full.DestX = 120, full.DestY = 220, full.DestRange = 7, full.DestWait = 8;
    ulv::setFixed(full.DestAction, "end");

    // Differs from the full entry in one field, enough to keep it out of the file.
    Spawn skipped = full;
    skipped.MinuteGenerate = 0;

    Spawn bare = passing();
    bare.MinuteGenerate = -5;
    bare.StartX = 4095, bare.StartY = 1;
    // An invalid destination is not left out as a segment would be: the start point is written in
    // its place, here 4095 and 1, with range 8 and wait 10, and the action text is lost.
    bare.DestX = 4096, bare.DestY = 5, bare.DestRange = 9, bare.DestWait = 9; // not valid
    ulv::setFixed(bare.DestAction, "x");

    for (const Spawn& s : {full, skipped, bare})
        *store.newSpawn() = s;
    store.setPath("NPCGener.txt");
    // The count is of the entries written, not of the three held.
    EXPECT_EQ(store.save().count, 2);

    // Entries are numbered as they are written, so the third record gets header 1 because the
    // second was skipped. Empty action texts have no line, while Leader and Follower are written
    // even when empty. The die texts come before the flee texts.
    EXPECT_EQ(WorkDir::read("NPCGener.txt"),
              ulv::toCrLf("\n\n// comment:\n" + header(0) +
                          "\tMinuteGenerate:\t5\n\tMaxNumMob:\t3\n\tMinGroup:\t1\n\tMaxGroup:\t2\n"
                          "\tFightAction2:\tgrr\n\tDieAction1:\targh\n\tFleeAction4:\trun\n"
                          "\tLeader:\t\ttroll\n\tFollower:\ttroll_\n\tRouteType:\t1\n\tFormation:\t2\n"
                          "\tStartAction:\tgo\n\tStartX:\t\t100\n\tStartY:\t\t200\n\tStartRange:\t3\n\tStartWait:\t4\n"
                          "\tSegment1Action:\ts1\n\tSegment1X:\t110\n\tSegment1Y:\t210\n"
                          "\tSegment1Range:\t8\n\tSegment1Wait:\t10\n"
                          "\tSegment3X:\t4095\n\tSegment3Y:\t1\n\tSegment3Range:\t5\n\tSegment3Wait:\t6\n"
                          "\tDestAction:\tend\n\tDestX:\t\t120\n\tDestY:\t\t220\n\tDestRange:\t7\n\tDestWait:\t8\n"
                          "\n\n// comment:\n" + header(1) +
                          "\tMinuteGenerate:\t-5\n\tMaxNumMob:\t1\n\tMinGroup:\t0\n\tMaxGroup:\t0\n"
                          "\tLeader:\t\t\n\tFollower:\t\n\tRouteType:\t0\n\tFormation:\t0\n"
                          "\tStartX:\t\t4095\n\tStartY:\t\t1\n\tStartRange:\t8\n\tStartWait:\t10\n"
                          "\tDestX:\t\t4095\n\tDestY:\t\t1\n\tDestRange:\t8\n\tDestWait:\t10\n"));

    // Defaults are stored into the written points only.
    const Spawn& f = *store.find(0);
    EXPECT_EQ(f.Segment1Range, 8);
    EXPECT_EQ(f.Segment1Wait, 10);
    EXPECT_EQ(f.Segment2Range, 0);
    const Spawn& b = *store.find(2);
    EXPECT_EQ(b.StartRange, 8);
    EXPECT_EQ(b.StartWait, 10);
    // The start point that took the place of the invalid destination went only into the file; the
    // record keeps its own 4096 and 9.
    EXPECT_EQ(b.DestX, 4096);
    EXPECT_EQ(b.DestRange, 9);
    // A skipped entry stays in the store just as it was, with no defaults put in.
    EXPECT_EQ(bytesOf(*store.find(1)), bytesOf(skipped));
}

TEST(SpawnSaveTest, LimitsOfEachCondition)
{
    struct Case {
        const char* why;
        std::function<void(Spawn&)> change;
        // A bit for each failed condition, so one entry can report several at once.
        unsigned faults;
    };
    // Pairs of values on both sides of a limit: coordinates pass from 1 to 4095, groups from 0,
    // MaxNumMob from 1. MinuteGenerate fails only at 0, as -5 passes. The last case starts from an
    // empty record, where four conditions fail already, and adds the two negative groups.
    const Case cases[] = {
        {"baseline", [](Spawn&) {}, 0},
        {"MinuteGenerate -5", [](Spawn& s) { s.MinuteGenerate = -5; }, 0},
        {"MinuteGenerate 0", [](Spawn& s) { s.MinuteGenerate = 0; }, kMinuteGenerateZero},
        {"MaxNumMob 0", [](Spawn& s) { s.MaxNumMob = 0; }, kMaxNumMobNotPositive},
        {"MaxNumMob -1", [](Spawn& s) { s.MaxNumMob = -1; }, kMaxNumMobNotPositive},
        {"groups 0", [](Spawn& s) { s.MinGroup = 0, s.MaxGroup = 0; }, 0},
        {"MinGroup -1", [](Spawn& s) { s.MinGroup = -1; }, kMinGroupNegative},
        {"MaxGroup -1", [](Spawn& s) { s.MaxGroup = -1; }, kMaxGroupNegative},
        {"StartX 4095", [](Spawn& s) { s.StartX = 4095; }, 0},
        {"StartX 4096", [](Spawn& s) { s.StartX = 4096; }, kStartXOffMap},
        {"StartX 1", [](Spawn& s) { s.StartX = 1; }, 0},
        {"StartY 0", [](Spawn& s) { s.StartY = 0; }, kStartYOffMap},
        {"all at once", [](Spawn& s) { s = Spawn(); s.MinGroup = -1, s.MaxGroup = -1; },
         kMinuteGenerateZero | kMaxNumMobNotPositive | kMinGroupNegative | kMaxGroupNegative |
             kStartXOffMap | kStartYOffMap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SpawnEntries entries;
        entries[0] = std::make_unique<Spawn>(passing());
        c.change(*entries[0]);
        EXPECT_EQ(saveTestFaults(*entries[0]), c.faults);
        EXPECT_EQ(passesSaveTest(*entries[0]), c.faults == 0);
        // Starts at -1, so a count that was not set could not pass for 0.
        int written = -1;
        // Called for its count alone: the writer has to agree with the save test on whether this
        // entry goes into the list.
        spawnListBytes(entries, written);
        EXPECT_EQ(written, c.faults == 0 ? 1 : 0);
    }
}

TEST(SpawnSaveTest, RoutePointValidity)
{
    struct Case { std::int32_t x, y; bool valid; };
    // Both corners of the map are valid, and then one coordinate at a time goes past its limit, so
    // a check that looked at only one of them would fail.
    const Case cases[] = {
        {1, 1, true}, {4095, 4095, true}, {0, 5, false}, {5, 0, false},
        {4096, 5, false}, {5, 4096, false}, {-1, 5, false},
    };
    for (const auto& c : cases) {
        Spawn s;
        s.Segment2X = c.x, s.Segment2Y = c.y;
        EXPECT_EQ(isValidPoint(s, RoutePoint::Segment2), c.valid) << c.x << "," << c.y;
    }
}

TEST_F(SpawnFileTest, NothingToWriteEmptiesTheFile)
{
    WorkDir::write("NPCGener.txt", "old");
    // The new entry is all zero and fails the save test, so the list has one record and nothing to
    // write.
    store.newSpawn();
    store.setPath("NPCGener.txt");
    // A count of 0 goes here with a file that was replaced by an empty one. In the failed write
    // further down it goes with a file that was kept, so the count alone does not tell the two
    // apart.
    EXPECT_EQ(store.save().count, 0);
    EXPECT_EQ(WorkDir::read("NPCGener.txt"), "");
}

TEST(SpawnWrite, LineFeedInATextBecomesCrLfLikeEveryLineEnd)
{
    SpawnEntries entries;
    entries[0] = std::make_unique<Spawn>(passing());
    // The line feed sits inside the value, so the text is split over two lines in the file.
    ulv::setFixed(entries[0]->Leader, "a\nb");
    int written = 0;
    std::string bytes = spawnListBytes(entries, written);
    EXPECT_NE(bytes.find("\tLeader:\t\ta\r\nb\r\n"), std::string::npos);
    // Once the CR LF pairs are turned back no CR may remain, which rules out a doubled or a lone
    // one.
    EXPECT_EQ(ulv::fromCrLf(bytes).find('\r'), std::string::npos);
}

TEST_F(SpawnFileTest, FailedWriteKeepsOldFileAndRecords)
{
    WorkDir::write("NPCGener.txt", "old list");
    *store.newSpawn() = passing();
    store.setPath("NPCGener.txt");
    // Far less than one entry needs, so the write fails partway. The limit is set by a free
    // function and not on the store, so it has to be lifted with -1 or it would reach later saves.
    ulv::setWriteLimitForTesting(10);
    int written = store.save().count;
    ulv::setWriteLimitForTesting(-1);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(WorkDir::read("NPCGener.txt"), "old list");
    EXPECT_EQ(store.find(0)->StartRange, 0); // no defaults stored for an unsaved list

    std::filesystem::create_directory("folder");
    // A path that cannot be replaced by a file: the save has to fail and leave the folder in
    // place.
    store.setPath("folder");
    EXPECT_EQ(store.save().count, 0);
    EXPECT_TRUE(std::filesystem::is_directory("folder"));
}

TEST_F(SpawnFileTest, RoundTripKeepsEntriesButForTheKnownChanges)
{
    Spawn rich = passing();
    rich.MinGroup = 2, rich.MaxGroup = 4, rich.RouteType = 3, rich.Formation = 1;
    ulv::setFixed(rich.FightAction1, std::string(80, 'f'));
    ulv::setFixed(rich.FightAction2, "hit");
    ulv::setFixed(rich.FleeAction3, "flee");
    ulv::setFixed(rich.DieAction4, "dies");
    // Exactly 16 characters, the most a leader holds; like the 80 of FightAction1 above it must
    // come back whole, without a terminator's place being taken from it.
    ulv::setFixed(rich.Leader, "ABCDEFGHIJKLMNOP");
    ulv::setFixed(rich.Follower, "follower");
    // Written in full, but the reader keeps only the first word, so "two" is what comes back.
    ulv::setFixed(rich.StartAction, "two words");
    rich.StartRange = 4, rich.StartWait = 5;
    for (RoutePoint p : kPointsAfterStart) {
        const int i = static_cast<int>(pointIndex(p));
        // Coordinates, range and text follow from the point's index, so a value read into the
        // wrong point would not match. The wait of 0 is there to come back as the default 10.
        rich.x(p) = 10 * i, rich.y(p) = 20 * i, rich.range(p) = i, rich.wait(p) = 0;
        ulv::setFixed(rich.action(p), "act" + std::to_string(i));
    }

    Spawn failing = rich;
    failing.MaxNumMob = 0;

    // Collects the values a save does not keep: a negative range, a segment beyond the map and a
    // destination of 0, 0.
    Spawn odd = passing();
    odd.StartRange = -2;
    odd.Segment2X = 5000, odd.Segment2Y = 5, odd.Segment2Range = 3, odd.Segment2Wait = 3;
    ulv::setFixed(odd.Segment2Action, "gone");
    odd.DestX = 0, odd.DestY = 0, odd.DestRange = 1, odd.DestWait = 1;

    for (const Spawn& s : {rich, failing, odd})
        *store.newSpawn() = s;
    store.setPath("NPCGener.txt");
    ASSERT_EQ(store.save().count, 2);

    // Copied from the local record and not from the store, whose entries were given defaults by
    // the save.
    Spawn richBack = rich;
    ulv::setFixed(richBack.StartAction, "two");
    for (RoutePoint p : kPointsAfterStart)
        richBack.wait(p) = 10;
    Spawn oddBack = odd;
    oddBack.StartRange = 8, oddBack.StartWait = 10;
    // The invalid segment left no lines, so after the load its fields are what a fresh record has:
    // zeros and an empty text.
    oddBack.Segment2X = 0, oddBack.Segment2Y = 0, oddBack.Segment2Range = 0, oddBack.Segment2Wait = 0;
    ulv::setFixed(oddBack.Segment2Action, "");
    // The destination comes back as the start point, 100 and 200, because that is what the save
    // wrote for it.
    oddBack.DestX = 100, oddBack.DestY = 200, oddBack.DestRange = 8, oddBack.DestWait = 10;

    ASSERT_TRUE(store.load("NPCGener.txt"));
    ASSERT_EQ(store.entries().size(), 2u);
    EXPECT_EQ(bytesOf(*store.find(0)), bytesOf(richBack));
    // The failing entry was not written, so the odd one moves from place 2 to place 1.
    EXPECT_EQ(bytesOf(*store.find(1)), bytesOf(oddBack));
}

// What the reading notes a save would not write back as the file has it,
// each with its line: the words the reader skips, values it cuts or clamps,
// and the comments and header texts the writer does not keep.
TEST_F(SpawnFileTest, LinesASaveWouldDropOrChangeAreNotedWithTheirLines)
{
    const std::string entry = "#\t[   0]\n\tMinuteGenerate:\t1\n\tMaxNumMob:\t1\n\tStartX:\t\t100\n\tStartY:\t\t200\n";
    struct Case {
        const char* name;
        std::string text; // after one passing entry of five lines
        int line;
        std::string said;
    };
    const Case cases[] = {
        {"unknown keyword", "\tSpawnChance:\t50\n", 6, "linha 6: 'SpawnChance: 50' não é uma palavra da lista"},
        {"free text", "\tmonstros do norte\n", 6, "linha 6: 'monstros do norte' não começa com uma palavra da lista"},
        {"admin comment", "// os orcs do norte\n", 6,
         "linha 6: '// os orcs do norte' é um comentário que salvar não grava (só grava os seus, \"// comment:\")"},
        {"long leader", "\tLeader:\t\t" + std::string(40, 'L') + "\n", 6,
         "linha 6: 'Leader: " + std::string(40, 'L') +
             "' tem 40 caracteres, e Leader guarda 16: ficam os 16 primeiros"},
        {"long action", "\tStartAction:\t" + std::string(200, 'a') + "\n", 6,
         "linha 6: 'StartAction: " + std::string(44, 'a') +
             "...' tem 200 caracteres, e StartAction guarda 80: "
             "ficam os 80 primeiros"},
        {"clamped number", "\tMinGroup:\t99999999999999\n", 6,
         "linha 6: 'MinGroup: 99999999999999' passa do que MinGroup guarda: fica 2147483647"},
        {"clamped below", "\tStartWait:\t-2147483649\n", 6,
         "linha 6: 'StartWait: -2147483649' passa do que StartWait guarda: fica -2147483648"},
        {"text after a number", "\tMaxGroup:\t5x\n", 6, "linha 6: 'MaxGroup: 5x' não é um número inteiro: fica 5"},
        {"two words", "\tStartAction:\tqel ulv is top.\n", 6,
         "linha 6: 'StartAction: qel ulv is top.' tem mais de uma palavra depois da palavra da lista: fica só 'qel'"},
        {"given twice", "\tMaxNumMob:\t7\n", 3,
         "linha 3: 'MaxNumMob:' aparece de novo na linha 6: fica só o último valor"},
        {"named header", "# Orcs do norte\n", 6,
         "linha 6: '# Orcs do norte' tem texto depois do \"#\", que salvar não grava"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadText(entry + c.text);
        // One odd line gives one note, so a line is not reported under two headings.
        ASSERT_EQ(store.lineNotes().size(), 1u);
        EXPECT_EQ(store.lineNotes()[0].line, c.line);
        EXPECT_EQ(spawnLineNoteText(store.lineNotes()[0]), c.said);
    }

    // A line over 254 characters is read in two: its value cut, and its end
    // a line the save does not write.
    loadText(entry + "\tFightAction1:\t" + std::string(300, 'f') + "\n");
    ASSERT_EQ(store.lineNotes().size(), 2u);
    EXPECT_EQ(spawnLineNoteText(store.lineNotes()[0]), "linha 6: 'FightAction1: " + std::string(43, 'f') +
                                                           "...' tem 239 caracteres, e FightAction1 guarda 80: "
                                                           "ficam os 80 primeiros");
    EXPECT_EQ(spawnLineNoteText(store.lineNotes()[1]),
              "linha 6: '" + std::string(57, 'f') +
                  "...' é o fim de uma linha de mais de 254 caracteres, que salvar não grava");

    // Before the first header, anything but blank lines and the writer's
    // comments is lost; the notes come in file order.
    loadText("// comment:\n// ****\nMaxNumMob: 3\nolá\n\n" + entry);
    // Five lines stand before the entry and only the third and fourth are noted: the writer's own
    // comment, the banner and the blank line pass in silence.
    ASSERT_EQ(store.lineNotes().size(), 2u);
    EXPECT_EQ(spawnLineNoteText(store.lineNotes()[0]),
              "linha 3: 'MaxNumMob: 3' está antes da primeira entrada (a primeira linha com \"#\")");
    EXPECT_EQ(spawnLineNoteText(store.lineNotes()[1]), "linha 4: 'olá' não começa com uma palavra da lista");

    // Control characters of a line are written out where it is shown.
    loadText(entry + "\tLeader:\t\t\x1b]0;T\a\n");
    // The control characters are part of a single word that fits the field, so they alone are no
    // reason for a note.
    ASSERT_EQ(store.lineNotes().size(), 0u);
    loadText(entry + "\tX\x1b]0;T\a:\t1\n");
    ASSERT_EQ(store.lineNotes().size(), 1u);
    // The same bytes in an unknown keyword are shown as \x1b and \x07, so printing the note does
    // not send them on as they are. This form also leaves out the line number that
    // spawnLineNoteText puts first.
    EXPECT_EQ(shownSpawnLineNote(store.lineNotes()[0]), "'X\\x1b]0;T\\x07: 1' não é uma palavra da lista");
}

// A list as the writer writes it holds nothing a save would drop, whatever
// its values: the numbers of the headers, the banners, the empty texts.
TEST_F(SpawnFileTest, AListTheWriterWroteHasNoNotes)
{
    Spawn s = passing();
    // Values at the edge of what is kept. INT32_MAX has to be read back without being taken for
    // clamped, and the negative range and wait are written as the defaults 8 and 10.
    s.MinuteGenerate = INT32_MAX, s.MaxNumMob = 999, s.MinGroup = 0, s.StartRange = -5;
    s.Segment1X = 4095, s.Segment1Y = 1, s.Segment1Wait = INT32_MIN;
    ulv::setFixed(s.Leader, std::string(16, 'L'));
    ulv::setFixed(s.FightAction1, std::string(80, 'f'));
    // Twelve entries take the header numbers past 9, so the padded form with two digits is read as
    // well.
    for (int i = 0; i < 12; ++i)
        *store.newSpawn() = s;
    store.setPath("NPCGener.txt");
    ASSERT_EQ(store.save().count, 12);
    ASSERT_TRUE(store.load("NPCGener.txt"));
    // The streamed text is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(store.lineNotes().empty()) << spawnLineNoteText(store.lineNotes().front());
}

// The notes are what the last load saw: a save writes none of it back.
TEST_F(SpawnFileTest, ASaveLeavesNoNotes)
{
    loadText(
        "#\t[   0]\n\tMinuteGenerate:\t1\n\tMaxNumMob:\t1\n\tStartX:\t\t100\n\tStartY:\t\t200\n\tSpawnChance:\t50\n");
    ASSERT_EQ(store.lineNotes().size(), 1u);
    ASSERT_TRUE(store.save().ok) << store.lastError();
    // A save that went through clears the notes by itself, before any new load.
    EXPECT_TRUE(store.lineNotes().empty());
    // Reading the saved file shows that the unknown line is really gone from it. The backup made
    // by loadText still has its name, and the load succeeds all the same.
    ASSERT_TRUE(store.load("NPCGener.txt"));
    EXPECT_TRUE(store.lineNotes().empty());
}

// A list far larger than any server's is refused by its size at once,
// unread, and the save does not replace it.
TEST_F(SpawnFileTest, AHugeListIsRefusedByItsSizeUnread)
{
    ULV_LINUX_ONLY_GTEST("mingw's truncate makes no sparse file of 8 GiB");
    WorkDir::write("NPCGener.txt", "");
    // Extends the empty file to 8 GiB without writing data, so a file system with sparse files
    // gives up almost no space for it.
    if (::truncate("NPCGener.txt", std::int64_t(8) << 30) != 0)
        GTEST_SKIP() << "the file system takes no sparse file of 8 GiB";
    EXPECT_FALSE(store.load("NPCGener.txt"));
    EXPECT_EQ(store.unreadableReason(), "o arquivo tem 8,0 GiB, mais que o limite de 256 MiB");
    EXPECT_TRUE(store.entries().empty());
    // Unlike a missing list, which leaves its error in the backup, a list refused for its size
    // leaves no backup file at all.
    EXPECT_FALSE(std::filesystem::exists("spawn[1000].BKP.txt"));
    // After the refused load the store is empty, and saving that would wipe the list; the size
    // checked next shows the file was left as it was.
    EXPECT_FALSE(store.save().ok);
    EXPECT_EQ(std::filesystem::file_size("NPCGener.txt"), std::uintmax_t(8) << 30);
}
