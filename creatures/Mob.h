/*
 * Declares the creature record as nested plain structs whose member order and types are themselves
 * the file format: one Mob holds two MobStatus blocks and two ItemSlot arrays. MobFields.h derives
 * offset, width and sign from these declarations, so changing a member's type also changes how its
 * bytes are read. The assertions at the end stop the build when a pinned size or offset moves.
 */
#pragma once
// The creature record: a creature file in npc/ is the byte image of one Mob,
// 756 bytes, little-endian, no padding. Bytes the editor does not use are kept
// as the file had them.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace ulv {

// Members are also used directly, as in record->status.level, which reads them in the machine's
// own byte order.
static_assert(std::endian::native == std::endian::little,
              "creature files are little-endian images of Mob");

#pragma pack(push, 1)

struct ItemSlot {
    std::int16_t item = 0;
    std::int8_t add1 = 0;
    std::int8_t val1 = 0;
    std::int8_t add2 = 0;
    std::int8_t val2 = 0;
    std::int8_t add3 = 0;
    std::int8_t val3 = 0;
};

struct MobStatus {
    std::int16_t level = 0;
    std::int16_t defense = 0;
    std::int16_t damage = 0;
    std::int8_t attackSpeed = 0;
    std::int8_t runSpeed = 0;
    std::int16_t maxHp = 0;
    std::int16_t maxMp = 0;
    std::int16_t hp = 0;
    std::int16_t mp = 0;
    std::int16_t strength = 0;
    std::int16_t intelligence = 0;
    std::int16_t dexterity = 0;
    std::int16_t constitution = 0;
    std::uint8_t special[4] = {};
};

struct Mob {
    // A name may fill all 16 bytes with no terminating zero, so never read it as a plain C string.
    char name[16] = {};                 //   0
    std::int8_t race = 0;               //  16
    std::int8_t merchant = 0;           //  17
    std::uint8_t unused18[2] = {};      //  18  not used by the editor
    std::int8_t classId = 0;            //  20
    std::int8_t conditionFlag = 0;      //  21
    std::int16_t quest = 0;             //  22
    std::int32_t gold = 0;              //  24
    std::int32_t exp = 0;               //  28
    std::int16_t savePosX = 0;          //  32
    std::int16_t savePosY = 0;          //  34
    MobStatus status;                   //  36  shown and edited
    // Loading goes the other way: status takes these bytes, so values found only at offset 36 of a
    // file are lost.
    MobStatus statusCopy;               //  64  kept equal to status on save
    ItemSlot equip[16];                 //  92
    // Follows 16 equip slots of 8 bytes: 92 + 128 = 220; its own 512 bytes end at 732.
    ItemSlot inventory[64];             // 220
    std::int32_t learn = 0;             // 732
    std::int16_t habilityBonus = 0;     // 736
    std::int16_t masterBonus = 0;       // 738
    std::int16_t skillBonus = 0;        // 740
    std::uint8_t unused742 = 0;         // 742  not used by the editor
    std::int8_t saveMana = 0;           // 743
    std::int8_t skills[4] = {};         // 744
    std::uint8_t unused748[2] = {};     // 748  not used by the editor
    // Unsigned, unlike resist: byte 0xC8 reads as 200 here but as -56 there.
    std::uint8_t regenHp = 0;           // 750
    std::uint8_t regenMp = 0;           // 751
    std::int8_t resist[4] = {};         // 752
};

#pragma pack(pop)

inline constexpr std::size_t kMobFileSize = 756;

static_assert(sizeof(ItemSlot) == 8);
static_assert(sizeof(MobStatus) == 28);
// The size alone would miss a swap of equally wide members, such as maxHp and hp.
static_assert(offsetof(MobStatus, attackSpeed) == 6 && offsetof(MobStatus, maxHp) == 8 &&
              offsetof(MobStatus, hp) == 12 && offsetof(MobStatus, constitution) == 22 &&
              offsetof(MobStatus, special) == 24);
static_assert(sizeof(Mob) == kMobFileSize);
static_assert(offsetof(Mob, race) == 16 && offsetof(Mob, classId) == 20 && offsetof(Mob, quest) == 22 &&
              offsetof(Mob, gold) == 24 && offsetof(Mob, exp) == 28 && offsetof(Mob, savePosX) == 32 &&
              offsetof(Mob, savePosY) == 34);
static_assert(offsetof(Mob, status) == 36 && offsetof(Mob, statusCopy) == 64);
static_assert(offsetof(Mob, equip) == 92 && offsetof(Mob, inventory) == 220);
static_assert(offsetof(Mob, learn) == 732 && offsetof(Mob, habilityBonus) == 736 &&
              offsetof(Mob, masterBonus) == 738 && offsetof(Mob, skillBonus) == 740);
// Holds the members after the unused bytes at 742 and 748 in place.
static_assert(offsetof(Mob, saveMana) == 743 && offsetof(Mob, skills) == 744 &&
              offsetof(Mob, regenHp) == 750 && offsetof(Mob, regenMp) == 751 && offsetof(Mob, resist) == 752);

} // namespace ulv
