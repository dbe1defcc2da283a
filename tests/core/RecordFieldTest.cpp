// The one field description: the ranges a field's width and signedness give,
// and the spawn and item tables reaching the members they name.

#include "creatures/MobFields.h"
#include "items/ItemFields.h"
#include "spawns/Spawn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ulv;

TEST(RecordField, RangesComeFromWidthAndSignedness)
{
    struct Case {
        Field<Mob> field;
        NumberRange declared;
        NumberRange typed;
    } cases[] = {
        {StatusField::attackSpeed, {-128, 127}, {-128, 255}},
        {MobField::regenHp, {0, 255}, {-128, 255}},
        {MobField::quest, {-32768, 32767}, {-32768, 65535}},
        {MobField::learn, {-2147483648LL, 2147483647}, {-2147483648LL, 4294967295LL}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.field.range().min, c.declared.min) << c.field.name;
        EXPECT_EQ(c.field.range().max, c.declared.max) << c.field.name;
        EXPECT_EQ(c.field.typed().min, c.typed.min) << c.field.name;
        EXPECT_EQ(c.field.typed().max, c.typed.max) << c.field.name;
    }
}

// Texts and kept bytes are read and written whole, by value: a text is cut
// to its width and zero-filled after it.
TEST(RecordField, BytesFieldsReadAndWriteTheirWholeMember)
{
    Mob m;
    std::memset(m.name, 'z', sizeof m.name);
    MobField::name.setBytes(m, "orc");
    EXPECT_EQ(MobField::name.bytes(m), std::string("orc\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    MobField::name.setBytes(m, "abcdefghijklmnopqrst");
    EXPECT_EQ(MobField::name.bytes(m), "abcdefghijklmnop");
    MobField::unused742.setBytes(m, "\xAB");
    EXPECT_EQ(m.unused742, 0xAB);
    EXPECT_EQ(MobField::unused748.bytes(m), std::string(2, '\0'));
}

// Each keyword's field reaches the member the keyword sets, and is named by
// the keyword without its colon.
TEST(RecordField, EachSpawnKeywordHasTheFieldOfItsMember)
{
    for (const SpawnKeyword& keyword : kSpawnKeywords) {
        const Field<Spawn>& field = spawnField(keyword);
        EXPECT_EQ(std::string(field.name) + ":", keyword.word);
        Spawn written, expected;
        if (field.kind == FieldKind::Number) {
            field.set(written, -7);
            setSpawnField(expected, keyword.field, "-7");
            EXPECT_EQ(field.get(written), -7) << keyword.word;
        } else {
            field.setBytes(written, "Kobold");
            setSpawnField(expected, keyword.field, "Kobold");
        }
        EXPECT_EQ(std::memcmp(&written, &expected, sizeof written), 0) << keyword.word;
    }
}

TEST(RecordField, ItemFieldsReachTheirMembers)
{
    Item item;
    itemField<&Item::transform>().set(item, 70000);
    EXPECT_EQ(item.transform, 4464);
    itemField<&Item::name>().setBytes(item, "Espada");
    EXPECT_EQ(item.name, "Espada");
    EXPECT_EQ(itemField<&Item::gold>().min(), -2147483648LL);
    EXPECT_TRUE(itemField<&Item::name>().isText());
}
