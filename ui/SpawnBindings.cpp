// The spawn page's fields: one edit per keyword of the entry, found in the
// form by its name, and showing, reading and clearing the open entry through
// them.

#include "ui/SpawnPage.h"

#include "platform/CodePage.h"
#include "platform/FixedText.h"
#include "platform/Numbers.h"
#include "spawns/Spawn.h"
#include "ui/Binding.h"
#include "ui/Controls.h"

#include <QLineEdit>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ulv {
namespace {

// The texts the edits start with.
constexpr char kNumberDefault[] = "0";
constexpr char kActionDefault[] = "qel ulv is top.";

// What an edit of the form has of its own: the plain numbers take as many
// digits as it has room for (the route points' numbers take any), and the
// names start with a text of the form.
struct OwnEdit {
    std::string_view word;
    int length;
    const char* text;
};
constexpr OwnEdit kOwnEdits[] = {
    {"MinuteGenerate:", 4, kNumberDefault}, {"MaxNumMob:", 3, kNumberDefault}, {"MinGroup:", 3, kNumberDefault},
    {"MaxGroup:", 3, kNumberDefault},       {"Formation:", 2, kNumberDefault}, {"RouteType:", 2, kNumberDefault},
    {"Leader:", 16, "troll"},               {"Follower:", 16, "troll_"},
};

// The edit's length and start text: its own, or else a number's (any length,
// "0") or a text's (as many characters as its field holds, the action text).
std::pair<int, const char*> editLook(const SpawnKeyword& keyword)
{
    for (const OwnEdit& own : kOwnEdits)
        if (own.word == keyword.word)
            return {own.length, own.text};
    const Field<Spawn>& field = spawnField(keyword);
    if (field.kind == FieldKind::Text)
        return {field.width, kActionDefault};
    return {kNoLimit, kNumberDefault};
}

// Where a field lies in the record.
std::ptrdiff_t offsetInRecord(const SpawnField& field)
{
    static const Spawn probe{};
    return std::visit(
        [](auto member) {
            return reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe);
        },
        field);
}

// An edit's label: its accessible name, without the number that tells apart
// the edits under one label ("Posição 1").
QString labelOf(const QLineEdit& edit)
{
    QString label = edit.accessibleName();
    const qsizetype space = label.lastIndexOf(QLatin1Char(' '));
    if (space > 0 && label.mid(space + 1).toInt() > 0)
        label.truncate(space);
    return label;
}

} // namespace

// Each keyword's edit is "Edit" and the keyword without its colon. The rows
// go in record order, the order readRecord converts them in.
void SpawnPage::takeEdits()
{
    std::vector<const SpawnKeyword*> keywords;
    for (const SpawnKeyword& keyword : spawnKeywords())
        keywords.push_back(&keyword);
    std::ranges::sort(keywords, {}, [](const SpawnKeyword* k) { return offsetInRecord(k->field); });
    for (const SpawnKeyword* keyword : keywords) {
        const QString name = QStringLiteral("Edit") + QLatin1String(keyword->word.substr(0, keyword->word.size() - 1));
        auto* edit = findChild<QLineEdit*>(name);
        if (!edit)
            qFatal("the form has no edit named %s", qPrintable(name));
        const auto [length, text] = editLook(*keyword);
        if (length != kNoLimit)
            edit->setMaxLength(length);
        if (spawnField(*keyword).kind != FieldKind::Text)
            WholeValueTip::follow(edit);
        rows_.push_back({edit, labelOf(*edit), length, spawnField(*keyword), text});
    }
}

// The lengths bound typing only: a value longer than its edit's length (a
// MaxNumMob of 1000 in a three-character edit) is shown whole, so confirming
// the entry does not cut it.
void SpawnPage::showRecord(const Spawn& record)
{
    showFields(*this, rows_, record);
}

// A number that does not fit its field is refused with nothing stored; a
// text that is not a number ends the read there, with the fields before it
// already stored.
void SpawnPage::readRecord(Spawn& record) const
{
    readFields(*this, rows_, record);
}

void SpawnPage::clearRecord()
{
    clearFields(*this, rows_, QString());
}

// The texts the edits start with, and their lengths.
void SpawnPage::showStartFields()
{
    for (const EditRow& row : rows_) {
        row.edit->setMaxLength(row.length);
        row.edit->setText(QString::fromUtf8(row.initial));
    }
}

} // namespace ulv
