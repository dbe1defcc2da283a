// The creature page's writes: saving the open creature or all of them and
// deleting the open one, each through the save conversation; and the work not
// written yet, its marks in the list and the question before it is dropped.

#include "ui/CreaturePage.h"

#include "creatures/Creatures.h"
#include "platform/FixedText.h"
#include "platform/Trash.h"
#include "ui/Busy.h"
#include "ui/Controls.h"
#include "ui/RecordList.h"
#include "ui/SaveConversation.h"

#include <QListWidget>

#include <filesystem>
#include <system_error>

#include <string>
#include <utility>
#include <vector>

namespace ulv {
namespace {

QStringList shownTexts(const std::vector<std::string>& texts)
{
    QStringList shown;
    for (const std::string& text : texts)
        shown << fromCp1252(text);
    return shown;
}

// "a, b, c, d, e e mais 3": the first few names of a long list.
QString firstNames(const std::vector<std::string>& names)
{
    constexpr qsizetype kListed = 5;
    const QStringList shown = shownTexts(names);
    QString text = shown.mid(0, kListed).join(QStringLiteral(", "));
    if (shown.size() > kListed)
        text += QStringLiteral(" e mais %1").arg(shown.size() - kListed);
    return text;
}

// Whether the creature folder holds a file (or a link) named `key`.
bool hasFile(const Creatures& creatures, const std::string& key)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(creatures.folder() + key, error));
}

// "npc/": the creature folder as the status bar names it.
QString shownFolder(const Creatures& creatures)
{
    QString folder = fromCp1252(creatures.folder());
    if (folder.startsWith(QStringLiteral("./")))
        folder.remove(0, 2);
    return folder;
}

} // namespace

bool CreaturePage::mayLeaveOpen()
{
    if (!hasTypedEdits())
        return true;
    const QString question =
        QStringLiteral("As alterações de %1 não foram salvas.").arg(fromCp1252(getFixed(open_->name)));
    if (askToDrop(question, [this] { return writeOpen(); }, [this] { showRecord(*open_); }))
        return true;
    selectOpenRow();
    return false;
}

void CreaturePage::selectOpenRow()
{
    const QList<QListWidgetItem*> rows = list_->findItems(openKey_, Qt::MatchExactly);
    if (open_ && !rows.isEmpty())
        list_->setCurrentItem(rows.front());
}

void CreaturePage::refreshUnsavedMarks()
{
    QSet<QString> unsaved;
    for (const std::string& key : creatures_.unsavedKeys())
        unsaved.insert(fromCp1252(key));
    showUnsavedMarks(std::move(unsaved));
}

// A changed row keeps its text; its font says that it is not written. Only
// the rows whose mark changes are looked up.
void CreaturePage::showUnsavedMarks(QSet<QString> unsaved)
{
    if (unsaved != marked_) {
        QFont changed = list_->font();
        changed.setBold(true);
        changed.setItalic(true);
        const auto mark = [&](const QSet<QString>& entries, const QSet<QString>& others, const QVariant& font) {
            for (const QString& entry : entries)
                if (!others.contains(entry))
                    if (const int row = rowOf(entry); row >= 0)
                        list_->item(row)->setData(Qt::FontRole, font);
        };
        mark(marked_, unsaved, QVariant());
        mark(unsaved, marked_, QVariant(changed));
        marked_ = std::move(unsaved);
    }
    emit unsavedWorkChanged();
}

int CreaturePage::rowOf(const QString& entry) const
{
    if (rowsByTextStale_) {
        rowsByText_.clear();
        rowsByText_.reserve(list_->count());
        for (int row = list_->count() - 1; row >= 0; --row)
            rowsByText_.insert(list_->item(row)->text(), row);
        rowsByTextStale_ = false;
    }
    return rowsByText_.value(entry, -1);
}

void CreaturePage::recountUnsavedWork()
{
    creatures_.noteAllChanged();
    refreshUnsavedMarks();
}

UnsavedWork CreaturePage::unsavedWork() const
{
    QStringList names;
    for (const std::string& key : creatures_.unsavedKeys())
        names.append(fromCp1252(key));
    const bool typed = hasTypedEdits();
    if (typed && !names.contains(openKey_))
        names.append(openKey_);
    UnsavedWork work;
    if (names.size() == 1) {
        work.what = names.front();
        if (typed)
            work.alone = QStringLiteral("As alterações de %1 não foram salvas.").arg(fromCp1252(getFixed(open_->name)));
    } else if (names.size() > 1) {
        work.what = QStringLiteral("%1 criaturas").arg(names.size());
        work.plural = true;
    }
    return work;
}

bool CreaturePage::saveUnsavedWork()
{
    return writeAll();
}

