// The spawn page's history: "Confirmar" and "Novo" are steps holding the
// image of the one entry they changed, "Limpar" a step holding the texts it
// took from the fields. Undo and redo change the entries in memory and never
// the file; the list counts as unsaved wherever the history stands away from
// the point of the last Load or save.

#include "ui/SpawnPage.h"

#include "spawns/Spawns.h"
#include "ui/Controls.h"
#include "ui/RecordList.h"

#include <QLineEdit>

#include <cstring>
#include <utility>

namespace ulv {
namespace {

bool sameImage(const std::optional<Spawn>& a, const Spawn* b)
{
    if (!a || !b)
        return a.has_value() == (b != nullptr);
    return std::memcmp(&*a, b, sizeof(Spawn)) == 0;
}

} // namespace

void SpawnPage::readTypedIntoOpen()
{
    const Spawn before = *open_;
    try {
        readRecord(*open_);
    } catch (...) {
        pushStep(openRow_, before);
        throw;
    }
}

// The entry's number is its list row, but for an entry made by "Novo" before
// the first Load, whose row comes after the placeholder row.
void SpawnPage::pushStep(int number, const std::optional<Spawn>& before, QString text)
{
    Spawn* record = spawns_.find(number);
    if (record != open_ && open_) {
        for (const auto& [key, entry] : spawns_.entries())
            if (entry.get() == open_)
                number = key;
        record = open_;
    }
    if (sameImage(before, record))
        return;
    const std::optional<Spawn> after = record ? std::optional<Spawn>(*record) : std::nullopt;
    const QString name = QStringLiteral("Spawn %1").arg(number);
    if (text.isEmpty() && before && after)
        text = changeText(name, labelledValues(*before), labelledValues(*after));
    std::vector<SpawnChange> changes{{number, before, after}};
    undoStack().push(
        new RecordStep<int, Spawn>(text, std::move(changes), [this](const std::vector<SpawnChange>& steps, bool undo) {
            applyImages(steps, undo);
        }));
}

// The fields are compared with the open entry before its image changes; when
// they hold typed edits they stay, else the entry changed is opened.
void SpawnPage::applyImages(const std::vector<SpawnChange>& changes, bool undo)
{
    const bool typed = hasTypedEdits();
    const SpawnChange& change = changes.front();
    const std::optional<Spawn>& image = undo ? change.before : change.after;
    Spawn* record = spawns_.find(change.key);
    if (!image) {
        if (record && record == open_) {
            open_ = nullptr;
            openRow_ = -1;
            clearRecord();
            noteShownTexts();
        }
        spawns_.dropLast();
        record = nullptr;
    } else {
        if (!record)
            record = spawns_.newSpawn();
        if (record)
            *record = *image;
    }
    refillList();
    if (!record || typed)
        return;
    setOpen(record, change.key);
}

void SpawnPage::clearAsStep()
{
    const QStringList before = editTexts() + shownTexts_;
    clearRecord();
    noteShownTexts();
    const QStringList after = editTexts() + shownTexts_;
    if (before == after)
        return;
    const QString text = open_ ? QStringLiteral("Limpar %1").arg(openName()) : QStringLiteral("Limpar");
    Spawn* cleared = open_;
    undoStack().push(
        new FieldsStep(text, before, after, [this, cleared](const QStringList& from, const QStringList& to) {
            // Only the fields as the step left them, of the same entry, take
            // the other texts: nothing typed since is replaced.
            if (open_ != cleared || editTexts() + shownTexts_ != from)
                return;
            const qsizetype half = to.size() / 2;
            putTexts(to.mid(0, half), to.mid(half));
        }));
}

void SpawnPage::putTexts(const QStringList& texts, const QStringList& shown)
{
    for (std::size_t i = 0; i < rows_.size() && static_cast<qsizetype>(i) < texts.size(); ++i)
        rows_[i].edit->setText(texts[static_cast<qsizetype>(i)]);
    shownTexts_ = shown;
}

} // namespace ulv
