#pragma once
// Binds the edits of a page or dialog to the fields of a record. A row names
// the edit (the page's member and its objectName), its caption, the length a
// user may type and the record's field; the page takes its edits from its
// form by the rows and shows, reads and clears the record with the loops
// below, which visit a table in its order.
//
// A field is either a number, with get(record) and set(record, value) (the
// layout fields of the creature record, or a plain member named by
// memberField), or a text, with text(record) and read(record, text).

#include "platform/Numbers.h"

#include <QLineEdit>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <type_traits>

namespace ulv {

// QLineEdit's own "no limit".
inline constexpr int kNoLimit = 32767;

template <typename Owner, typename Field>
struct Row {
    QLineEdit* Owner::*edit;
    const char* name;    // the edit's objectName
    const char* caption; // its label; null where the layout labels a group of edits
    int length;          // what the user may type; kNoLimit for no limit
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

// The edit of a row: the owner's member that the row names, or the edit
// itself in a row made for one page.
template <typename Owner, typename TableRow>
QLineEdit* editOf(const Owner& owner, const TableRow& row)
{
    if constexpr (std::is_pointer_v<decltype(row.edit)>)
        return row.edit;
    else
        return owner.*row.edit;
}

template <typename Field, typename Record>
QString fieldText(const Field& field, const Record& record)
{
    if constexpr (requires { field.text(record); })
        return field.text(record);
    else
        return QString::number(field.get(record));
}

// A number goes through the strict conversion, which throws on a text that
// is not a number.
template <typename Field, typename Record>
void storeField(const Field& field, Record& record, const QString& text)
{
    if constexpr (requires { field.read(record, text); })
        field.read(record, text);
    else
        field.set(record, strToInt(text.toStdString()));
}

// How a shown value meets the row's length: cut to it, as the edit does, or
// shown whole (the length then bounds typing only).
enum class Fit { Cut, Whole };

template <typename Owner, typename Table, typename Record>
void showFields(Owner& owner, const Table& table, const Record& record, Fit fit = Fit::Cut)
{
    for (const auto& row : table) {
        const QString text = fieldText(row.field, record);
        QLineEdit* edit = editOf(owner, row);
        if (fit == Fit::Whole)
            edit->setMaxLength(std::max(row.length, static_cast<int>(text.size())));
        edit->setText(text);
    }
}

// Each field takes its value right after its own conversion: a text that is
// not a number throws there, with the fields before it already stored.
template <typename Owner, typename Table, typename Record>
void readFields(const Owner& owner, const Table& table, Record& record)
{
    for (const auto& row : table)
        storeField(row.field, record, editOf(owner, row)->text());
}

template <typename Owner, typename Table>
void clearFields(Owner& owner, const Table& table, const QString& text, Fit fit = Fit::Cut)
{
    for (const auto& row : table) {
        QLineEdit* edit = editOf(owner, row);
        if (fit == Fit::Whole)
            edit->setMaxLength(std::max(row.length, static_cast<int>(text.size())));
        edit->setText(text);
    }
}

// Takes the edit of each row from the form under `form`, found by its
// objectName, and gives it the row's length.
template <typename Owner, typename Table>
void bindEdits(Owner& owner, const Table& table, const QWidget& form)
{
    for (const auto& row : table) {
        auto* edit = form.findChild<QLineEdit*>(QLatin1String(row.name));
        if (!edit)
            qFatal("the form has no edit named %s", row.name);
        if (row.length != kNoLimit)
            edit->setMaxLength(row.length);
        owner.*row.edit = edit;
    }
}

} // namespace ulv
