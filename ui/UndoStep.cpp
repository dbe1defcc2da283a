/*
 * Turns records into lists of labelled texts and names a history step by comparing two of them.
 * Each labelledValues overload walks its record type's field table in table order, so two lists
 * made from the same type match index by index. changeText depends on that: it pairs values by
 * position and does not compare labels. Creature fields can nest, so their walk recurses through
 * addFields, while spawns and items give one value per table entry.
 */
#include "ui/UndoStep.h"

#include "creatures/MobFields.h"
#include "items/ItemFields.h"
#include "platform/FixedText.h"
#include "spawns/Spawn.h"
#include "ui/Controls.h"

#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

namespace ulv {
namespace {

// The fields of a creature, nested records by their members' names
// ("equip[3].item"); the kept bytes, and the status copy that a write takes
// from the status, are none of the user's.
void addFields(QList<LabelledValue>& values, std::span<const Field<Mob>> fields, int element, const QString& prefix,
               const Mob& record)
{
    for (const Field<Mob>& f : fields) {
        const QString name = prefix + QString::fromLatin1(f.name.data(), static_cast<qsizetype>(f.name.size()));
        switch (f.kind) {
        case FieldKind::Kept: break;
        case FieldKind::Text: {
            const std::string bytes = f.bytes(record);
            // Stops at the first NUL, or at the field's full size when the text fills it, so a
            // change after the NUL does not show.
            values.append({name, fromCp1252(std::string_view(bytes.data(), ::strnlen(bytes.data(), bytes.size())))});
            break;
        }
        case FieldKind::Number:
            if (f.count == 1)
                values.append({name, QString::number(f.get(record, element))});
            else
                for (int i = 0; i < f.count; ++i)
                    values.append({QStringLiteral("%1[%2]").arg(name).arg(i), QString::number(f.get(record, i))});
            break;
        case FieldKind::Group:
            // Were the copy listed, one status value changed in both places would count as two
            // fields and lose its "before → after" name.
            if (f.name == "statusCopy")
                break;
            // For a repeated group, i goes down as `element`, so a single number inside it is read
            // from the same element its label names.
            if (f.count == 1)
                addFields(values, f.fields, 0, QString(), record);
            else
                for (int i = 0; i < f.count; ++i)
                    addFields(values, f.fields, i, QStringLiteral("%1[%2].").arg(name).arg(i), record);
            break;
        }
    }
}

} // namespace

QString changeText(const QString& record, const QList<LabelledValue>& before, const QList<LabelledValue>& after)
{
    int changed = 0;
    qsizetype first = -1;
    for (qsizetype i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i].text == after[i].text)
            continue;
        // Only the first difference sets `first`; later ones just raise the count.
        if (changed++ == 0)
            first = i;
    }
    if (changed == 0)
        return {};
    // One arg call fills all four places at once, so a value text holding "%1" is shown as it
    // stands.
    if (changed == 1)
        return QStringLiteral("%1 de %2: %3 → %4")
            .arg(before[first].label, record, before[first].text, after[first].text);
    return QStringLiteral("%1: %2 campos").arg(record).arg(changed);
}

QList<LabelledValue> labelledValues(const Mob& record)
{
    QList<LabelledValue> values;
    addFields(values, kMobFields, 0, QString(), record);
    return values;
}

QList<LabelledValue> labelledValues(const Spawn& record)
{
    QList<LabelledValue> values;
    for (const SpawnKeyword& keyword : kSpawnKeywords) {
        QString label = QString::fromLatin1(keyword.word.data(), static_cast<qsizetype>(keyword.word.size()));
        label.chop(1); // the colon
        // The field is a variant of member pointers; `if constexpr` compiles only the branch that
        // fits each member's type, and both give a QString, as visit needs one return type.
        const QString text = std::visit(
            [&record](auto member) {
                const auto& value = record.*member;
                if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(value)>>)
                    return QString::number(value);
                else
                    return fromCp1252(getFixed(value));
            },
            keyword.field);
        values.append({label, text});
    }
    return values;
}

QList<LabelledValue> labelledValues(const Item& record)
{
    QList<LabelledValue> values;
    for (const ItemField& field : kItemFields) {
        const QString label = QString::fromLatin1(field.name.data(), static_cast<qsizetype>(field.name.size()));
        values.append({label, field.isText() ? fromCp1252(field.bytes(record)) : QString::number(field.get(record))});
    }
    return values;
}

} // namespace ulv
