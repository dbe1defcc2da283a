/*
 * Describes the creature record at compile time as constants that each tie a name to a place in
 * the record and a way to reach it. FieldsIn turns a member of a nested struct into a field of the
 * whole record, and the slot and status templates use it to describe the same struct wherever it
 * occurs. MobField gathers the results, with nested structs as groups, and kMobFields puts them in
 * file order for code that walks the record.
 */
#pragma once
// The fields of the creature record, each named once (see RecordField.h): the
// pages and the item-slot dialog bind these constants, and `ulv creature` and
// the creature table walk the whole record through kMobFields, which must
// cover every byte of it.

#include "creatures/Mob.h"
#include "platform/RecordField.h"

#include <cstddef>
#include <string_view>

namespace ulv {

// A member of Type, inside Record at `base` by the way `outer...`: its name,
// member pointer and offset from its declaration.
#define ULV_NUMBER(Type, member) In::template number<&Type::member>(#member, offsetof(Type, member))
// Both macros need an alias called In at the place of use. The field's name is the member's own
// spelling, so renaming a member also renames its column in the creature table.
#define ULV_BYTES(kind, Type, member) In::template bytes<kind, &Type::member>(#member, offsetof(Type, member))

// base is where the nested struct starts in Record, and outer is the member pointer that leads to
// it. For a member of Mob itself, base is 0 and outer is empty.
template <typename Record, std::size_t base, auto... outer>
struct FieldsIn {
    template <auto member>
    static consteval Field<Record> number(std::string_view name, std::size_t offset)
    {
        // The member pointers go from the record inwards, outer before member. The offset passed
        // in counts from the nested struct, so base is added to make it count from the start of
        // Record.
        return numberField<Record, outer..., member>(name, base + offset);
    }
    template <FieldKind kind, auto member>
    static consteval Field<Record> bytes(std::string_view name, std::size_t offset)
    {
        return bytesField<Record, kind, outer..., member>(name, base + offset);
    }
};

// The fields of one item slot, as fields of Record (an ItemSlot itself, or a
// creature's slot i of the list at `base`).
template <typename Record, std::size_t base, auto... outer>
struct ItemSlotFields {
    using In = FieldsIn<Record, base, outer...>;
    // The name is only "item" here; the prefix that tells equip[3].item from inventory[3].item is
    // added by the code that walks the groups. For a list of slots the offset is that of slot 0,
    // and the index given to get or set picks the slot.
    static constexpr Field<Record> item = ULV_NUMBER(ItemSlot, item);
    static constexpr Field<Record> add1 = ULV_NUMBER(ItemSlot, add1);
    static constexpr Field<Record> val1 = ULV_NUMBER(ItemSlot, val1);
    static constexpr Field<Record> add2 = ULV_NUMBER(ItemSlot, add2);
    static constexpr Field<Record> val2 = ULV_NUMBER(ItemSlot, val2);
    static constexpr Field<Record> add3 = ULV_NUMBER(ItemSlot, add3);
    static constexpr Field<Record> val3 = ULV_NUMBER(ItemSlot, val3);
    // Walks over a slot see only this array, so a constant declared above but not listed here gets
    // no column.
    static constexpr Field<Record> all[] = {item, add1, val1, add2, val2, add3, val3};
};

// The fields of a creature's status at `base`.
template <std::size_t base, auto member>
struct MobStatusFields {
    using In = FieldsIn<Mob, base, member>;
    // Each constant exists once for status and once for statusCopy, with the same name but a
    // different offset and member pointer.
    static constexpr Field<Mob> level = ULV_NUMBER(MobStatus, level);
    static constexpr Field<Mob> defense = ULV_NUMBER(MobStatus, defense);
    static constexpr Field<Mob> damage = ULV_NUMBER(MobStatus, damage);
    static constexpr Field<Mob> attackSpeed = ULV_NUMBER(MobStatus, attackSpeed);
    static constexpr Field<Mob> runSpeed = ULV_NUMBER(MobStatus, runSpeed);
    static constexpr Field<Mob> maxHp = ULV_NUMBER(MobStatus, maxHp);
    static constexpr Field<Mob> maxMp = ULV_NUMBER(MobStatus, maxMp);
    static constexpr Field<Mob> hp = ULV_NUMBER(MobStatus, hp);
    static constexpr Field<Mob> mp = ULV_NUMBER(MobStatus, mp);
    static constexpr Field<Mob> strength = ULV_NUMBER(MobStatus, strength);
    static constexpr Field<Mob> intelligence = ULV_NUMBER(MobStatus, intelligence);
    static constexpr Field<Mob> dexterity = ULV_NUMBER(MobStatus, dexterity);
    static constexpr Field<Mob> constitution = ULV_NUMBER(MobStatus, constitution);
    static constexpr Field<Mob> special = ULV_NUMBER(MobStatus, special);
    static constexpr Field<Mob> all[] = {level,    defense,      damage,    attackSpeed,  runSpeed,
                                         maxHp,    maxMp,        hp,        mp,           strength,
                                         intelligence, dexterity, constitution, special};
};

// An item slot on its own, as the item-slot dialog edits it.
using SlotField = ItemSlotFields<ItemSlot, 0>;
// The equip and inventory groups use the same template, so this one check of the member list
// serves them as well.
static_assert(coversRecord<ItemSlot>(SlotField::all));

// The shown and edited status.
using StatusField = MobStatusFields<offsetof(Mob, status), &Mob::status>;
using StatusCopyField = MobStatusFields<offsetof(Mob, statusCopy), &Mob::statusCopy>;
using EquipField = ItemSlotFields<Mob, offsetof(Mob, equip), &Mob::equip>;
using InventoryField = ItemSlotFields<Mob, offsetof(Mob, inventory), &Mob::inventory>;

// Members that lie directly in Mob need no outer pointer; the four nested ones are groups whose
// members come from the aliases above.
struct MobField {
    using In = FieldsIn<Mob, 0>;
    static constexpr Field<Mob> name = ULV_BYTES(FieldKind::Text, Mob, name);
    static constexpr Field<Mob> race = ULV_NUMBER(Mob, race);
    static constexpr Field<Mob> merchant = ULV_NUMBER(Mob, merchant);
    // Unused bytes are fields too, so that a walk over the record leaves no gap and can show them.
    static constexpr Field<Mob> unused18 = ULV_BYTES(FieldKind::Kept, Mob, unused18);
    static constexpr Field<Mob> classId = ULV_NUMBER(Mob, classId);
    static constexpr Field<Mob> conditionFlag = ULV_NUMBER(Mob, conditionFlag);
    static constexpr Field<Mob> quest = ULV_NUMBER(Mob, quest);
    static constexpr Field<Mob> gold = ULV_NUMBER(Mob, gold);
    static constexpr Field<Mob> exp = ULV_NUMBER(Mob, exp);
    static constexpr Field<Mob> savePosX = ULV_NUMBER(Mob, savePosX);
    static constexpr Field<Mob> savePosY = ULV_NUMBER(Mob, savePosY);
    // The arguments are the name, the start, the size of one record, the number of records and
    // their fields. Those fields already hold offsets from the start of Mob, not from the start of
    // the group.
    static constexpr Field<Mob> status =
        groupField<Mob>("status", offsetof(Mob, status), sizeof(MobStatus), 1, StatusField::all);
    // Loading a creature copies this block over status, and saving copies status back over it. An
    // edit made only here in a loaded record is therefore lost on saving, while one made in status
    // reaches both.
    static constexpr Field<Mob> statusCopy =
        groupField<Mob>("statusCopy", offsetof(Mob, statusCopy), sizeof(MobStatus), 1, StatusCopyField::all);
    // The count is written out and must equal the length of Mob::equip, since the walk in
    // addColumns runs from 0 to count - 1: here slots 0 to 15.
    static constexpr Field<Mob> equip =
        groupField<Mob>("equip", offsetof(Mob, equip), sizeof(ItemSlot), 16, EquipField::all);
    // Slots 0 to 63, with the same seven fields each as the equip slots.
    static constexpr Field<Mob> inventory =
        groupField<Mob>("inventory", offsetof(Mob, inventory), sizeof(ItemSlot), 64, InventoryField::all);
    static constexpr Field<Mob> learn = ULV_NUMBER(Mob, learn);
    static constexpr Field<Mob> habilityBonus = ULV_NUMBER(Mob, habilityBonus);
    static constexpr Field<Mob> masterBonus = ULV_NUMBER(Mob, masterBonus);
    static constexpr Field<Mob> skillBonus = ULV_NUMBER(Mob, skillBonus);
    static constexpr Field<Mob> unused742 = ULV_BYTES(FieldKind::Kept, Mob, unused742);
    static constexpr Field<Mob> saveMana = ULV_NUMBER(Mob, saveMana);
    // A list of plain numbers needs no group: it is one field, which addColumns splits into
    // skills[0], skills[1] and so on.
    static constexpr Field<Mob> skills = ULV_NUMBER(Mob, skills);
    static constexpr Field<Mob> unused748 = ULV_BYTES(FieldKind::Kept, Mob, unused748);
    static constexpr Field<Mob> regenHp = ULV_NUMBER(Mob, regenHp);
    static constexpr Field<Mob> regenMp = ULV_NUMBER(Mob, regenMp);
    static constexpr Field<Mob> resist = ULV_NUMBER(Mob, resist);
};

#undef ULV_NUMBER
#undef ULV_BYTES

// The whole record, in file order.
inline constexpr Field<Mob> kMobFields[] = {
    MobField::name,          MobField::race,        MobField::merchant,   MobField::unused18,  MobField::classId,
    MobField::conditionFlag, MobField::quest,       MobField::gold,       MobField::exp,       MobField::savePosX,
    MobField::savePosY,      MobField::status,      MobField::statusCopy, MobField::equip,     MobField::inventory,
    MobField::learn,         MobField::habilityBonus, MobField::masterBonus, MobField::skillBonus, MobField::unused742,
    MobField::saveMana,      MobField::skills,      MobField::unused748,  MobField::regenHp,   MobField::regenMp,
    MobField::resist,
};
// Checks the list and not MobField, so a new member of Mob needs both a constant there and an
// entry here, at its place in the record.
static_assert(coversRecord<Mob>(kMobFields));

} // namespace ulv
