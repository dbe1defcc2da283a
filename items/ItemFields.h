#pragma once
// The fields of an item, each stated once: its name (the one `ulv items` and
// its JSON use), its member and the part of a list line it belongs to. A
// number's range comes from the member's declaration.
// The table is in record order, which is the order of the JSON; the list's
// readers and writer walk its groups from it.

#include "items/Item.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace ulv {

// Where a field stands in a line of the item list.
enum class ItemPart {
    Own,      // a column of its own before the groups: number, name, meshId
    DotGroup, // the two-number group "a.b"
    ReqGroup, // the requirement group "a.b.c.d.e"
    Trailer,  // the numbers after the groups, in the order of kItemTrailer
};

using ItemMember = std::variant<std::int32_t Item::*, std::int16_t Item::*, std::string Item::*>;

namespace item_detail {
template <typename Member>
struct MemberType;
template <typename T>
struct MemberType<T Item::*> {
    using type = T;
};
template <typename Member>
using TypeOf = typename MemberType<Member>::type;

// The range of a member's type as a number; a text has none.
struct Range {
    long long min = 0;
    long long max = 0;
};
template <typename T>
constexpr Range rangeOf()
{
    if constexpr (std::integral<T>)
        return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
    else
        return {};
}
} // namespace item_detail

struct ItemField {
    std::string_view name;
    ItemMember member;
    ItemPart part;

    constexpr bool isText() const { return std::holds_alternative<std::string Item::*>(member); }

    // The range of a number field, which its member's width and signedness
    // give; a text has none.
    constexpr long long min() const { return range().min; }
    constexpr long long max() const { return range().max; }

    // A text field's value.
    const std::string& textIn(const Item& item) const { return item.*std::get<std::string Item::*>(member); }
    std::string& textIn(Item& item) const { return item.*std::get<std::string Item::*>(member); }

    // A number field's value; set keeps the value's low bits, as a store
    // into the member does.
    long long get(const Item& item) const
    {
        return std::visit(
            [&item](auto m) -> long long {
                if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(item.*m)>>)
                    return item.*m;
                else
                    return 0;
            },
            member);
    }
    void set(Item& item, long long value) const
    {
        std::visit(
            [&item, value](auto m) {
                using T = std::remove_cvref_t<decltype(item.*m)>;
                if constexpr (std::is_integral_v<T>)
                    item.*m = static_cast<T>(value);
            },
            member);
    }

private:
    constexpr item_detail::Range range() const
    {
        return std::visit([](auto m) { return item_detail::rangeOf<item_detail::TypeOf<decltype(m)>>(); }, member);
    }
};

#define ULV_ITEM_FIELD(member, part) ::ulv::ItemField{#member, &::ulv::Item::member, ::ulv::ItemPart::part}

inline constexpr ItemField kItemFields[] = {
    ULV_ITEM_FIELD(number, Own),      ULV_ITEM_FIELD(name, Own),        ULV_ITEM_FIELD(meshId, Own),
    ULV_ITEM_FIELD(dotFirst, DotGroup), ULV_ITEM_FIELD(dotSecond, DotGroup),
    ULV_ITEM_FIELD(reqLevel, ReqGroup), ULV_ITEM_FIELD(reqStr, ReqGroup), ULV_ITEM_FIELD(reqInt, ReqGroup),
    ULV_ITEM_FIELD(reqDex, ReqGroup),   ULV_ITEM_FIELD(reqCons, ReqGroup),
    ULV_ITEM_FIELD(gold, Trailer),    ULV_ITEM_FIELD(type, Trailer),    ULV_ITEM_FIELD(posMask, Trailer),
    ULV_ITEM_FIELD(transform, Trailer), ULV_ITEM_FIELD(effectType, Trailer),
};

#undef ULV_ITEM_FIELD

// The field of `member`; a member the table lacks does not compile.
template <auto member>
consteval const ItemField& itemField()
{
    for (const ItemField& field : kItemFields)
        if (field.member == ItemMember(member))
            return field;
    throw "the member is not in kItemFields";
}

// The fields of a group, one after the other in the table.
consteval std::span<const ItemField> itemGroup(ItemPart part)
{
    std::size_t first = 0;
    while (first < std::size(kItemFields) && kItemFields[first].part != part)
        ++first;
    std::size_t end = first;
    while (end < std::size(kItemFields) && kItemFields[end].part == part)
        ++end;
    for (std::size_t i = end; i < std::size(kItemFields); ++i)
        if (kItemFields[i].part == part)
            throw "a group's fields must be neighbours in kItemFields";
    return std::span(kItemFields).subspan(first, end - first);
}

inline constexpr std::span<const ItemField> kItemDotGroup = itemGroup(ItemPart::DotGroup);
inline constexpr std::span<const ItemField> kItemReqGroup = itemGroup(ItemPart::ReqGroup);

// The numbers after the groups in the order both layouts put them: type
// comes before gold there, unlike in the record.
inline constexpr const ItemField* kItemTrailer[] = {
    &itemField<&Item::type>(),      &itemField<&Item::gold>(),       &itemField<&Item::posMask>(),
    &itemField<&Item::transform>(), &itemField<&Item::effectType>(),
};

static_assert(std::size(kItemTrailer) == itemGroup(ItemPart::Trailer).size() &&
                  std::ranges::all_of(kItemTrailer, [](const ItemField* f) { return f->part == ItemPart::Trailer; }),
              "every trailer field has its place in the line");

} // namespace ulv
