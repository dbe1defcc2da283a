#pragma once
// The one builder of creature files for the tests: 756-byte images with
// every byte known, written to and read from npc/ of the working folder.

#include "creatures/Mob.h"

#include "WorkDir.h"

#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

// What a creature image holds beyond its name field: one byte throughout, or
// bytes from std::mt19937 started at `seed`.
struct Fill {
    unsigned char byte;
};
struct Random {
    unsigned seed;
};

// 756 bytes from the generator, the name field too: any image at all.
inline std::string randomImage(unsigned seed)
{
    std::mt19937 rng(seed);
    std::string bytes(ulv::kMobFileSize, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(rng());
    return bytes;
}

// The name field holds `name` as given, cut to 16 bytes and padded with zero
// bytes; a name of 16 bytes has no terminator.
inline std::string withName(std::string bytes, std::string_view name)
{
    constexpr std::size_t field = sizeof ulv::Mob::name;
    std::memset(bytes.data(), 0, field);
    std::memcpy(bytes.data(), name.data(), name.size() < field ? name.size() : field);
    return bytes;
}

inline std::string creatureFile(std::string_view name, Fill rest)
{
    return withName(std::string(ulv::kMobFileSize, static_cast<char>(rest.byte)), name);
}

// Random bytes leave unused bytes non-zero and the two status blocks apart.
inline std::string creatureFile(std::string_view name, Random rest = {1})
{
    return withName(randomImage(rest.seed), name);
}

// The image as a save of it, unedited, leaves it: the status copy (which wins
// on load) stands in the shown status too.
inline std::string asSaved(std::string bytes)
{
    constexpr std::size_t size = sizeof(ulv::MobStatus);
    bytes.replace(offsetof(ulv::Mob, status), size, bytes.substr(offsetof(ulv::Mob, statusCopy), size));
    return bytes;
}

inline std::string imageOf(const ulv::Mob& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

inline ulv::Mob mobFromImage(const std::string& bytes)
{
    ulv::Mob record;
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

// A creature file npc/<fileName> holding `bytes`.
inline void writeCreature(const std::string& fileName, const std::string& bytes)
{
    WorkDir::write("npc/" + fileName, bytes);
}

inline std::string readCreature(const std::string& fileName)
{
    return WorkDir::read("npc/" + fileName);
}
