#pragma once
// One item of the item list, and the buffer helper its reader uses.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An item's adds, effect name -> value, in byte order of the names: a sorted
// list, since an item has a few at most, with the map operations its users
// need.
class ItemAdds {
public:
    using value_type = std::pair<std::string, short>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    ItemAdds() = default;
    ItemAdds(std::initializer_list<value_type> adds);

    iterator begin() { return adds_.begin(); }
    iterator end() { return adds_.end(); }
    const_iterator begin() const { return adds_.begin(); }
    const_iterator end() const { return adds_.end(); }
    std::size_t size() const { return adds_.size(); }
    bool empty() const { return adds_.empty(); }

    // The add named `name`, or end().
    iterator find(std::string_view name);
    const_iterator find(std::string_view name) const;
    std::size_t count(std::string_view name) const { return find(name) != end() ? 1 : 0; }
    // The value of the add named `name`; std::out_of_range when there is none.
    short at(std::string_view name) const;
    // Sets the value of the add named `name`, added in its place when new.
    void insert_or_assign(std::string name, short value);
    // Adds `name` with `value` unless the item has that add already; true
    // when it was added.
    bool emplace(std::string name, short value);
    iterator erase(const_iterator add) { return adds_.erase(add); }
    // Removes the add named `name`; 1 when there was one, else 0.
    std::size_t erase(std::string_view name);

    bool operator==(const ItemAdds&) const = default;

private:
    std::vector<value_type> adds_;
};

struct Item_t {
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

    bool operator==(const Item_t&) const = default;
};

// The low 16 bits of a 32-bit value, read as a signed number: what a 16-bit
// field keeps of whatever was read or typed.
inline std::int16_t low16(std::int32_t value)
{
    return static_cast<std::int16_t>(value);
}
