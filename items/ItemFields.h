#pragma once
// The fields of an item, each stated once: its name (the one `ulv items` and
// its JSON use), its member and the part of a list line it belongs to. A
// number's range comes from the member's declaration.
// The table is in record order, which is the order of the JSON; the list's
// readers and writer walk its groups from it.

#include "items/Item.h"
#include "platform/RecordField.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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

// A field of the item (see RecordField.h), the member it is (to find it by),
// and its part of a line. An item has no fixed layout: its fields have no
// offset.
struct ItemField : Field<Item> {
    ItemMember member;
    ItemPart part;

    constexpr bool isText() const { return kind == FieldKind::Text; }
    // The range of a number field, which its member's width and signedness
    // give.
    constexpr long long min() const { return range().min; }
    constexpr long long max() const { return range().max; }
};

#define ULV_ITEM_NUMBER(member, part)                                                                                  \
    ::ulv::ItemField{::ulv::numberField<::ulv::Item, &::ulv::Item::member>(#member, 0), &::ulv::Item::member,        \
                     ::ulv::ItemPart::part}
#define ULV_ITEM_TEXT(member, part)                                                                                    \
    ::ulv::ItemField{::ulv::bytesField<::ulv::Item, ::ulv::FieldKind::Text, &::ulv::Item::member>(#member, 0),      \
                     &::ulv::Item::member, ::ulv::ItemPart::part}

inline constexpr ItemField kItemFields[] = {
    ULV_ITEM_NUMBER(number, Own),       ULV_ITEM_TEXT(name, Own),            ULV_ITEM_NUMBER(meshId, Own),
    ULV_ITEM_NUMBER(dotFirst, DotGroup), ULV_ITEM_NUMBER(dotSecond, DotGroup),
    ULV_ITEM_NUMBER(reqLevel, ReqGroup), ULV_ITEM_NUMBER(reqStr, ReqGroup),  ULV_ITEM_NUMBER(reqInt, ReqGroup),
    ULV_ITEM_NUMBER(reqDex, ReqGroup),   ULV_ITEM_NUMBER(reqCons, ReqGroup),
    ULV_ITEM_NUMBER(gold, Trailer),      ULV_ITEM_NUMBER(type, Trailer),     ULV_ITEM_NUMBER(posMask, Trailer),
    ULV_ITEM_NUMBER(transform, Trailer), ULV_ITEM_NUMBER(effectType, Trailer),
};

#undef ULV_ITEM_NUMBER
#undef ULV_ITEM_TEXT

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
