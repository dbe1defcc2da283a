/*
 * Checks how lines of the item list are split, read and written, mostly through tables whose `why`
 * text names the rule in a failure. Two layouts are in play. parseItemText reads the server's
 * layout, forgiving and with C-library number rules, while appendItemLine writes one that has a
 * meshId column and leaves out groups that are all zero. parseWrittenItemLine takes that second
 * layout back without loss, and readSavedItemList accepts a file only when its lines fit it. A
 * change to the writer's columns must therefore be matched in the strict parser, or saved lists
 * are no longer recognised.
 */
#include "items/ItemCsv.h"
#include "platform/Scan.h"

#include "WorkDir.h"

#include <gtest/gtest.h>
#include <vector>

using namespace ulv;

// Failures show the record in the written layout.
void PrintTo(const Item& item, std::ostream* os)
{
    std::string line;
    appendItemLine(line, item);
    *os << line;
}

namespace {

// appendItemLine adds to the string it is given, so starting from an empty one yields exactly one
// line, its CR LF included.
std::string lineOf(const Item& item)
{
    std::string line;
    appendItemLine(line, item);
    return line;
}

} // namespace

// With the delimiter left at its default, a space, tabs and line feeds stay inside the tokens.
// Runs of spaces and spaces at either end produce no empty token, so blank text gives none at all.
TEST(ItemFieldScan, TokensSplitAtTheDelimiterOnly)
{
    struct Case { std::string text; std::vector<std::string> tokens; };
    const Case cases[] = {
        {"  a  b ", {"a", "b"}},
        {"a\tb c\n", {"a\tb", "c\n"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        ulv::Tokens tokens(c.text);
        std::vector<std::string> got;
        for (std::string_view t; tokens.next(t);)
            got.emplace_back(t);
        EXPECT_EQ(got, c.tokens) << '"' << c.text << '"';
    }
}

// The return value is the number of integers stored, and scanning stops at the first mismatch. In
// "1. 2" the blank comes before a number and is skipped, giving 2; in "1 .2" it comes where a full
// stop is due, giving 1.
TEST(ItemFieldScan, DottedGroupsFollowScanfRules)
{
    struct Case { const char* text; int set; std::vector<std::int32_t> values; const char* why; };
    const Case cases[] = {
        {"3.1.2.4.5", 5, {3, 1, 2, 4, 5}, "all five"},
        {"3.1.2", 3, {3, 1, 2, 0, 0}, "the rest stays as it was"},
        {"1609", 1, {1609, 0, 0, 0, 0}, "no full stop"},
        {" \t-4.+2", 2, {-4, 2, 0, 0, 0}, "white space and signs before a number"},
        {"1. 2", 2, {1, 2, 0, 0, 0}, "a number skips white space after the full stop"},
        {"1 .2", 1, {1, 0, 0, 0, 0}, "a full stop does not skip white space"},
        {"1..2", 1, {1, 0, 0, 0, 0}, "a full stop without a number"},
        {"1.-.2", 1, {1, 0, 0, 0, 0}, "a sign without digits"},
        {"x.1", 0, {0, 0, 0, 0, 0}, "no number at the start"},
        {"", 0, {0, 0, 0, 0, 0}, "empty"},
        {"9999999999.1", 2, {2147483647, 1, 0, 0, 0}, "clamped to 32 bits like atol"},
    };
    for (const auto& c : cases) {
        // The values start at 0 because the scanner leaves alone those it does not reach; an
        // uninitialised buffer would make the short cases compare garbage.
        std::vector<std::int32_t> values(5, 0);
        EXPECT_EQ(ulv::scanDottedInts(c.text, values.data(), 5), c.set) << c.why;
        EXPECT_EQ(values, c.values) << c.why;
    }
}

// Columns are taken by position: number, name, two-number group, five-number group, type, gold,
// posMask, transform, effectType, then pairs of add name and value. A stray separator therefore
// moves all that follows. "1,Long Sword,1.2" gives the name Long, reads Sword as the two-number
// group (0.0), and 1.2 as the five-number group, so reqLevel is 1 and reqStr 2.
TEST(ItemLineReader, FieldRules)
{
    const ItemAdds ab = {{"EF_A", 5}, {"EF_B", -6}};
    // The line feed counts as a field when it stands alone after a trailing comma. After an add
    // name it is that add's value, read as 0; after a complete pair it is a name without a value
    // and is dropped.
    struct Case { std::string line; Item item; const char* why; };
    const Case cases[] = {
        {"1,Sword,2.3,10.20.30.40.50,4,1000,6,7,8,EF_B,-6,EF_A,5\n",
         {.number = 1, .name = "Sword", .dotFirst = 2, .dotSecond = 3, .reqLevel = 10, .reqStr = 20,
          .reqInt = 30, .reqDex = 40, .reqCons = 50, .gold = 1000, .type = 4, .posMask = 6,
          .transform = 7, .effectType = 8, .adds = ab},
         "every field; adds in name order"},
        {"1 Sword 2.3 10.20.30.40.50 4 1000 6 7 8 EF_B -6 EF_A 5\n",
         {.number = 1, .name = "Sword", .dotFirst = 2, .dotSecond = 3, .reqLevel = 10, .reqStr = 20,
          .reqInt = 30, .reqDex = 40, .reqCons = 50, .gold = 1000, .type = 4, .posMask = 6,
          .transform = 7, .effectType = 8, .adds = ab},
         "spaces in place of commas"},
        {",,1,, Sword,,\n", {.number = 1, .name = "Sword"}, "runs of separators make no empty field"},
        {"1,Sword\n", {.number = 1, .name = "Sword"}, "the line feed is not part of the name"},
        {"1,Sword,\n", {.number = 1, .name = "Sword"}, "a trailing comma changes nothing"},
        {"1,Long Sword,1.2\n", {.number = 1, .name = "Long", .reqLevel = 1, .reqStr = 2},
         "a space cuts the name and shifts the later fields"},
        {"1,Na\tme\n", {.number = 1, .name = "Na\tme"}, "tabs do not separate"},
        {"1,S,1609\n", {.number = 1, .name = "S", .dotFirst = 1609}, "a group without its full stop"},
        {"1,S,.5\n", {.number = 1, .name = "S", .dotFirst = 5}, "a leading full stop reads as a blank"},
        {"1,S,0,3.1.2\n", {.number = 1, .name = "S", .reqLevel = 3, .reqStr = 1, .reqInt = 2},
         "the group's numbers after a mismatch are 0"},
        {"1,S,0,.7.8\n", {.number = 1, .name = "S", .reqLevel = 7, .reqStr = 8},
         "the full stop rule holds for the five-number group too"},
        {"1,S,70000.1,0,70000,3000000000,32768,-1,65537\n",
         {.number = 1, .name = "S", .dotFirst = 4464, .dotSecond = 1, .gold = 2147483647,
          .type = 4464, .posMask = -32768, .transform = -1, .effectType = 1},
         "16-bit fields keep the low 16 bits; gold is clamped like atol"},
        {"1,S,0,0,x9,12abc,+3,-0,007\n",
         {.number = 1, .name = "S", .gold = 12, .posMask = 3, .effectType = 7},
         "numbers read like atol"},
        {"1,S,0,0,0,0,0,0,0,X,5,Y,6,X,7\n",
         {.number = 1, .name = "S", .adds = {{"X", 7}, {"Y", 6}}}, "a repeated name keeps the last value"},
        {"1,S,0,0,0,0,0,0,0,X,5,Y\n", {.number = 1, .name = "S", .adds = {{"X", 5}}},
         "a name without a value is dropped"},
        {"3,Sword,1.2,1.2.3.4.5,1,100,6,0,1,EF_B,7,EF_A,\n",
         {.number = 3, .name = "Sword", .dotFirst = 1, .dotSecond = 2, .reqLevel = 1, .reqStr = 2,
          .reqInt = 3, .reqDex = 4, .reqCons = 5, .gold = 100, .type = 1, .posMask = 6, .effectType = 1,
          .adds = {{"EF_A", 0}, {"EF_B", 7}}},
         "after a trailing comma the line feed is the last name's value, 0"},
        {"1,S,0,0,0,0,0,0,0,X,5,\n", {.number = 1, .name = "S", .adds = {{"X", 5}}},
         "a trailing comma after a value changes nothing"},
        {"1,S,0,0,0,0,0,0,0,X,0x10\n", {.number = 1, .name = "S", .adds = {{"X", 0}}},
         "add values read like atol"},
        {"  +42abc,S\n", {.number = 42, .name = "S"}, "the item number reads like atol"},
        {"\t7,S\n", {.number = 7, .name = "S"}, "a tab before it is white space to atol"},
        {std::string("1,S\0,2,3\n", 9), {.number = 1, .name = "S"}, "the line ends at a zero byte"},
        {"1,\n", {.number = 1}, "no name"},
    };
    // Each case is copied, so c.line is a string that may be changed while the table stays as
    // written.
    for (auto c : cases) {
        Item item;
        ASSERT_TRUE(parseItemText(c.line, item)) << c.why;
        EXPECT_EQ(item, c.item) << c.why;
    }
}

// A line is an item only if its number reads as 1 or more. A refused line must also leave the
// caller's record untouched, which the comparison with a default Item checks.
TEST(ItemLineReader, LinesThatAreNoItems)
{
    struct Case { std::string line; const char* why; };
    const Case cases[] = {
        {"0,Zero,1\n", "item number 0"},
        {"-3,Minus\n", "negative item number"},
        {"abc,Letters\n", "no digits"},
        {",,,\n", "separators only"},
        {"\n", "blank line"},
        {"", "empty read"},
    };
    for (auto c : cases) {
        Item item;
        EXPECT_FALSE(parseItemText(c.line, item)) << c.why;
        EXPECT_EQ(item, Item{}) << c.why;
    }
}

// Every column ends with a comma, the last one included. A group of zeros leaves out its whole
// column rather than writing a 0, so a line without adds has eight to ten columns. The writer does
// not judge the number: -5 is written although parseItemText would refuse it.
TEST(ItemLineWriter, ExactBytes)
{
    // For the posMask case, 0x8002 is 32770, and 32770 - 65536 = -32766 is what the signed 16-bit
    // field prints.
    struct Case { Item item; std::string line; const char* why; };
    const Case cases[] = {
        {{.number = 1, .name = "Sword", .meshId = 3, .dotFirst = 2, .dotSecond = 3, .reqLevel = 10,
          .reqStr = 20, .reqInt = 30, .reqDex = 40, .reqCons = 50, .gold = 1000, .type = 4,
          .posMask = 6, .transform = 7, .effectType = 8, .adds = {{"EF_B", -6}, {"EF_A", 5}}},
         "1,Sword,3,2.3,10.20.30.40.50,4,1000,6,7,8,EF_A,5,EF_B,-6,\r\n", "every piece in order"},
        {{.number = 7}, "7,NO_DEF,0,0,0,0,0,0,\r\n", "empty name; all-zero groups left out"},
        {{.number = 7, .name = "S", .reqLevel = 10}, "7,S,0,10.0.0.0.0,0,0,0,0,0,\r\n",
         "one non-zero number writes the whole group"},
        {{.number = 7, .name = "S", .dotSecond = -1}, "7,S,0,0.-1,0,0,0,0,0,\r\n",
         "the two-number group"},
        {{.number = 7, .name = "S", .posMask = static_cast<std::int16_t>(0x8002)},
         "7,S,0,0,0,-32766,0,0,\r\n", "bit 15 prints as a negative number"},
        {{.number = -5, .name = "S", .gold = -2147483647 - 1, .adds = {{"Y", 6}, {"X", 7}}},
         "-5,S,0,0,-2147483648,0,0,0,X,7,Y,6,\r\n", "adds in name order"},
        {{.number = 7, .name = "a\nb"}, "7,a\r\nb,0,0,0,0,0,0,\r\n", "text mode: a line feed goes out as CR LF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineOf(c.item), c.line) << c.why;
}

TEST(ItemLineWriter, WrittenLinesReadBackInTheReadLayout)
{
    // The writer's meshId column and left-out groups are not the read layout:
    // reading a written line back takes meshId as the two-number group and
    // shifts what follows, so the last column becomes an add name whose value
    // is the line feed after the final comma. The line reader keeps this as
    // it is; only the read layout is the server's, and the store tells a
    // saved list by its lines (see SavedListsAreToldByEveryLine).
    Item written{.number = 5, .name = "Axe", .meshId = 9, .dotFirst = 1, .dotSecond = 2,
                   .reqLevel = 10, .gold = 100, .type = 2};
    std::string line = lineOf(written);
    ASSERT_EQ(line, "5,Axe,9,1.2,10.0.0.0.0,2,100,0,0,0,\r\n");
    // The position two from the end is the CR, so this leaves the line feed, which the last add
    // below needs as its value.
    line.erase(line.size() - 2, 1); // as text mode hands it to the reader
    Item read;
    ASSERT_TRUE(parseItemText(line, read));
    // Column by column: 9 becomes dotFirst, 1.2 becomes reqLevel and reqStr, 10.0.0.0.0 reads as
    // type 10, 2 is the gold and 100 the posMask. Two zeros fill transform and effectType, and the
    // third is the name of an add.
    EXPECT_EQ(read, (Item{.number = 5, .name = "Axe", .dotFirst = 9, .reqLevel = 1, .reqStr = 2,
                            .gold = 2, .type = 10, .posMask = 100, .adds = {{"0", 0}}}));
}

TEST(ItemListLayout, ReadLayoutLossesNameWhatTheServersLineDoesNotGiveBack)
{
    using Lost = std::vector<std::string>;
    // `lost` names the fields that would come back with another value, not all those behind the
    // point of damage. With the name "A\0B" the reader loses everything after the A, but only name
    // and gold are listed, since the other fields were 0 already. `faults` counts what keeps the
    // record from being put on a line, such as the space in "Duas palavras".
    const struct {
        Item item;
        Lost lost;
        std::size_t faults;
        const char* why;
    } cases[] = {
        {{.number = 7,
          .name = "Espada",
          .dotFirst = 1609,
          .dotSecond = 2,
          .reqLevel = 10,
          .gold = 1500,
          .type = 3,
          .posMask = 6,
          .effectType = 4,
          .adds = {{"EF_A", 1}, {"EF_B", -2}}},
         {},
         0,
         "every field but the meshId has its column"},
        {{.number = 7, .name = "Espada", .meshId = 1609, .gold = 5}, {"meshId"}, 0, "the layout has no meshId column"},
        {{.number = 7, .meshId = -3}, {"meshId"}, 0, "the number alone, and the meshId lost"},
        {{.number = 7, .name = "Arco", .adds = {{"", 5}, {"EF_B", 2}}},
         {"adds"},
         0,
         "an add without a name: the reader pairs the next fields"},
        {{.number = 7, .name = std::string("A\0B", 3), .gold = 5},
         {"name", "gold"},
         0,
         "the reader ends the line at a zero byte"},
        {{.number = 7, .name = "Duas palavras", .meshId = 4},
         {"meshId"},
         1,
         "a fault stops the line: only the meshId is named beside it"},
        {{.number = 7, .name = "Duas palavras"}, {}, 1, "a fault, nothing else named"},
    };
    for (const auto& c : cases) {
        // A fresh vector for each record, so its size counts the faults of that record alone.
        std::vector<ReadLayoutFault> faults;
        EXPECT_EQ(readLayoutLosses(c.item, faults), c.lost) << c.why;
        EXPECT_EQ(faults.size(), c.faults) << c.why;
    }
}

// The time goes in brackets after the whole path, extension included, so the saved list lands
// beside its source and its name no longer ends in .csv. An empty path still gives a usable name.
TEST(ItemLineWriter, SavedFileName)
{
    EXPECT_EQ(savedFileName("./itemlist.csv", 1700000000), "./itemlist.csv[1700000000]");
    EXPECT_EQ(savedFileName("", 42), "[42]");
}

TEST(ItemListLayout, WrittenLinesParseBackToTheirRecord)
{
    // Between them the records write both groups, neither, only the pair and only the five, so the
    // parser has to work out from the line itself which columns were left out. The last record has
    // number 0 and a space in its name, both of which this layout keeps and parseItemText does
    // not.
    const Item items[] = {
        {.number = 1, .name = "Sword", .meshId = 3, .dotFirst = 2, .dotSecond = 3, .reqLevel = 10, .reqStr = 20,
         .reqInt = 30, .reqDex = 40, .reqCons = 50, .gold = 1000, .type = 4, .posMask = 6, .transform = 7,
         .effectType = 8, .adds = {{"EF_B", -6}, {"EF_A", 5}}},
        {.number = 7, .name = "S", .meshId = -2},
        {.number = 7, .name = "S", .dotSecond = -1},
        {.number = 7, .name = "S", .reqCons = 1},
        {.number = 0, .name = "Long Name", .gold = -2147483647 - 1, .posMask = -32766},
    };
    for (const Item& item : items) {
        std::string line = lineOf(item);
        // Relies on the writer ending each line with exactly these two characters.
        line.resize(line.size() - 2); // without its CR LF
        Item read;
        ASSERT_TRUE(parseWrittenItemLine(line, read)) << line;
        EXPECT_EQ(read, item) << line;
    }
}

TEST(ItemListLayout, SavedListsAreToldByEveryLine)
{
    // A list is one the editor saved when every line that is not blank is a
    // line its writer makes; then it reads by that layout. Anything else,
    // and a list with no line at all, reads by the server's layout.
    struct Case {
        std::string disk;
        int saved; // records read by the written layout, -1 for none
        const char* why;
    };
    // The Cap line fits both layouts. As a saved line it gives meshId 7, reqLevel 3, type 1, gold
    // 100 and posMask 2; the server's layout would take the 7 as dotFirst. A list made up of such
    // lines alone counts as saved, while a single line that does not fit turns the whole file
    // down.
    const Case cases[] = {
        {"", -1, "an empty file is too short to tell"},
        {"\r\n\r\n", -1, "blank lines only"},
        {"290205,Ladrao,12,1.2,397.0.0.0.0,3,290205,4,0,0,EF_HP,5,\r\n7,NO_DEF,0,0,0,0,0,0,\r\n", 2,
         "the editor's own lines"},
        {"1,A,0,0,0,0,0,0,\r\n\r\n2,B,0,0,0,0,0,0,", 2, "a blank line between, no line end at the end"},
        {"1,Long Sword,0,0,0,0,0,0,\n", 1, "only commas separate, and LF alone ends a line"},
        {"1,Espada_de_Ferro,1609.4,120.0.35.0.0,2,4500,4,0,3,EF_HP,20\r\n", -1,
         "the server's layout has no comma at the end"},
        {"1 Espada 1609 120.0.35.0.0 2 4500 4 0 3\r\n", -1, "spaces for commas"},
        {"1,A,0,0,0,0,0,0,\r\n2,B,1609,3.1.2.0.0,1,500,2,0,0\r\n", -1, "one line in the read layout"},
        {"1,A,70000,0,0,0,0,0,\r\n", -1, "a meshId beyond 16 bits"},
        {"+1,A,0,0,0,0,0,0,\r\n", -1, "a sign the writer never puts"},
        {"1,A,0,0,0,0,0,0,EF_HP,\r\n", -1, "an add without its value"},
        {"1,,0,0,0,0,0,0,\r\n", -1, "an empty name, which the writer puts as NO_DEF"},
        {"1,A,0,0,0,0,0,0,\r", -1, "a CR alone does not end a line"},
        {"5,Cap,7,3.0.0.0.0,1,100,2,0,0,\r\n", 1,
         "a line that the writer could have made is taken as one, as ulv items check takes it"},
    };
    WorkDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WorkDir::write("itemlist.csv", c.disk);
        // The map starts with a stale record so that the size check shows it being cleared: a
        // refused file must leave the map empty, and an accepted one must hold just its own
        // records.
        std::map<int, Item> items{{0, Item{.number = 99}}};
        EXPECT_EQ(readSavedItemList("itemlist.csv", items), c.saved >= 0);
        EXPECT_EQ(static_cast<int>(items.size()), std::max(c.saved, 0));
    }
    std::map<int, Item> items;
    EXPECT_FALSE(readSavedItemList("missing.csv", items));
    int badLine = -1;
    WorkDir::write("itemlist.csv", "1,A,0,0,0,0,0,0,\r\n\r\n1,A\r\n");
    EXPECT_FALSE(readWrittenLayout("itemlist.csv", items, badLine));
    EXPECT_EQ(badLine, 3) << "the first line out of the layout, blank lines counted";
}
