#pragma once
// One entry of the spawn generator list NPCGener.txt: its fields, the
// keywords that name them in the list, and the save test.

#include "platform/RecordField.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <optional>
#include <utility>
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

// Every keyword, in the order the writer puts them in an entry: each field of
// an entry is named here once, and the route points' accessors below are
// taken from it.
inline constexpr SpawnKeyword kSpawnKeywords[] = {
    {"MinuteGenerate:", &Spawn::MinuteGenerate, SpawnKind::Number},
    {"MaxNumMob:", &Spawn::MaxNumMob, SpawnKind::Number},
    {"MinGroup:", &Spawn::MinGroup, SpawnKind::Number},
    {"MaxGroup:", &Spawn::MaxGroup, SpawnKind::Number},
    {"FightAction1:", &Spawn::FightAction1, SpawnKind::Action},
    {"FightAction2:", &Spawn::FightAction2, SpawnKind::Action},
    {"FightAction3:", &Spawn::FightAction3, SpawnKind::Action},
    {"FightAction4:", &Spawn::FightAction4, SpawnKind::Action},
    {"DieAction1:", &Spawn::DieAction1, SpawnKind::Action},
    {"DieAction2:", &Spawn::DieAction2, SpawnKind::Action},
    {"DieAction3:", &Spawn::DieAction3, SpawnKind::Action},
    {"DieAction4:", &Spawn::DieAction4, SpawnKind::Action},
    {"FleeAction1:", &Spawn::FleeAction1, SpawnKind::Action},
    {"FleeAction2:", &Spawn::FleeAction2, SpawnKind::Action},
    {"FleeAction3:", &Spawn::FleeAction3, SpawnKind::Action},
    {"FleeAction4:", &Spawn::FleeAction4, SpawnKind::Action},
    {"Leader:", &Spawn::Leader, SpawnKind::Text},
    {"Follower:", &Spawn::Follower, SpawnKind::Text},
    {"RouteType:", &Spawn::RouteType, SpawnKind::Number},
    {"Formation:", &Spawn::Formation, SpawnKind::Number},
    {"StartAction:", &Spawn::StartAction, SpawnKind::PointAction, RoutePoint::Start},
    {"StartX:", &Spawn::StartX, SpawnKind::PointX, RoutePoint::Start},
    {"StartY:", &Spawn::StartY, SpawnKind::PointY, RoutePoint::Start},
    {"StartRange:", &Spawn::StartRange, SpawnKind::PointRange, RoutePoint::Start},
    {"StartWait:", &Spawn::StartWait, SpawnKind::PointWait, RoutePoint::Start},
    {"Segment1Action:", &Spawn::Segment1Action, SpawnKind::PointAction, RoutePoint::Segment1},
    {"Segment1X:", &Spawn::Segment1X, SpawnKind::PointX, RoutePoint::Segment1},
    {"Segment1Y:", &Spawn::Segment1Y, SpawnKind::PointY, RoutePoint::Segment1},
    {"Segment1Range:", &Spawn::Segment1Range, SpawnKind::PointRange, RoutePoint::Segment1},
    {"Segment1Wait:", &Spawn::Segment1Wait, SpawnKind::PointWait, RoutePoint::Segment1},
    {"Segment2Action:", &Spawn::Segment2Action, SpawnKind::PointAction, RoutePoint::Segment2},
    {"Segment2X:", &Spawn::Segment2X, SpawnKind::PointX, RoutePoint::Segment2},
    {"Segment2Y:", &Spawn::Segment2Y, SpawnKind::PointY, RoutePoint::Segment2},
    {"Segment2Range:", &Spawn::Segment2Range, SpawnKind::PointRange, RoutePoint::Segment2},
    {"Segment2Wait:", &Spawn::Segment2Wait, SpawnKind::PointWait, RoutePoint::Segment2},
    {"Segment3Action:", &Spawn::Segment3Action, SpawnKind::PointAction, RoutePoint::Segment3},
    {"Segment3X:", &Spawn::Segment3X, SpawnKind::PointX, RoutePoint::Segment3},
    {"Segment3Y:", &Spawn::Segment3Y, SpawnKind::PointY, RoutePoint::Segment3},
    {"Segment3Range:", &Spawn::Segment3Range, SpawnKind::PointRange, RoutePoint::Segment3},
    {"Segment3Wait:", &Spawn::Segment3Wait, SpawnKind::PointWait, RoutePoint::Segment3},
    {"DestAction:", &Spawn::DestAction, SpawnKind::PointAction, RoutePoint::Dest},
    {"DestX:", &Spawn::DestX, SpawnKind::PointX, RoutePoint::Dest},
    {"DestY:", &Spawn::DestY, SpawnKind::PointY, RoutePoint::Dest},
    {"DestRange:", &Spawn::DestRange, SpawnKind::PointRange, RoutePoint::Dest},
    {"DestWait:", &Spawn::DestWait, SpawnKind::PointWait, RoutePoint::Dest},
};

