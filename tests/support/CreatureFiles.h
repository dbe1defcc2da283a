#pragma once
// The one builder of creature files for the tests: 756-byte images with
// every byte known, written to and read from npc/ of the working folder.

#include "creatures/Mob.h"

#include "WorkDir.h"

#include <cstring>
#include <string>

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

// A 756-byte creature image named `name`, every other byte from a simple
// generator, so that unused bytes are not zero.
inline std::string creatureBytes(const std::string& name, unsigned seed = 7)
{
    std::string bytes(ulv::kMobFileSize, '\0');
    for (std::size_t i = 16; i < bytes.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    std::memcpy(bytes.data(), name.data(), name.size() < 16 ? name.size() : 16);
    return bytes;
}
