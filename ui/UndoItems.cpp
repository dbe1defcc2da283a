// The item page's history: "Confirmar", "Novo", an add inserted, changed or
// deleted and a position turned on or off are steps holding the image of the
// one item they changed, "Limpar" a step holding the texts it took from the
// fields. Undo and redo change the items in memory and never a file; the
// list counts as unsaved wherever the history stands away from the point of
// the last load or save.

#include "ui/ItemPage.h"

#include "items/Items.h"
#include "ui/Controls.h"
#include "ui/ItemAddsBox.h"
#include "ui/ItemListBox.h"
#include "ui/ItemPositionsBox.h"

#include <QComboBox>
#include <QLineEdit>

#include <utility>

namespace ulv {

void ItemPage::readTypedIntoOpen()
{
    const Item before = *open_;
    try {
        readRecord(*open_);
    } catch (...) {
        pushStep(before);
        throw;
    }
}

void ItemPage::pushStep(const Item& before, QString text)
{
    if (!open_ || before == *open_)
        return;
    int key = openRow_;
    if (items_.find(key) != open_)
        for (const auto& [position, item] : items_.items())
            if (&item == open_)
                key = position;
    if (text.isEmpty()) {
        const QString name = fromCp1252(before.name);
        text = changeText(name.isEmpty() ? QStringLiteral("Item %1").arg(before.number) : name, labelledValues(before),
                          labelledValues(*open_));
    }
    std::vector<ItemChange> changes{{key, before, *open_}};
    undoStack().push(
        new RecordStep<int, Item>(text, std::move(changes), [this](const std::vector<ItemChange>& steps, bool undo) {
            applyImages(steps, undo);
        }));
}

void ItemPage::pushNewStep(int key, int wasOpen)
{
    const Item* record = items_.find(key);
    if (!record)
        return;
    std::vector<ItemChange> changes{{key, std::nullopt, *record}};
    undoStack().push(new RecordStep<int, Item>(
        QStringLiteral("Novo: Item %1").arg(record->number), std::move(changes),
        [this, wasOpen](const std::vector<ItemChange>& steps, bool undo) { applyImages(steps, undo, wasOpen); }));
}

// The fields are compared with the open item before its image changes; when
// they hold typed edits they stay (the adds and positions, which are never
// typed, show the item as it is now), else the item changed is opened. An
// item made by "Novo" is the last one whenever its step is undone or redone,
// as the steps after it are undone first.
void ItemPage::applyImages(const std::vector<ItemChange>& changes, bool undo, int undoFocus)
{
    const bool typed = hasTypedEdits();
    const ItemChange& change = changes.front();
    const int count = static_cast<int>(items_.items().size());
    Item* record = items_.find(change.key);
    const std::optional<Item>& image = undo ? change.before : change.after;
    if (!image) {
        if (!record || change.key != count - 1)
            return;
        const bool wasOpen = record == open_;
        if (wasOpen) {
            open_ = nullptr;
            openRow_ = -1;
        }
        items_.dropLast();
        refillList();
        // Typed edits of another item stay; those of the item gone go with it.
        if (!typed || wasOpen)
            showOpen(undoFocus);
        return;
    }
    if (!record) {
        if (change.key != count)
            return;
        record = items_.add(image->number);
    }
    *record = *image;
    refillList();
    if (typed) {
        if (record == open_) {
            positions_->show(record->posMask);
            adds_->show(*record);
        }
        return;
    }
    showOpen(change.key);
}

void ItemPage::clearAsStep()
{
    const QStringList before = fieldTexts() + shownTexts_;
    clearRecord();
    noteShownTexts();
    const QStringList after = fieldTexts() + shownTexts_;
    if (before == after)
        return;
    const QString text = open_ ? QStringLiteral("Limpar %1").arg(openName()) : QStringLiteral("Limpar");
    Item* cleared = open_;
    undoStack().push(
        new FieldsStep(text, before, after, [this, cleared](const QStringList& from, const QStringList& to) {
            // Only the fields as the step left them, of the same item, take the
            // other texts: nothing typed since is replaced.
            if (open_ != cleared || fieldTexts() + shownTexts_ != from)
                return;
            const qsizetype half = to.size() / 2;
            putTexts(to.mid(0, half), to.mid(half));
        }));
}

} // namespace ulv
