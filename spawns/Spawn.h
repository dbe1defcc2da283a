#pragma once
// One entry of the spawn generator list NPCGener.txt: its fields, the
// keywords that name them in the list, and the save test.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

namespace ulv {

// The five route points of an entry, in file and record order.
enum class RoutePoint : int { Start, Segment1, Segment2, Segment3, Dest };
inline constexpr RoutePoint kRoutePoints[] = {RoutePoint::Start, RoutePoint::Segment1, RoutePoint::Segment2,
                                              RoutePoint::Segment3, RoutePoint::Dest};
inline constexpr int kRoutePointCount = static_cast<int>(std::size(kRoutePoints));
// The points after Start: those a save may leave out (or, for Dest, replace).
inline constexpr std::span<const RoutePoint> kPointsAfterStart = std::span(kRoutePoints).subspan(1);

// A route point's place in kRoutePoints and in the grouped fields below.
constexpr std::size_t pointIndex(RoutePoint point)
{
    return static_cast<std::size_t>(point);
}

// The name with which the keywords of its fields begin ("StartX:").
constexpr std::string_view routePointName(RoutePoint point)
{
    constexpr std::string_view names[kRoutePointCount] = {"Start", "Segment1", "Segment2", "Segment3", "Dest"};
    return names[pointIndex(point)];
}

using SpawnText = char[80];   // the seventeen action texts
using SpawnName = char[16];   // Leader and Follower

// Fixed layout, every field zero (texts empty) on creation. The route points'
// fields are grouped by kind, each group in point order; x(point) and the
// other accessors reach "the X of point i" without spelling out its name.
struct Spawn {
    std::int32_t reserved0 = 0;
    std::int32_t MinuteGenerate = 0;
    std::int32_t MaxNumMob = 0;
    std::int32_t reserved1 = 0;
    std::int32_t MinGroup = 0;
    std::int32_t MaxGroup = 0;

    std::int32_t StartX = 0, Segment1X = 0, Segment2X = 0, Segment3X = 0, DestX = 0;
    std::int32_t StartY = 0, Segment1Y = 0, Segment2Y = 0, Segment3Y = 0, DestY = 0;
    std::int32_t StartRange = 0, Segment1Range = 0, Segment2Range = 0, Segment3Range = 0, DestRange = 0;
    std::int32_t StartWait = 0, Segment1Wait = 0, Segment2Wait = 0, Segment3Wait = 0, DestWait = 0;
    SpawnText StartAction = {}, Segment1Action = {}, Segment2Action = {}, Segment3Action = {}, DestAction = {};

    SpawnText FightAction1 = {}, FightAction2 = {}, FightAction3 = {}, FightAction4 = {};
    SpawnText FleeAction1 = {}, FleeAction2 = {}, FleeAction3 = {}, FleeAction4 = {};
    SpawnText DieAction1 = {}, DieAction2 = {}, DieAction3 = {}, DieAction4 = {};

    std::int32_t Formation = 0;
    std::int32_t RouteType = 0;
    std::int32_t reserved2 = 0;
    SpawnName Leader = {};
    SpawnName Follower = {};

