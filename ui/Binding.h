#pragma once
// Binds the edits of a page or dialog to integer fields of a record: one line
// {&Owner::Edit, field} per field, and show, read and clear loops that visit
// the table in its order. A field is anything with get(record) and
// set(record, value): the layout fields of the creature record, or a plain
// member named by memberField.

#include "platform/Numbers.h"

#include <QLineEdit>
#include <QString>

#include <type_traits>

namespace ulv {

template <typename Owner, typename Field>
struct EditField {
    QLineEdit* Owner::*edit;
    Field field;
};

// An integer member of a record; set keeps the low bits of the value.
template <typename Record>
struct MemberField {
    long long (*get)(const Record&);
    void (*set)(Record&, long long);
};

template <typename>
struct MemberOf;
template <typename Record, typename Type>
struct MemberOf<Type Record::*> {
    using R = Record;
    using T = Type;
};

template <auto member>
constexpr auto memberField()
{
    using R = typename MemberOf<decltype(member)>::R;
    using T = typename MemberOf<decltype(member)>::T;
    static_assert(std::is_integral_v<T>, "integer members only");
    return MemberField<R>{[](const R& record) -> long long { return record.*member; },
                          [](R& record, long long value) { record.*member = static_cast<T>(value); }};
}

template <typename Owner, typename Table, typename Record>
void showFields(Owner& owner, const Table& table, const Record& record)
{
    for (const auto& bound : table)
        (owner.*bound.edit)->setText(QString::number(bound.field.get(record)));
}

// Each field takes its value right after its own conversion: a text that is
// not a number throws there, with the fields before it already stored.
template <typename Owner, typename Table, typename Record>
void readFields(const Owner& owner, const Table& table, Record& record)
{
    for (const auto& bound : table)
        bound.field.set(record, strToInt((owner.*bound.edit)->text().toStdString()));
}

template <typename Owner, typename Table>
void clearFields(Owner& owner, const Table& table, const QString& text)
{
    for (const auto& bound : table)
        (owner.*bound.edit)->setText(text);
}

} // namespace ulv
