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

// The fields of a creature's layout from `at`, nested records by their
// members' names ("equip[3].item"); the unused bytes, and the status copy
// that a write takes from the status, are none of the user's.
void addLayout(QList<LabelledValue>& values, std::span<const LayoutField> fields, const unsigned char* at,
               const QString& prefix)
{
    for (const LayoutField& field : fields) {
        const QString name = prefix + QLatin1String(field.name);
        const unsigned char* start = at + field.offset;
        switch (field.kind) {
        case LayoutKind::Unused:
            break;
        case LayoutKind::Text: {
            const auto* text = reinterpret_cast<const char*>(start);
            values.append({name, fromCp1252(std::string_view(text, ::strnlen(text, std::size_t(field.count))))});
            break;
        }
        case LayoutKind::Integer:
            for (int i = 0; i < field.count; ++i)
                values.append({field.count == 1 ? name : QStringLiteral("%1[%2]").arg(name).arg(i),
                               QString::number(readLittle(start + i * field.width, field.width, field.isSigned))});
            break;
        case LayoutKind::Record:
            if (std::strcmp(field.name, "statusCopy") == 0)
                break;
            for (int i = 0; i < field.count; ++i)
                addLayout(values, field.fields, start + i * field.width,
                          field.count == 1 ? QString() : QStringLiteral("%1[%2].").arg(name).arg(i));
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
        if (changed++ == 0)
            first = i;
    }
    if (changed == 0)
        return {};
    if (changed == 1)
        return QStringLiteral("%1 de %2: %3 → %4").arg(before[first].label, record, before[first].text, after[first].text);
    return QStringLiteral("%1: %2 campos").arg(record).arg(changed);
}

QList<LabelledValue> labelledValues(const Mob& record)
{
    QList<LabelledValue> values;
    addLayout(values, kMobLayout, reinterpret_cast<const unsigned char*>(&record), QString());
    return values;
}

QList<LabelledValue> labelledValues(const Spawn& record)
{
    QList<LabelledValue> values;
    for (const SpawnKeyword& keyword : kSpawnKeywords) {
        QString label = QString::fromLatin1(keyword.word.data(), static_cast<qsizetype>(keyword.word.size()));
        label.chop(1); // the colon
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
        values.append({label, field.isText() ? fromCp1252(field.textIn(record)) : QString::number(field.get(record))});
    }
    return values;
}

} // namespace ulv