    // The fields of route point `point`.
    std::int32_t& x(RoutePoint point);
    std::int32_t& y(RoutePoint point);
    std::int32_t& range(RoutePoint point);
    std::int32_t& wait(RoutePoint point);
    SpawnText& action(RoutePoint point);
    std::int32_t x(RoutePoint point) const;
    std::int32_t y(RoutePoint point) const;
    std::int32_t range(RoutePoint point) const;
    std::int32_t wait(RoutePoint point) const;
    const SpawnText& action(RoutePoint point) const;
};

static_assert(sizeof(Spawn) == 1508);
static_assert(offsetof(Spawn, StartX) == 24 && offsetof(Spawn, StartY) == 44 &&
              offsetof(Spawn, StartRange) == 64 && offsetof(Spawn, StartWait) == 84 &&
              offsetof(Spawn, StartAction) == 104 && offsetof(Spawn, FightAction1) == 504 &&
              offsetof(Spawn, FleeAction1) == 824 && offsetof(Spawn, DieAction1) == 1144 &&
              offsetof(Spawn, Formation) == 1464 && offsetof(Spawn, Leader) == 1476 &&
              offsetof(Spawn, Follower) == 1492);

// ---- Keywords -------------------------------------------------------------

// The field a keyword sets: an integer or a text of 80 or 16 characters.
using SpawnField = std::variant<std::int32_t Spawn::*, SpawnText Spawn::*, SpawnName Spawn::*>;

// How the writer puts a keyword's line: a number, a text, an action text
// (left out when empty), or one of the five fields of a route point.
enum class SpawnKind { Number, Text, Action, PointAction, PointX, PointY, PointRange, PointWait };

struct SpawnKeyword {
    std::string_view word; // as in the file, colon included
    SpawnField field;
    SpawnKind kind;
    std::optional<RoutePoint> point = {}; // the route point of the Point kinds
};

// Every keyword, in the order the writer puts them in an entry.
std::span<const SpawnKeyword> spawnKeywords();

// The keyword spelled exactly `word` (case and colon included), or null.
const SpawnKeyword* findSpawnKeyword(std::string_view word);

// Sets the keyword's field from a value word: integers by atol rules (clamped
// to 32 bits), texts cut to their width.
void setSpawnField(Spawn& spawn, const SpawnField& field, std::string_view value);

// ---- Save test and route points -------------------------------------------

// A map coordinate that the server accepts: 1..4095.
bool isMapCoordinate(std::int32_t value);
// A route point whose X and Y are both map coordinates.
bool isValidPoint(const Spawn& spawn, RoutePoint point);
// A route point that holds something: one that holds nothing loses nothing
// when a save leaves it out, and is not part of the route.
bool hasRouteData(const Spawn& spawn, RoutePoint point);

// The conditions of the save test; an entry is written only when none fails.
enum SaveTestFault : unsigned {
    kMinuteGenerateZero = 1u << 0,   // MinuteGenerate is 0
    kMaxNumMobNotPositive = 1u << 1, // MaxNumMob is 0 or less
    kMinGroupNegative = 1u << 2,
    kMaxGroupNegative = 1u << 3,
    kStartXOffMap = 1u << 4,         // StartX not in 1..4095
    kStartYOffMap = 1u << 5,         // StartY not in 1..4095
};
unsigned saveTestFaults(const Spawn& spawn);
bool passesSaveTest(const Spawn& spawn);

// Ranges and Waits below 1 are written (and stored back) as these.
inline constexpr std::int32_t kDefaultRange = 8;
inline constexpr std::int32_t kDefaultWait = 10;
std::int32_t writtenRange(std::int32_t range);
std::int32_t writtenWait(std::int32_t wait);

// ---- Accessor definitions -------------------------------------------------

namespace spawn_detail {
inline constexpr std::int32_t Spawn::* kX[kRoutePointCount] = {
    &Spawn::StartX, &Spawn::Segment1X, &Spawn::Segment2X, &Spawn::Segment3X, &Spawn::DestX};
inline constexpr std::int32_t Spawn::* kY[kRoutePointCount] = {
    &Spawn::StartY, &Spawn::Segment1Y, &Spawn::Segment2Y, &Spawn::Segment3Y, &Spawn::DestY};
inline constexpr std::int32_t Spawn::* kRange[kRoutePointCount] = {
    &Spawn::StartRange, &Spawn::Segment1Range, &Spawn::Segment2Range, &Spawn::Segment3Range,
    &Spawn::DestRange};
inline constexpr std::int32_t Spawn::* kWait[kRoutePointCount] = {
    &Spawn::StartWait, &Spawn::Segment1Wait, &Spawn::Segment2Wait, &Spawn::Segment3Wait,
    &Spawn::DestWait};
inline constexpr SpawnText Spawn::* kAction[kRoutePointCount] = {
    &Spawn::StartAction, &Spawn::Segment1Action, &Spawn::Segment2Action, &Spawn::Segment3Action,
    &Spawn::DestAction};
} // namespace spawn_detail

inline std::int32_t& Spawn::x(RoutePoint point) { return this->*spawn_detail::kX[pointIndex(point)]; }
inline std::int32_t& Spawn::y(RoutePoint point) { return this->*spawn_detail::kY[pointIndex(point)]; }
inline std::int32_t& Spawn::range(RoutePoint point) { return this->*spawn_detail::kRange[pointIndex(point)]; }
inline std::int32_t& Spawn::wait(RoutePoint point) { return this->*spawn_detail::kWait[pointIndex(point)]; }
inline SpawnText& Spawn::action(RoutePoint point) { return this->*spawn_detail::kAction[pointIndex(point)]; }
inline std::int32_t Spawn::x(RoutePoint point) const { return this->*spawn_detail::kX[pointIndex(point)]; }
inline std::int32_t Spawn::y(RoutePoint point) const { return this->*spawn_detail::kY[pointIndex(point)]; }
inline std::int32_t Spawn::range(RoutePoint point) const { return this->*spawn_detail::kRange[pointIndex(point)]; }
inline std::int32_t Spawn::wait(RoutePoint point) const { return this->*spawn_detail::kWait[pointIndex(point)]; }
inline const SpawnText& Spawn::action(RoutePoint point) const { return this->*spawn_detail::kAction[pointIndex(point)]; }

} // namespace ulv