// Deletes only when the selected entry is the creature open on the page.
void CreaturePage::deleteOpen()
{
    if (!open_)
        return;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* entry = list_->item(row);
        if (!entry->isSelected())
            continue;
        const std::string key = toCp1252(entry->text());
        if (creatures_.find(key) != open_)
            continue;
        if (!Creatures::isValidName(key)) {
            showMessage(QStringLiteral("Nome de criatura inválido: %1.").arg(entry->text()));
            return;
        }
        // Where no trash can take the file, it goes for good only with a "Sim".
        const QString shown = entry->text();
        const bool hadFile = hasFile(creatures_, key);
        WriteSteps steps;
        steps.changedOnDisk = [this, &key](const Progress&) {
            return shownTexts(creatures_.changedOnDiskToRemove(key));
        };
        steps.declined = QStringLiteral("Nada foi deletado.");
        // The record is gone when the store removed it: a creature that the
        // last Load did not list (one written under a new name since) goes
        // with a false that is no failure.
        const auto removed = [this, &key](bool forGood) { return creatures_.remove(key, forGood) || !creatures_.find(key); };
        std::vector<CreatureChange> step = imagesOf({key});
        FileFate fate = FileFate::none;
        steps.write = [this, &shown, hadFile, &removed, &fate]() -> WriteOutcome {
            // A creature never written has no file to go anywhere.
            if (removed(false)) {
                fate = hadFile ? FileFate::trash : FileFate::none;
                return wrote(hadFile ? QStringLiteral("%1 foi para a lixeira.").arg(shown)
                                     : QStringLiteral("%1 deletado.").arg(shown));
            }
            if (creatures_.foundNoTrash()) {
                // A trash that cannot take the name is there all the same.
                const QString question =
                    creatures_.lastError() == kNameTooLongForTrash
                        ? QStringLiteral("O nome é longo demais para a lixeira: deletar %1 para sempre?")
                        : QStringLiteral("Não há lixeira para esta pasta: deletar %1 para sempre?");
                if (!askYesNo(question.arg(shown)))
                    return notWritten();
                if (removed(true)) {
                    fate = FileFate::forGood;
                    return wrote(QStringLiteral("%1 deletado.").arg(shown));
                }
            }
            return notWritten(QStringLiteral("Não foi possível deletar a criatura %1: %2.")
                                  .arg(shown, QString::fromStdString(creatures_.lastError())));
        };
        if (!writeUnderLock(*this, creatures_, steps))
            return;
        // The record is gone: the dialog lets go of it before anything else runs.
        setOpen(nullptr);
        delete list_->takeItem(row);
        clearRecord();
        pushDeleteStep(std::move(step), fate);
        refreshUnsavedMarks();
        emit recordsChanged({shown});
        return;
    }
}

void CreaturePage::saveOpen()
{
    writeOpen();
}

bool CreaturePage::writeOpen()
{
    if (!open_)
        return false;
    const QString oldEntry = openKey_;
    const std::string oldKey = toCp1252(openKey_);
    std::vector<CreatureChange> step = imagesOf({oldKey});
    const Mob before = *open_;
    readTypedIntoOpen(step);
    Mob* record = open_;
    // What the fields changed names the step; a new name adds the record
    // that the save puts under it.
    const QString text = changeText(openKey_, labelledValues(before), labelledValues(*record));
    if (const std::string fileName = getFixed(record->name); fileName != oldKey)
        step.push_back(imagesOf({fileName}).front());
    WriteSteps steps;
    steps.changedOnDisk = [this, record](const Progress&) { return shownTexts(creatures_.changedOnDisk(*record)); };
    steps.write = [this, record, &oldKey]() -> WriteOutcome {
        const std::string fileName = getFixed(record->name);
        const QString name = fromCp1252(fileName);
        if (creatures_.save(*record)) {
            // In place, but the disk did not confirm it: said as what it is.
            if (!creatures_.lastError().empty())
                return wrote(QStringLiteral("%1 gravado.").arg(name),
                             QStringLiteral("%1 %2.").arg(name, QString::fromStdString(creatures_.lastError())));
            if (fileName != oldKey && hasFile(creatures_, oldKey))
                return wrote(QStringLiteral("%1 gravado; %2 continua em %3")
                                 .arg(name, fromCp1252(oldKey), shownFolder(creatures_)));
            return wrote(QStringLiteral("%1 gravado.").arg(name));
        }
        return notWritten(QStringLiteral("Não foi possível salvar a criatura %1: %2.")
                              .arg(name, QString::fromStdString(creatures_.lastError())));
    };
    const bool written = writeUnderLock(*this, creatures_, steps);
    if (written)
        followRename();
    pushStep(std::move(step), text, oldKey);
    refreshUnsavedMarks();
    emit recordsChanged({oldEntry, openKey_});
    return written;
}

