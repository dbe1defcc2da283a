// The table's filter: which creatures each expression keeps, and the word
// for each wrong term.

#include "creatures/CreatureFilter.h"
#include "creatures/MobColumns.h"
#include "platform/FixedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ulv;

namespace {

// Builds a record with the few values the filter and the order look at. The other members keep the
// zeros of a default Mob, which the cases on equip[0].item and skills[3] count on.
Mob creature(const char* name, int level, int race, int gold)
{
    Mob mob;
    setFixed(mob.name, name);
    mob.status.level = static_cast<std::int16_t>(level);
    // The copy is one level higher so that reading the wrong status block changes the answer: Lobo
    // has 50 in status and 51 in statusCopy.
    mob.statusCopy.level = static_cast<std::int16_t>(level + 1);
    mob.race = static_cast<std::int8_t>(race);
    mob.gold = gold;
    return mob;
}

// The list is built on the first call and shared after that. Its order matters, since kept returns
// names in this order and the expected lists are compared element by element.
const std::vector<Mob>& creatures()
{
    static const std::vector<Mob> all = {
        creature("Lobo", 50, 3, 900), creature("Lobo_Cinzento", 60, 3, 5000), creature("Kobold", 10, 1, -5),
        creature("Drag\xE3o", 99, 4, 1000), // Dragão in Windows-1252
    };
    return all;
}

std::vector<std::string> kept(const CreatureFilter& filter)
{
    std::vector<std::string> names;
    for (const Mob& mob : creatures())
        if (filter.matches(mob))
            names.push_back(getFixed(mob.name));
    return names;
}

} // namespace

TEST(CreatureFilter, KeepsTheCreaturesThatMeetEveryTerm)
{
    struct Case {
        const char* expression;
        std::vector<std::string> kept;
        const char* why;
    };
    // In the row of joined terms Lobo passes with level 50, race 3 and gold 900, while
    // Lobo_Cinzento meets the first three terms and falls at gold 5000. For gold~00 the digits
    // "900", "5000" and "1000" contain the text and "-5" does not. Expressions are UTF-8 and the
    // names are Windows-1252, so DRAGÃO matches only if both are brought to one encoding before
    // their case is folded.
    const Case cases[] = {
        {"", {"Lobo", "Lobo_Cinzento", "Kobold", "Drag\xE3o"}, "no term keeps all"},
        {"   ", {"Lobo", "Lobo_Cinzento", "Kobold", "Drag\xE3o"}, "blanks are no term"},
        {"level>=50", {"Lobo", "Lobo_Cinzento", "Drag\xE3o"}, "level is the shown status's"},
        {"statusCopy.level=51", {"Lobo"}, "the copy by its full name"},
        {"level>50", {"Lobo_Cinzento", "Drag\xE3o"}, "greater"},
        {"level<=50", {"Lobo", "Kobold"}, "at most"},
        {"level<50", {"Kobold"}, "less"},
        {"race=3", {"Lobo", "Lobo_Cinzento"}, "equal"},
        {"race!=3", {"Kobold", "Drag\xE3o"}, "not equal"},
        {"gold<0", {"Kobold"}, "numbers keep their sign"},
        {"gold<+1000", {"Lobo", "Kobold"}, "a plus sign"},
        {"level>=50 race=3 name~lobo gold<1000", {"Lobo"}, "terms joined by and"},
        {"name~LOBO", {"Lobo", "Lobo_Cinzento"}, "a part of the text in either case"},
        {"name~DRAGÃO", {"Drag\xE3o"}, "accented letters fold too"},
        {"name=Lobo", {"Lobo"}, "a whole name"},
        {"name=lobo", {}, "a whole name keeps its case"},
        {"gold~00", {"Lobo", "Lobo_Cinzento", "Drag\xE3o"}, "a part of a number's digits"},
        {"Status.Level=10", {"Kobold"}, "names in any case"},
        {"equip[0].item=0 skills[3]=0", {"Lobo", "Lobo_Cinzento", "Kobold", "Drag\xE3o"}, "list elements"},
    };
    for (const auto& c : cases) {
        CreatureFilter filter;
        ASSERT_TRUE(filter.parse(c.expression)) << c.expression << ": " << filter.error();
        EXPECT_EQ(kept(filter), c.kept) << c.expression << " (" << c.why << ")";
    }
}

