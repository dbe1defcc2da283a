#pragma once
// The fields of the creature record, each named once. Offset, width,
// signedness and element count come from the member's declaration, so a field
// cannot disagree with Mob.h; the pages and the dialog bind these constants,
// and `ulv creature` walks the whole record through its layout (kMobLayout),
// which must cover every byte of the record.

#include "creatures/Mob.h"

#include <cstddef>
#include <cstdint>
#include <span>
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

// One member of a record's layout, as code that walks the whole record sees it.
enum class LayoutKind {
    Integer, // `count` little-endian integers of `width` bytes
    Text,    // a zero-padded text of `count` bytes
    Unused,  // `count` bytes the editor keeps as the file had them
    Record,  // `count` nested records of `width` bytes each, laid out by `fields`
};

struct LayoutField {
    const char* name; // the member's name as declared
    std::size_t offset;
    LayoutKind kind;
    int width = 1; // bytes of one element
    bool isSigned = false;
    int count = 1; // elements; an Integer or Record member of more than one is a list
    std::span<const LayoutField> fields = {};

    constexpr std::size_t size() const { return std::size_t(width) * std::size_t(count); }
};

// Whether `fields` lie one after the other from byte 0 to byte `size`: a
// layout that leaves out or repeats a member fails this.
consteval bool coversRecord(std::span<const LayoutField> fields, std::size_t size)
{
    std::size_t end = 0;
    for (const LayoutField& field : fields) {
        if (field.offset != end)
            return false;
        end += field.size();
    }
    return end == size;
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

    // The field as a member of its record's layout.
    constexpr operator LayoutField() const { return {name, offset, LayoutKind::Integer, width, isSigned, count}; }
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

// A text or unused bytes: a byte array (or one byte) of Record.
template <LayoutKind kind, typename Record, typename Member>
consteval LayoutField bytesField(std::size_t offset, const char* name)
{
    using Element = std::remove_all_extents_t<Member>;
    static_assert(kind == LayoutKind::Text || kind == LayoutKind::Unused);
    static_assert(kind != LayoutKind::Text || std::is_same_v<Element, char>, "texts are char arrays");
    static_assert(kind != LayoutKind::Unused || std::is_same_v<Element, unsigned char>, "unused bytes are uint8_t");
    if (offset + sizeof(Member) > sizeof(Record))
        throw "field lies outside its record";
    return {name, offset, kind, 1, false, int(sizeof(Member))};
}

// A nested record (or array of them) of Record, laid out by `fields`.
template <typename Record, typename Member>
consteval LayoutField recordField(std::size_t offset, const char* name, std::span<const LayoutField> fields)
{
    using Element = std::remove_all_extents_t<Member>;
    static_assert(std::is_class_v<Element>, "nested records only");
    if (offset + sizeof(Member) > sizeof(Record))
        throw "field lies outside its record";
    if (!coversRecord(fields, sizeof(Element)))
        throw "the layout does not cover the nested record";
    return {name, offset, LayoutKind::Record, int(sizeof(Element)), false, int(sizeof(Member) / sizeof(Element)),
            fields};
}

#define ULV_MEMBER_TYPE(Record, member) std::remove_cvref_t<decltype(std::declval<Record&>().member)>

// Member type, offset and name taken from the declaration of Record::member.
#define ULV_INT_FIELD(Record, member)                                                                                  \
    ::ulv::intField<Record, ULV_MEMBER_TYPE(Record, member)>(offsetof(Record, member), #member)
#define ULV_TEXT_FIELD(Record, member)                                                                                 \
    ::ulv::bytesField<::ulv::LayoutKind::Text, Record, ULV_MEMBER_TYPE(Record, member)>(offsetof(Record, member),      \
                                                                                        #member)
#define ULV_UNUSED_FIELD(Record, member)                                                                               \
    ::ulv::bytesField<::ulv::LayoutKind::Unused, Record, ULV_MEMBER_TYPE(Record, member)>(offsetof(Record, member),    \
                                                                                          #member)
#define ULV_RECORD_FIELD(Record, member, layout)                                                                       \
    ::ulv::recordField<Record, ULV_MEMBER_TYPE(Record, member)>(offsetof(Record, member), #member, layout)

namespace SlotField {
inline constexpr auto item = ULV_INT_FIELD(ItemSlot, item);
inline constexpr auto add1 = ULV_INT_FIELD(ItemSlot, add1);
inline constexpr auto val1 = ULV_INT_FIELD(ItemSlot, val1);
inline constexpr auto add2 = ULV_INT_FIELD(ItemSlot, add2);
inline constexpr auto val2 = ULV_INT_FIELD(ItemSlot, val2);
inline constexpr auto add3 = ULV_INT_FIELD(ItemSlot, add3);
inline constexpr auto val3 = ULV_INT_FIELD(ItemSlot, val3);
} // namespace SlotField

inline constexpr LayoutField kItemSlotLayout[] = {
    SlotField::item, SlotField::add1, SlotField::val1, SlotField::add2,
    SlotField::val2, SlotField::add3, SlotField::val3,
};
static_assert(coversRecord(kItemSlotLayout, sizeof(ItemSlot)));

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

inline constexpr LayoutField kMobStatusLayout[] = {
    StatusField::level,    StatusField::defense,  StatusField::damage,       StatusField::attackSpeed,
    StatusField::runSpeed, StatusField::maxHp,    StatusField::maxMp,        StatusField::hp,
    StatusField::mp,       StatusField::strength, StatusField::intelligence, StatusField::dexterity,
    StatusField::constitution, StatusField::special,
};
static_assert(coversRecord(kMobStatusLayout, sizeof(MobStatus)));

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
constexpr IntField<Mob> status(Field field)
{
    return within<Mob>(offsetof(Mob, status), field);
}
} // namespace MobField

// The whole record, in file order.
inline constexpr LayoutField kMobLayout[] = {
    ULV_TEXT_FIELD(Mob, name),
    MobField::race,
    MobField::merchant,
    ULV_UNUSED_FIELD(Mob, unused18),
    MobField::classId,
    MobField::conditionFlag,
    MobField::quest,
    MobField::gold,
    MobField::exp,
    MobField::savePosX,
    MobField::savePosY,
    ULV_RECORD_FIELD(Mob, status, kMobStatusLayout),
    ULV_RECORD_FIELD(Mob, statusCopy, kMobStatusLayout),
    ULV_RECORD_FIELD(Mob, equip, kItemSlotLayout),
    ULV_RECORD_FIELD(Mob, inventory, kItemSlotLayout),
    MobField::learn,
    MobField::habilityBonus,
    MobField::masterBonus,
    MobField::skillBonus,
    ULV_UNUSED_FIELD(Mob, unused742),
    MobField::saveMana,
    MobField::skills,
    ULV_UNUSED_FIELD(Mob, unused748),
    MobField::regenHp,
    MobField::regenMp,
    MobField::resist,
};
static_assert(coversRecord(kMobLayout, sizeof(Mob)));

} // namespace ulv