// A text that is not a number stops the read with the fields before it
// stored: that much is a step too.
void CreaturePage::readTypedIntoOpen(std::vector<CreatureChange>& step)
{
    const std::string key = toCp1252(openKey_);
    try {
        readRecord(*open_);
        creatures_.noteChanged(key);
    } catch (...) {
        creatures_.noteChanged(key);
        pushStep(std::move(step));
        refreshUnsavedMarks();
        throw;
    }
}

// The open creature was written under its name field. When that is not its
// list entry, the file written becomes the open creature, with its row
// selected (added when the list has none), so that the list shows it and
// "Procurar" finds it; the old entry's record goes back to what its file
// holds, or goes with its row when it never had a file.
void CreaturePage::followRename()
{
    const std::string oldKey = toCp1252(openKey_);
    const std::string fileName = getFixed(open_->name);
    if (fileName == oldKey || !creatures_.load(fileName))
        return;
    const QString entry = fromCp1252(fileName);
    QList<QListWidgetItem*> rows = list_->findItems(entry, Qt::MatchExactly);
    if (rows.isEmpty()) {
        list_->addItem(entry);
        rows.append(list_->item(list_->count() - 1));
    }
    list_->setCurrentItem(rows.front());
    list_->scrollToItem(rows.front());
    setOpen(creatures_.find(fileName), entry);
    showRecord(*open_);

    if (hasFile(creatures_, oldKey)) {
        creatures_.load(oldKey);
    } else if (creatures_.remove(oldKey)) {
        for (QListWidgetItem* old : list_->findItems(fromCp1252(oldKey), Qt::MatchExactly))
            delete list_->takeItem(list_->row(old));
    }
}

void CreaturePage::saveAll()
{
    writeAll();
}

// Writes every record as it stands in memory, the open creature with what
// its fields hold, as "Salvar" takes it.
bool CreaturePage::writeAll()
{
    const std::string openKey = toCp1252(openKey_);
    const QString oldEntry = openKey_;
    std::vector<CreatureChange> step;
    QString text;
    if (open_) {
        step = imagesOf({openKey});
        const Mob before = *open_;
        readTypedIntoOpen(step);
        text = changeText(openKey_, labelledValues(before), labelledValues(*open_));
        if (const std::string fileName = getFixed(open_->name); fileName != openKey)
            step.push_back(imagesOf({fileName}).front());
    }
    const QString saving = QStringLiteral("Salvando criaturas…");
    WriteSteps steps;
    // Both the check and the save wait on the disk: they run beside the event loop.
    steps.label = saving;
    steps.changedOnDisk = [this](const Progress& progress) { return shownTexts(creatures_.changedOnDisk(progress)); };
    steps.write = [this, &saving]() -> WriteOutcome {
        SaveAllReport report;
        {
            Busy busy(window(), saving);
            busy.run([&](const Progress& progress) { report = creatures_.saveAll(progress); });
        }
        const int failures = report.notWritten();
        const int written = report.written;
        const int unchanged = report.unchanged;
        WriteOutcome outcome;
        outcome.written = failures == 0;
        outcome.sign = written == 1 ? QStringLiteral("1 criatura gravada (%1 sem alteração).").arg(unchanged)
                                    : QStringLiteral("%1 criaturas gravadas (%2 sem alteração).").arg(written).arg(unchanged);
        // Every file in place, but the disk did not confirm some of them.
        if (failures == 0 && !creatures_.lastError().empty())
            outcome.message = QStringLiteral("%1 criatura(s) %2.")
                                  .arg(QString::number(written), QString::fromStdString(creatures_.lastError()));
        if (failures == 0)
            return outcome;
        const std::vector<std::string>& leftOut = report.leftOut;
        // The reason of the first file that could not be written; records left
        // out have theirs on the next line.
        const std::string& reason = creatures_.lastError();
        outcome.message = reason.empty()
                              ? QStringLiteral("Não foi possível salvar %1 criatura(s).").arg(failures)
                              : QStringLiteral("Não foi possível salvar %1 criatura(s): %2.")
                                    .arg(QString::number(failures), QString::fromStdString(reason));
        if (!leftOut.empty())
            outcome.message += QStringLiteral("\nDeixadas de fora porque outra criatura grava o mesmo arquivo: %1.")
                                   .arg(firstNames(leftOut));
        return outcome;
    };
    // A "Salvar todos" without failures leaves nothing unwritten: no need to
    // look at every record again.
    const bool written = writeUnderLock(*this, creatures_, steps);
    if (written && open_)
        followRename();
    pushStep(std::move(step), text, openKey);
    if (written)
        showUnsavedMarks({});
    else
        refreshUnsavedMarks();
    if (open_)
        emit recordsChanged({oldEntry, openKey_});
    return written;
}

} // namespace ulv
