#include "spawns/Spawn.h"

#include "platform/FixedText.h"
#include "platform/Numbers.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace ulv {

// ---- Keywords -------------------------------------------------------------

std::span<const SpawnKeyword> spawnKeywords()
{
    return kSpawnKeywords;
}

const SpawnKeyword* findSpawnKeyword(std::string_view word)
{
    static const auto byWord = [] {
        std::unordered_map<std::string_view, const SpawnKeyword*> index;
        for (const SpawnKeyword& keyword : kSpawnKeywords)
            index.emplace(keyword.word, &keyword);
        return index;
    }();
    const auto found = byWord.find(word);
    return found == byWord.end() ? nullptr : found->second;
}

void setSpawnField(Spawn& spawn, const SpawnField& field, std::string_view value)
{
    std::visit(
        [&](auto member) {
            // The reference keeps the array type, so setFixed receives the full char[80] or
            // char[16] and not a bare pointer.
            auto& target = spawn.*member;
            if constexpr (std::is_same_v<decltype(member), std::int32_t Spawn::*>)
                target = atol32(value);
            else
                setFixed(target, value);
        },
        field);
}

// ---- Save test and route points -------------------------------------------

bool isMapCoordinate(std::int32_t value)
{
    return value >= 1 && value <= 4095;
}

bool isValidPoint(const Spawn& spawn, RoutePoint point)
{
    return isMapCoordinate(spawn.x(point)) && isMapCoordinate(spawn.y(point));
}

bool hasRouteData(const Spawn& spawn, RoutePoint point)
{
    // Any nonzero value counts, even a negative or off-map one, so a point can hold data and still
    // fail isValidPoint.
    return spawn.x(point) || spawn.y(point) || spawn.range(point) || spawn.wait(point) || spawn.action(point)[0];
}

unsigned saveTestFaults(const Spawn& spawn)
{
    // Each test adds its own bit, so all failures are reported together: an all-zero entry gives 1
    // + 2 + 16 + 32 = 51. A negative MinuteGenerate passes, as only 0 is refused, and group sizes
    // of 0 pass too.
    unsigned faults = 0;
    if (spawn.MinuteGenerate == 0)
        faults |= kMinuteGenerateZero;
    if (spawn.MaxNumMob <= 0)
        faults |= kMaxNumMobNotPositive;
    if (spawn.MinGroup < 0)
        faults |= kMinGroupNegative;
    if (spawn.MaxGroup < 0)
        faults |= kMaxGroupNegative;
    if (!isMapCoordinate(spawn.StartX))
        faults |= kStartXOffMap;
    if (!isMapCoordinate(spawn.StartY))
        faults |= kStartYOffMap;
    return faults;
}

bool passesSaveTest(const Spawn& spawn)
{
    return saveTestFaults(spawn) == 0;
}

std::int32_t writtenRange(std::int32_t range)
{
    // 0 and -3 both become 8, while 1 is kept.
    return range < 1 ? kDefaultRange : range;
}

std::int32_t writtenWait(std::int32_t wait)
{
    return wait < 1 ? kDefaultWait : wait;
}

} // namespace ulv
