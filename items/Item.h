#pragma once
// One item of the item list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace ulv {

// An item's adds, effect name -> value, in byte order of the names (the
// order the writer puts them in). Looked up by std::string_view as well.
using ItemAdds = std::map<std::string, short, std::less<>>;

struct Item {
    std::int32_t number = 0;   // the item's own number, first column of the file
    std::string name{};
    std::int16_t meshId = 0;
    std::int16_t dotFirst = 0; // the two-number group "a.b"
    std::int16_t dotSecond = 0;
    std::int16_t reqLevel = 0;
    std::int16_t reqStr = 0;
    std::int16_t reqInt = 0;
    std::int16_t reqDex = 0;
    std::int16_t reqCons = 0;
    std::int32_t gold = 0;
    std::int16_t type = 0;
    std::int16_t posMask = 0;  // bit t for the position with tag t (1..15)
    std::int16_t transform = 0;
    std::int16_t effectType = 0;
    ItemAdds adds{};

    bool operator==(const Item&) const = default;
};

// The low 16 bits of a 32-bit value, read as a signed number: what a 16-bit
// field keeps of whatever was read or typed.
inline std::int16_t low16(std::int32_t value)
{
    return static_cast<std::int16_t>(value);
}

} // namespace ulv
