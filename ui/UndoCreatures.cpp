// The creature page's history: each change of a creature in memory ("Salvar",
// "Salvar todos", an item slot, "Novo", "Deletar") is a step holding the
// images of the creatures it changed. Undo and redo put those images back
// into the store and never write a file; a creature whose file holds another
// image shows as unsaved. Only the undo of "Deletar" touches the folder: it
// puts the file back from the trash.

#include "ui/CreaturePage.h"

#include "creatures/Creatures.h"
#include "platform/FixedText.h"
#include "platform/LastError.h"
#include "platform/TrashRestore.h"
#include "ui/Controls.h"
#include "ui/ItemSlotDialog.h"
#include "ui/Messages.h"
#include "ui/RecordList.h"

#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace ulv {
namespace {

bool sameImage(const std::optional<Mob>& a, const std::optional<Mob>& b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return std::memcmp(&*a, &*b, sizeof(Mob)) == 0;
}

} // namespace

std::vector<CreaturePage::CreatureChange> CreaturePage::imagesOf(std::initializer_list<std::string> keys) const
{
    std::vector<CreatureChange> changes;
    for (const std::string& key : keys) {
        if (std::any_of(changes.begin(), changes.end(), [&](const CreatureChange& c) { return c.key == key; }))
            continue;
        CreatureChange change{key, std::nullopt, std::nullopt, rowOf(fromCp1252(key))};
        if (const auto found = creatures_.records().find(key); found != creatures_.records().end())
            change.before = *found->second;
        changes.push_back(std::move(change));
    }
    return changes;
}

void CreaturePage::pushStep(std::vector<CreatureChange> changes, QString text, std::string undoFocus)
{
    std::vector<CreatureChange> changed;
    for (CreatureChange& change : changes) {
        if (Mob* record = creatures_.find(change.key))
            change.after = *record;
        if (change.row < 0)
            change.row = rowOf(fromCp1252(change.key));
        if (!sameImage(change.before, change.after))
            changed.push_back(std::move(change));
    }
    if (changed.empty())
        return;
    if (text.isEmpty()) {
        const CreatureChange& first = changed.front();
        const QString name = fromCp1252(first.key);
        if (!first.before)
            text = QStringLiteral("Novo: %1").arg(name);
        else if (!first.after)
            text = QStringLiteral("Deletar %1").arg(name);
        else
            text = changeText(name, labelledValues(*first.before), labelledValues(*first.after));
    }
    undoStack().push(new RecordStep<std::string, Mob>(
        text, std::move(changed),
        [this, focus = std::move(undoFocus)](const std::vector<CreatureChange>& steps, bool undo) {
            applyImages(steps, undo, focus);
        }));
}

void CreaturePage::pushDeleteStep(std::vector<CreatureChange> changes, FileFate fate)
{
    if (changes.empty())
        return;
    const QString text = QStringLiteral("Deletar %1").arg(fromCp1252(changes.front().key));
    undoStack().push(new RecordStep<std::string, Mob>(
        text, std::move(changes), [this, fate](const std::vector<CreatureChange>& steps, bool undo) {
            const bool typed = hasTypedEdits();
            if (undo)
                undoDelete(steps.front(), fate);
            else
                redoDelete(steps.front(), fate);
            emit recordsChanged({fromCp1252(steps.front().key)});
            showChanged(steps.front().key, typed);
            refreshUnsavedMarks();
        }));
}

// The fields are compared with the open creature before its image changes:
// afterwards they would differ from it without anything typed.
void CreaturePage::applyImages(const std::vector<CreatureChange>& changes, bool undo, const std::string& undoFocus)
{
    const bool typed = hasTypedEdits();
    QStringList keys;
    for (const CreatureChange& change : changes) {
        putImage(change, undo ? change.before : change.after);
        keys << fromCp1252(change.key);
    }
    emit recordsChanged(keys);
    showChanged(undo && !undoFocus.empty() ? undoFocus : changes.front().key, typed);
    // Once the fields show the record: the title's mark counts typed edits.
    refreshUnsavedMarks();
}

