/*
 * Ties the keywords of the spawn list to the members of Spawn and holds the rules for which values
 * a save accepts. One table drives the keyword side: a word is looked up with findSpawnKeyword,
 * and the field of the row found goes to setSpawnField, which stores the value by the member's
 * type. The save side only reads an entry: saveTestFaults gathers the failures as bits, and the
 * smaller tests judge single coordinates and route points.
 */
#include "spawns/Spawn.h"

#include "platform/FixedText.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace ulv {

namespace {

using enum SpawnKind;
using enum RoutePoint;

// The row order is the writing order and differs from the member order in Spawn: DieAction comes
// before FleeAction here, and a point's action before its X. Rows outside the route leave the
// point empty.
constexpr SpawnKeyword kKeywords[] = {
    {"MinuteGenerate:", &Spawn::MinuteGenerate, Number},
    {"MaxNumMob:", &Spawn::MaxNumMob, Number},
    {"MinGroup:", &Spawn::MinGroup, Number},
    {"MaxGroup:", &Spawn::MaxGroup, Number},
    {"FightAction1:", &Spawn::FightAction1, Action},
    {"FightAction2:", &Spawn::FightAction2, Action},
    {"FightAction3:", &Spawn::FightAction3, Action},
    {"FightAction4:", &Spawn::FightAction4, Action},
    {"DieAction1:", &Spawn::DieAction1, Action},
    {"DieAction2:", &Spawn::DieAction2, Action},
    {"DieAction3:", &Spawn::DieAction3, Action},
    {"DieAction4:", &Spawn::DieAction4, Action},
    {"FleeAction1:", &Spawn::FleeAction1, Action},
    {"FleeAction2:", &Spawn::FleeAction2, Action},
    {"FleeAction3:", &Spawn::FleeAction3, Action},
    {"FleeAction4:", &Spawn::FleeAction4, Action},
    {"Leader:", &Spawn::Leader, Text},
    {"Follower:", &Spawn::Follower, Text},
    {"RouteType:", &Spawn::RouteType, Number},
    {"Formation:", &Spawn::Formation, Number},
    {"StartAction:", &Spawn::StartAction, PointAction, Start},
    {"StartX:", &Spawn::StartX, PointX, Start},
    {"StartY:", &Spawn::StartY, PointY, Start},
    {"StartRange:", &Spawn::StartRange, PointRange, Start},
    {"StartWait:", &Spawn::StartWait, PointWait, Start},
    {"Segment1Action:", &Spawn::Segment1Action, PointAction, Segment1},
    {"Segment1X:", &Spawn::Segment1X, PointX, Segment1},
    {"Segment1Y:", &Spawn::Segment1Y, PointY, Segment1},
    {"Segment1Range:", &Spawn::Segment1Range, PointRange, Segment1},
    {"Segment1Wait:", &Spawn::Segment1Wait, PointWait, Segment1},
    {"Segment2Action:", &Spawn::Segment2Action, PointAction, Segment2},
    {"Segment2X:", &Spawn::Segment2X, PointX, Segment2},
    {"Segment2Y:", &Spawn::Segment2Y, PointY, Segment2},
    {"Segment2Range:", &Spawn::Segment2Range, PointRange, Segment2},
    {"Segment2Wait:", &Spawn::Segment2Wait, PointWait, Segment2},
    {"Segment3Action:", &Spawn::Segment3Action, PointAction, Segment3},
    {"Segment3X:", &Spawn::Segment3X, PointX, Segment3},
    {"Segment3Y:", &Spawn::Segment3Y, PointY, Segment3},
    {"Segment3Range:", &Spawn::Segment3Range, PointRange, Segment3},
    {"Segment3Wait:", &Spawn::Segment3Wait, PointWait, Segment3},
    {"DestAction:", &Spawn::DestAction, PointAction, Dest},
    {"DestX:", &Spawn::DestX, PointX, Dest},
    {"DestY:", &Spawn::DestY, PointY, Dest},
    {"DestRange:", &Spawn::DestRange, PointRange, Dest},
    {"DestWait:", &Spawn::DestWait, PointWait, Dest},
};

// Stops the build when a row's route point does not match the start of its word, such as Segment2
// beside "Segment1X:". It does not check the member pointer.
static_assert(std::ranges::all_of(kKeywords, [](const SpawnKeyword& keyword) {
    return !keyword.point || keyword.word.starts_with(routePointName(*keyword.point));
}));

} // namespace

// ---- Keywords -------------------------------------------------------------

std::span<const SpawnKeyword> spawnKeywords()
{
    return kKeywords;
}

const SpawnKeyword* findSpawnKeyword(std::string_view word)
{
    // Built once, on the first call. The keys view string literals and the pointers aim into the
    // constant table, so a returned pointer stays valid for the whole run.
    static const auto byWord = [] {
        std::unordered_map<std::string_view, const SpawnKeyword*> index;
        for (const SpawnKeyword& keyword : kKeywords)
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
