#pragma once
// The integer fields of the creature record, each named once. Offset, width,
// signedness and element count come from the member's declaration, so a field
// cannot disagree with Mob.h; the pages, the dialog and `ulv creature` bind
// and name these constants instead of restating the layout.

#include "creatures/Mob.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace ulv {

// A little-endian integer of width bytes: sign-extended when signed,
// zero-extended otherwise.
inline long long readLittle(const unsigned char* at, int width, bool isSigned)
{
    unsigned long long value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    const unsigned long long sign = 1ull << (8 * width - 1);
    if (isSigned && (value & sign))
        return static_cast<long long>(value) - static_cast<long long>(sign << 1);
    return static_cast<long long>(value);
}

// Stores the low width bytes of value, no range check.
inline void writeLittle(unsigned char* at, int width, long long value)
{
    for (int i = 0; i < width; ++i)
        at[i] = static_cast<unsigned char>(static_cast<unsigned long long>(value) >> (8 * i));
}

// An integer (or array of integers) stored little-endian inside Record.
template <typename Record>
struct IntField {
    std::size_t offset = 0;
    int width = 0;
    bool isSigned = true;
    int count = 1;
    const char* name = ""; // the member's name as declared

    // Element i of an array field, as a field of its own.
    constexpr IntField at(int i) const { return {offset + std::size_t(i) * std::size_t(width), width, isSigned, 1, name}; }

    long long get(const Record& record) const
    {
        return readLittle(reinterpret_cast<const unsigned char*>(&record) + offset, width, isSigned);
    }
    void set(Record& record, long long value) const
    {
        writeLittle(reinterpret_cast<unsigned char*>(&record) + offset, width, value);
    }
};

// A field of Record that lies in its member Outer at outerOffset.
template <typename Record, typename Inner>
constexpr IntField<Record> within(std::size_t outerOffset, IntField<Inner> field)
{
    return {outerOffset + field.offset, field.width, field.isSigned, field.count, field.name};
}

template <typename Record, typename Member>
consteval IntField<Record> intField(std::size_t offset, const char* name)
{
    using Element = std::remove_all_extents_t<Member>;
    static_assert(std::is_integral_v<Element> && !std::is_same_v<Element, bool>, "integer fields only");
    static_assert(sizeof(Element) == 1 || sizeof(Element) == 2 || sizeof(Element) == 4);
    if (offset + sizeof(Member) > sizeof(Record))
        throw "field lies outside its record";
    return {offset, int(sizeof(Element)), std::is_signed_v<Element>, int(sizeof(Member) / sizeof(Element)),
            name};
}

} // namespace ulv

// Member type, offset and name taken from the declaration of Record::member.
#define ULV_INT_FIELD(Record, member)                                                                                  \
    ::ulv::intField<Record, std::remove_cvref_t<decltype(std::declval<Record&>().member)>>(offsetof(Record, member),   \
                                                                                           #member)

namespace SlotField {
inline constexpr auto item = ULV_INT_FIELD(ItemSlot, item);
inline constexpr auto add1 = ULV_INT_FIELD(ItemSlot, add1);
inline constexpr auto val1 = ULV_INT_FIELD(ItemSlot, val1);
inline constexpr auto add2 = ULV_INT_FIELD(ItemSlot, add2);
inline constexpr auto val2 = ULV_INT_FIELD(ItemSlot, val2);
inline constexpr auto add3 = ULV_INT_FIELD(ItemSlot, add3);
inline constexpr auto val3 = ULV_INT_FIELD(ItemSlot, val3);
} // namespace SlotField

namespace StatusField {
inline constexpr auto level = ULV_INT_FIELD(MobStatus, level);
inline constexpr auto defense = ULV_INT_FIELD(MobStatus, defense);
inline constexpr auto damage = ULV_INT_FIELD(MobStatus, damage);
inline constexpr auto attackSpeed = ULV_INT_FIELD(MobStatus, attackSpeed);
inline constexpr auto runSpeed = ULV_INT_FIELD(MobStatus, runSpeed);
inline constexpr auto maxHp = ULV_INT_FIELD(MobStatus, maxHp);
inline constexpr auto maxMp = ULV_INT_FIELD(MobStatus, maxMp);
inline constexpr auto hp = ULV_INT_FIELD(MobStatus, hp);
inline constexpr auto mp = ULV_INT_FIELD(MobStatus, mp);
inline constexpr auto strength = ULV_INT_FIELD(MobStatus, strength);
inline constexpr auto intelligence = ULV_INT_FIELD(MobStatus, intelligence);
inline constexpr auto dexterity = ULV_INT_FIELD(MobStatus, dexterity);
inline constexpr auto constitution = ULV_INT_FIELD(MobStatus, constitution);
inline constexpr auto special = ULV_INT_FIELD(MobStatus, special);
} // namespace StatusField

namespace MobField {
inline constexpr auto race = ULV_INT_FIELD(Mob, race);
inline constexpr auto merchant = ULV_INT_FIELD(Mob, merchant);
inline constexpr auto classId = ULV_INT_FIELD(Mob, classId);
inline constexpr auto conditionFlag = ULV_INT_FIELD(Mob, conditionFlag);
inline constexpr auto quest = ULV_INT_FIELD(Mob, quest);
inline constexpr auto gold = ULV_INT_FIELD(Mob, gold);
inline constexpr auto exp = ULV_INT_FIELD(Mob, exp);
inline constexpr auto savePosX = ULV_INT_FIELD(Mob, savePosX);
inline constexpr auto savePosY = ULV_INT_FIELD(Mob, savePosY);
inline constexpr auto learn = ULV_INT_FIELD(Mob, learn);
inline constexpr auto habilityBonus = ULV_INT_FIELD(Mob, habilityBonus);
inline constexpr auto masterBonus = ULV_INT_FIELD(Mob, masterBonus);
inline constexpr auto skillBonus = ULV_INT_FIELD(Mob, skillBonus);
inline constexpr auto saveMana = ULV_INT_FIELD(Mob, saveMana);
inline constexpr auto skills = ULV_INT_FIELD(Mob, skills);
inline constexpr auto regenHp = ULV_INT_FIELD(Mob, regenHp);
inline constexpr auto regenMp = ULV_INT_FIELD(Mob, regenMp);
inline constexpr auto resist = ULV_INT_FIELD(Mob, resist);

// The shown status: its fields, as fields of the whole record.
template <typename Field>
constexpr ulv::IntField<Mob> status(Field field)
{
    return ulv::within<Mob>(offsetof(Mob, status), field);
}
} // namespace MobField
