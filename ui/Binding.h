#pragma once
// Binds the edits of a page or dialog to integer fields of a record: one line
// {&Owner::Edit, Field::name} per field, and show, read and clear loops that
// visit the table in its order.

#include "creatures/MobFields.h"
#include "platform/Numbers.h"

#include <QLineEdit>
#include <QString>

#include <span>

namespace ulv {

template <typename Owner, typename Record>
struct EditField {
    QLineEdit* Owner::*edit;
    IntField<Record> field;
};

template <typename Owner, typename Record>
void showFields(Owner& owner, std::span<const EditField<Owner, Record>> table, const Record& record)
{
    for (const auto& bound : table)
        (owner.*bound.edit)->setText(QString::number(bound.field.get(record)));
}

// Each field takes its value right after its own conversion: a text that is
// not a number throws there, with the fields before it already stored.
template <typename Owner, typename Record>
void readFields(const Owner& owner, std::span<const EditField<Owner, Record>> table, Record& record)
{
    for (const auto& bound : table)
        bound.field.set(record, strToInt((owner.*bound.edit)->text().toStdString()));
}

template <typename Owner, typename Record>
void clearFields(Owner& owner, std::span<const EditField<Owner, Record>> table, const QString& text)
{
    for (const auto& bound : table)
        (owner.*bound.edit)->setText(text);
}

} // namespace ulv