// A creature that comes back gets its list row back where it stood; one that
// goes leaves the list and the store, and its file (if any) stays.
void CreaturePage::putImage(const CreatureChange& change, const std::optional<Mob>& image)
{
    const QString entry = fromCp1252(change.key);
    Mob* record = creatures_.find(change.key);
    if (!image) {
        if (!record)
            return;
        if (record == open_) {
            setOpen(nullptr);
            clearRecord();
        }
        creatures_.forget(change.key);
        if (const int row = rowOf(entry); row >= 0)
            delete list_->takeItem(row);
        return;
    }
    if (!creatures_.restore(change.key, *image))
        return;
    if (rowOf(entry) < 0)
        list_->insertItem(change.row >= 0 ? std::min(change.row, list_->count()) : list_->count(), entry);
}

// The file comes back from the trash when it is still there, and the record
// is read from it; else the record comes back in memory only, unsaved, and
// the page says why.
void CreaturePage::undoDelete(const CreatureChange& change, FileFate fate)
{
    const QString name = fromCp1252(change.key);
    QString notice;
    if (fate == FileFate::trash && !creatures_.find(change.key)) {
        switch (restoreFromTrash(creatures_.folder() + change.key)) {
        case RestoreOutcome::restored: creatures_.load(change.key); break;
        case RestoreOutcome::notInTrash:
            notice = QStringLiteral("O arquivo de %1 não está mais na lixeira: %1 volta só na memória.").arg(name);
            break;
        case RestoreOutcome::occupied:
            notice = QStringLiteral("Já há outro arquivo %1 na pasta: o da lixeira fica lá, e %1 volta só na memória.")
                         .arg(name);
            break;
        case RestoreOutcome::failed:
            notice = QStringLiteral("Não foi possível tirar %1 da lixeira: %2. %1 volta só na memória.")
                         .arg(name, QString::fromStdString(lastSystemError()));
            break;
        }
    } else if (fate == FileFate::forGood) {
        notice = QStringLiteral("O arquivo de %1 foi deletado para sempre: %1 volta só na memória.").arg(name);
    }
    putImage(change, change.before);
    // Said once the step is done, so that the box's own event loop runs no
    // other undo meanwhile.
    if (!notice.isEmpty())
        QTimer::singleShot(0, this, [notice] { showMessage(notice); });
}

// The file goes again where it went the first time.
void CreaturePage::redoDelete(const CreatureChange& change, FileFate fate)
{
    Mob* record = creatures_.find(change.key);
    if (!record)
        return;
    if (!creatures_.remove(change.key, fate == FileFate::forGood) && creatures_.find(change.key)) {
        const QString text = QStringLiteral("Não foi possível deletar a criatura %1: %2.")
                                 .arg(fromCp1252(change.key), QString::fromStdString(creatures_.lastError()));
        QTimer::singleShot(0, this, [text] { showMessage(text); });
        return;
    }
    if (record == open_) {
        setOpen(nullptr);
        clearRecord();
    }
    if (const int row = rowOf(fromCp1252(change.key)); row >= 0)
        delete list_->takeItem(row);
}

void CreaturePage::showChanged(const std::string& key, bool typed)
{
    Mob* record = creatures_.find(key);
    if (!record || typed)
        return;
    const QString entry = fromCp1252(key);
    if (const int row = rowOf(entry); row >= 0) {
        list_->setCurrentRow(row);
        list_->scrollToItem(list_->item(row));
    }
    setOpen(record, entry);
    showRecord(*record);
}

void CreaturePage::noteSlotBefore()
{
    slotBefore_ = open_ ? imagesOf({toCp1252(openKey_)}) : std::vector<CreatureChange>();
}

void CreaturePage::pushSlotStep()
{
    if (open_)
        creatures_.noteChanged(toCp1252(openKey_));
    pushStep(std::exchange(slotBefore_, {}));
    refreshUnsavedMarks();
}

} // namespace ulv
