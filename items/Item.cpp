/*
 * Keeps an item's adds sorted by name with one entry per name, so a lookup is a binary search.
 * Lookups and changes alike go through placeOf, whose result doubles as the insertion point.
 * Inserting exactly there preserves the order that the next search depends on.
 */
#include "items/Item.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Where an add named `name` is, or would go, among adds sorted by name.
template <typename Iterator>
Iterator placeOf(Iterator begin, Iterator end, std::string_view name)
{
    // Gives the first add whose name is not below the wanted one: among EF_HP and EF_STR, EF_MP
    // lands on EF_STR.
    return std::lower_bound(begin, end, name, [](const ItemAdds::value_type& add, std::string_view wanted) {
        return std::string_view(add.first) < wanted;
    });
}

template <typename Iterator>
Iterator findIn(Iterator begin, Iterator end, std::string_view name)
{
    const Iterator add = placeOf(begin, end, name);
    // The end test must come first, since a name above all others has no add to compare.
    return add != end && add->first == name ? add : end;
}

} // namespace

ItemAdds::ItemAdds(std::initializer_list<value_type> adds)
{
    for (const auto& [name, value] : adds)
        emplace(name, value); // a repeated name keeps its first value, as a map built from the list would
}

ItemAdds::iterator ItemAdds::find(std::string_view name)
{
    return findIn(adds_.begin(), adds_.end(), name);
}

ItemAdds::const_iterator ItemAdds::find(std::string_view name) const
{
    return findIn(adds_.begin(), adds_.end(), name);
}

short ItemAdds::at(std::string_view name) const
{
    const auto add = find(name);
    if (add == end())
        throw std::out_of_range("ItemAdds::at: no such add");
    return add->second;
}

void ItemAdds::insert_or_assign(std::string name, short value)
{
    const auto add = placeOf(adds_.begin(), adds_.end(), name);
    if (add != adds_.end() && add->first == name)
        add->second = value;
    else
        adds_.emplace(add, std::move(name), value);
}

std::size_t ItemAdds::erase(std::string_view name)
{
    const auto add = find(name);
    if (add == end())
        return 0;
    adds_.erase(add);
    return 1;
}

bool ItemAdds::emplace(std::string name, short value)
{
    const auto add = placeOf(adds_.begin(), adds_.end(), name);
    // Unlike insert_or_assign, a name already present keeps its value.
    if (add != adds_.end() && add->first == name)
        return false;
    adds_.emplace(add, std::move(name), value);
    return true;
}