static_assert(std::ranges::all_of(kSpawnKeywords, [](const SpawnKeyword& keyword) {
    return !keyword.point || keyword.word.starts_with(routePointName(*keyword.point));
}));

std::span<const SpawnKeyword> spawnKeywords();

// The keyword spelled exactly `word` (case and colon included), or null.
const SpawnKeyword* findSpawnKeyword(std::string_view word);

// Sets the keyword's field from a value word: integers by atol rules (clamped
// to 32 bits), texts cut to their width.
void setSpawnField(Spawn& spawn, const SpawnField& field, std::string_view value);

// The field of each keyword (see RecordField.h), in the order of
// kSpawnKeywords, named by the keyword without its colon. An entry has no
// file layout, so its fields have no offset.
namespace spawn_detail {
template <std::size_t i>
consteval Field<Spawn> keywordField()
{
    constexpr SpawnKeyword keyword = kSpawnKeywords[i];
    constexpr std::string_view name = keyword.word.substr(0, keyword.word.size() - 1);
    if constexpr (std::holds_alternative<std::int32_t Spawn::*>(keyword.field))
        return numberField<Spawn, std::get<std::int32_t Spawn::*>(keyword.field)>(name, 0);
    else if constexpr (std::holds_alternative<SpawnText Spawn::*>(keyword.field))
        return bytesField<Spawn, FieldKind::Text, std::get<SpawnText Spawn::*>(keyword.field)>(name, 0);
    else
        return bytesField<Spawn, FieldKind::Text, std::get<SpawnName Spawn::*>(keyword.field)>(name, 0);
}

template <std::size_t... i>
consteval std::array<Field<Spawn>, sizeof...(i)> keywordFields(std::index_sequence<i...>)
{
    return {keywordField<i>()...};
}
} // namespace spawn_detail

inline constexpr std::array<Field<Spawn>, std::size(kSpawnKeywords)> kSpawnFields =
    spawn_detail::keywordFields(std::make_index_sequence<std::size(kSpawnKeywords)>());

// The field a keyword of kSpawnKeywords sets.
inline const Field<Spawn>& spawnField(const SpawnKeyword& keyword)
{
    return kSpawnFields[static_cast<std::size_t>(&keyword - kSpawnKeywords)];
}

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
// For each route point, the member its keyword of `kind` sets: every point
// has exactly one keyword of each of the Point kinds.
template <typename Member>
consteval std::array<Member, kRoutePointCount> pointMembers(SpawnKind kind)
{
    std::array<Member, kRoutePointCount> members{};
    for (const SpawnKeyword& keyword : kSpawnKeywords) {
        if (keyword.kind != kind)
            continue;
        Member& member = members[pointIndex(*keyword.point)];
        if (member)
            throw "a route point has two keywords of one kind";
        member = std::get<Member>(keyword.field);
    }
    for (Member member : members)
        if (!member)
            throw "a route point lacks a keyword";
    return members;
}

inline constexpr auto kX = pointMembers<std::int32_t Spawn::*>(SpawnKind::PointX);
inline constexpr auto kY = pointMembers<std::int32_t Spawn::*>(SpawnKind::PointY);
inline constexpr auto kRange = pointMembers<std::int32_t Spawn::*>(SpawnKind::PointRange);
inline constexpr auto kWait = pointMembers<std::int32_t Spawn::*>(SpawnKind::PointWait);
inline constexpr auto kAction = pointMembers<SpawnText Spawn::*>(SpawnKind::PointAction);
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
