#pragma once
// The creature record as columns: one single value each (a number, the
// name, or a run of unused bytes), named as `ulv creatures table` and the
// editor's table name them ("gold", "status.level", "equip[3].item",
// "skills[0]"), in file order.

#include "creatures/Mob.h"
#include "platform/RecordField.h"

#include <string>
#include <string_view>
#include <vector>

namespace ulv {

struct MobColumn {
    std::string name;
    const Field<Mob>* field; // a Number, Text or Kept field of kMobFields
    int index;               // the element of its list, or of its group's records

    bool isNumber() const { return field->kind == FieldKind::Number; }
    bool isText() const { return field->kind == FieldKind::Text; }
    bool isKept() const { return field->kind == FieldKind::Kept; }
    long long number(const Mob& record) const { return field->get(record, index); }
    void setNumber(Mob& record, long long value) const { field->set(record, index, value); }
    // Whether `a` comes before `b` in this column: numbers as numbers,
    // texts character by character, as their decoded texts compare.
    bool less(const Mob& a, const Mob& b) const;
    // A text column's value as bytes that compare, byte by byte, as its
    // characters do: what `less` compares, taken out once for a sort.
    std::string textKey(const Mob& record) const;
};

// Every column of the record, the unused bytes' runs included.
const std::vector<MobColumn>& mobColumns();

// The index in mobColumns() of the column named `name`, or -1.
int mobColumnIndex(std::string_view name);

} // namespace ulv