TEST(CreatureFilter, NamesTheWrongTerm)
{
    struct Case {
        const char* expression;
        const char* error;
    };
    // The message quotes the failing term alone: "race=3 level>=x" yields "level>=x". In
    // "level=>5" the comparison read is "=", which leaves ">5" as a value that is no number. A
    // number too large to hold is reported the same way as text.
    const Case cases[] = {
        {"lvl>=50", "campo desconhecido: lvl"},
        {"race=3 level>=x", "valor não é número: level>=x"},
        {"level>=", "valor não é número: level>="},
        {"level=5.5", "valor não é número: level=5.5"},
        {"gold=99999999999999999999", "valor não é número: gold=99999999999999999999"},
        {"level=>5", "valor não é número: level=>5"},
        {"level", "falta a comparação (= != < <= > >= ~): level"},
        {"level!5", "falta a comparação (= != < <= > >= ~): level!5"},
        {">=5", "falta o campo: >=5"},
        {"unused18=0", "campo desconhecido: unused18"},
    };
    for (const auto& c : cases) {
        CreatureFilter filter;
        // A good filter goes in first. Without it, empty() below would be true even if a failed
        // parse left old terms in place.
        ASSERT_TRUE(filter.parse("race=3"));
        EXPECT_FALSE(filter.parse(c.expression)) << c.expression;
        EXPECT_EQ(filter.error(), c.error) << c.expression;
        EXPECT_TRUE(filter.empty()) << c.expression << ": a wrong filter keeps no term of the last one";
    }
}

TEST(MobColumns, NameEachValueOnceInFileOrder)
{
    const auto& columns = mobColumns();
    EXPECT_EQ(columns.front().name, "name");
    EXPECT_EQ(columns.back().name, "resist[3]");
    // mobColumnIndex gives a signed position because -1 means no such column; it is cast once the
    // name is known to exist. The column's own index is the element's place in its list, here 3.
    EXPECT_EQ(columns[std::size_t(mobColumnIndex("equip[3].item"))].index, 3);
    // The lookup wants the full column name. The short "level" is understood by CreatureFilter,
    // which takes it as the level in status.
    EXPECT_EQ(mobColumnIndex("level"), -1);
    Mob mob;
    // The last inventory slot with a negative value checks both the reach of the list and the
    // sign.
    mob.inventory[63].val3 = -7;
    EXPECT_EQ(columns[std::size_t(mobColumnIndex("inventory[63].val3"))].number(mob), -7);
}

// The sort's order: numbers as numbers, names by their characters, where the
// bytes 0x80..0x9F stand for characters beyond the Latin-1 ones ("€" is
// U+20AC, after "ã"), and a name before the longer names it begins.
TEST(MobColumns, OrderNumbersAsNumbersAndNamesByTheirCharacters)
{
    struct Case {
        const char* column;
        Mob a, b;
        bool less;
    };
    // Compared as text, 100 would come before 20 and 10 before 9; the rows for level and gold rule
    // that out. Equal names give false, as a sort needs from a strict order. "Zumbi" comes before
    // "lobo" because case is not folded here, unlike in the filter's ~ comparison.
    const Case cases[] = {
        {"gold", creature("A", 1, 0, 9), creature("B", 1, 0, 10), true},
        {"gold", creature("A", 1, 0, 10), creature("B", 1, 0, -5), false},
        {"level", creature("A", 100, 0, 0), creature("B", 20, 0, 0), false},
        {"name", creature("Lobo", 1, 0, 0), creature("Lobo_Cinzento", 1, 0, 0), true},
        {"name", creature("Lobo", 1, 0, 0), creature("Lobo", 1, 0, 0), false},
        {"name", creature("Zumbi", 1, 0, 0), creature("lobo", 1, 0, 0), true},
        {"name", creature("Drag\xE3o", 1, 0, 0), creature("Drag\x80o", 1, 0, 0), true},
        {"name", creature("Drag\x80o", 1, 0, 0), creature("Drag\xE3o", 1, 0, 0), false},
    };
    for (const Case& c : cases) {
        // Found through the filter's own lookup, so a short name such as "level" works here as it
        // does in an expression.
        const MobColumn* column = CreatureFilter::columnNamed(c.column);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->less(c.a, c.b), c.less)
            << c.column << ": " << getFixed(c.a.name) << " / " << getFixed(c.b.name);
    }
}
