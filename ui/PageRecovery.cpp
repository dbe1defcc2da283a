// The pages' part in the two guards of the user's work: reading files again
// that another program changed on disk, and the recovery file's state of
// each page, taken and put back. What is put back is unsaved work in memory,
// never written by itself.

#include "creatures/Creatures.h"
#include "creatures/Mob.h"
#include "items/ItemCsv.h"
#include "items/Items.h"
#include "platform/SafeSave.h"
#include "spawns/Spawns.h"
#include "ui/CodePageText.h"
#include "ui/CreaturePage.h"
#include "ui/ItemLoadBox.h"
#include "ui/ItemListBox.h"
#include "ui/ItemPage.h"
#include "ui/RecordList.h"
#include "ui/SaveConversation.h"
#include "ui/SpawnPage.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace ulv {
namespace {

const QString kEditPrefix = QStringLiteral("edit:");
const QString kChoicePrefix = QStringLiteral("choice:");

// The texts of the page's edits and the choices of its boxes, by objectName;
// Qt's own inner controls are left out.
QMap<QString, QString> typedTexts(const QWidget& page)
{
    QMap<QString, QString> texts;
    for (const QLineEdit* edit : page.findChildren<QLineEdit*>()) {
        const QString name = edit->objectName();
        if (!name.isEmpty() && !name.startsWith(QStringLiteral("qt_")))
            texts.insert(kEditPrefix + name, edit->text());
    }
    for (const QComboBox* box : page.findChildren<QComboBox*>()) {
        const QString name = box->objectName();
        if (!name.isEmpty() && !name.startsWith(QStringLiteral("qt_")))
            texts.insert(kChoicePrefix + name, QString::number(box->currentIndex()));
    }
    return texts;
}

// Puts texts and choices back into the controls still named so; others are
// passed over.
void putTypedTexts(QWidget& page, const QMap<QString, QString>& texts)
{
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (it.key().startsWith(kEditPrefix)) {
            if (auto* edit = page.findChild<QLineEdit*>(it.key().mid(kEditPrefix.size())))
                edit->setText(it.value());
        } else if (it.key().startsWith(kChoicePrefix)) {
            auto* box = page.findChild<QComboBox*>(it.key().mid(kChoicePrefix.size()));
            const int index = it.value().toInt();
            if (box && index >= -1 && index < box->count())
                box->setCurrentIndex(index);
        }
    }
}

// A list's text in a file of its own, for the list's reader.
class ListFile {
public:
    explicit ListFile(const std::string& text)
    {
        if (!folder_.isValid())
            return;
        path_ = QFile::encodeName(folder_.filePath(QStringLiteral("list"))).toStdString();
        if (!replaceFile(path_, text))
            path_.clear();
    }
    // Empty when the file could not be written.
    const std::string& path() const { return path_; }

private:
    QTemporaryDir folder_;
    std::string path_;
};

// The key of a creature file that changedOnDisk names ("./npc/Kobold").
std::string creatureKey(const Creatures& creatures, const QString& file)
{
    std::string key = toCp1252(file);
    if (key.starts_with(creatures.folder()))
        key.erase(0, creatures.folder().size());
    return key;
}

} // namespace

// ---- creatures -----------------------------------------------------------

bool CreaturePage::reloadFromDisk(const QStringList& files, bool ask)
{
    if (ask && !askToDropUnsaved({this}))
        return false;
    QStringList reloaded;
    for (const QString& file : files) {
        const std::string key = creatureKey(creatures_, file);
        const bool wasOpen = open_ && toCp1252(openKey_) == key;
        const QString entry = fromCp1252(key);
        reloaded << entry;
        // The record goes with its file's new bytes: the page lets go of it first.
        if (wasOpen)
            setOpen(nullptr);
        if (!creatures_.load(key))
            continue;
        if (list_->findItems(entry, Qt::MatchExactly).isEmpty())
            list_->addItem(entry);
        if (wasOpen) {
            setOpen(creatures_.find(key), entry);
            showRecord(*open_);
        }
    }
    // An open creature left without its record shows nothing of it.
    if (!open_)
        clearRecord();
    refreshUnsavedMarks();
    emit recordsChanged(reloaded);
    return true;
}

PageRecovery CreaturePage::recoveryState() const
{
    PageRecovery state;
    for (const std::string& key : creatures_.unsavedKeys()) {
        const auto found = creatures_.records().find(key);
        if (found == creatures_.records().end())
            continue;
        const Mob& record = *found->second;
        state.records.emplace_back(key, std::string(reinterpret_cast<const char*>(&record), sizeof record));
    }
    if (hasTypedEdits()) {
        state.open = openKey_;
        state.typed = typedTexts(*this);
    }
    return state;
}

void CreaturePage::restoreRecovery(const PageRecovery& state)
{
    if (creatures_.names().empty())
        load();
    QStringList restored;
    for (const auto& [key, image] : state.records) {
        if (image.size() != sizeof(Mob))
            continue;
        restored << fromCp1252(key);
        Mob* record = creatures_.find(key);
        if (!record) {
            record = creatures_.create(key);
            if (!record)
                continue;
            list_->addItem(fromCp1252(key));
        }
        std::memcpy(static_cast<void*>(record), image.data(), sizeof(Mob));
        creatures_.noteChanged(key);
    }
    if (!state.open.isEmpty()) {
        if (Mob* record = creatures_.find(toCp1252(state.open))) {
            const QList<QListWidgetItem*> rows = list_->findItems(state.open, Qt::MatchExactly);
            if (!rows.isEmpty()) {
                list_->setCurrentItem(rows.front());
                list_->scrollToItem(rows.front());
            }
            setOpen(record, state.open);
            showRecord(*record);
            putTypedTexts(*this, state.typed);
        }
    }
    refreshUnsavedMarks();
    emit recordsChanged(restored);
}

// ---- spawns --------------------------------------------------------------

bool SpawnPage::reloadFromDisk(const QStringList&, bool ask)
{
    if (!ask) {
        // "Recarregar do disco" drops the list's changes and typed edits.
        open_ = nullptr;
        openRow_ = -1;
        setListChanged(false);
    }
    const bool wasChanged = unsavedWork().any();
    load();
    return !wasChanged || !unsavedWork().any();
}

// The entries go as their images, each under its number: the list's text
// would leave out what a save leaves out (an entry that fails the save
// test, a point that is not valid), and all of that is the user's work.
static_assert(std::is_trivially_copyable_v<Spawn>);

PageRecovery SpawnPage::recoveryState() const
{
    PageRecovery state;
    if (listChanged_)
        for (const auto& [number, entry] : spawns_.entries())
            state.records.emplace_back(std::to_string(number),
                                       std::string(reinterpret_cast<const char*>(entry.get()), sizeof(Spawn)));
    if (hasTypedEdits()) {
        state.open = QString::number(openRow_);
        state.typed = typedTexts(*this);
    }
    return state;
}

void SpawnPage::restoreRecovery(const PageRecovery& state)
{
    if (spawns_.path().empty())
        load();
    for (const auto& [key, image] : state.records) {
        bool numbered = false;
        const int number = QString::fromStdString(key).toInt(&numbered);
        if (!numbered || image.size() != sizeof(Spawn))
            continue;
        Spawn* entry = spawns_.find(number);
        // The entries are numbered without gaps: a new one takes the next number.
        if (!entry && number == static_cast<int>(spawns_.entries().size()))
            entry = spawns_.newSpawn();
        if (entry)
            std::memcpy(static_cast<void*>(entry), image.data(), sizeof(Spawn));
    }
    if (!state.records.empty()) {
        refillList();
        // The entries put back are no step: no undo may reach a point that
        // counts as written while they are not.
        undoStack().resetClean();
        setListChanged(true);
    }
    if (!state.open.isEmpty()) {
        const int row = state.open.toInt();
        if (Spawn* record = spawns_.find(row)) {
            setOpen(record, row);
            putTypedTexts(*this, state.typed);
        }
    }
}

// ---- items ---------------------------------------------------------------

bool ItemPage::reloadFromDisk(const QStringList&, bool ask)
{
    if (ask && !askToDropUnsaved({this}))
        return false;
    // What was asked about, or dropped with "Recarregar do disco", is not asked again.
    open_ = nullptr;
    openRow_ = -1;
    setListChanged(false);
    loadBox_->setPath(QFile::decodeName(QByteArray::fromStdString(items_.path())));
    loadList();
    return true;
}

PageRecovery ItemPage::recoveryState() const
{
    PageRecovery state;
    if (listChanged_) {
        writeItemLines(items_.items(), [&state](std::string_view piece) {
            state.list.append(piece);
            return true;
        });
        // An emptied list still holds its change.
        if (state.list.empty())
            state.list = "\r\n";
    }
    if (hasTypedEdits()) {
        state.open = QString::number(openRow_);
        state.typed = typedTexts(*this);
    }
    if (state.any())
        state.file = QFile::decodeName(QByteArray::fromStdString(items_.path()));
    return state;
}

// The list is read from the recovered text as from the file it stands for,
// which the next "Salvar" names.
void ItemPage::restoreRecovery(const PageRecovery& state)
{
    if (!state.list.empty()) {
        const ListFile file(state.list);
        if (file.path().empty())
            return;
        const QString original = state.file;
        loadBox_->setPath(QFile::decodeName(QByteArray::fromStdString(file.path())));
        loadList();
        items_.setPath(QFile::encodeName(original).toStdString());
        loadBox_->setPath(original);
        // The list put back is no step: no undo may reach a point that counts
        // as written while it is not.
        undoStack().resetClean();
        setListChanged(true);
        emit loaded();
    } else if (items_.items().empty() && !state.file.isEmpty()) {
        loadBox_->setPath(state.file);
        loadList();
    }
    if (!state.open.isEmpty()) {
        const int row = state.open.toInt();
        if (Item* record = items_.find(row)) {
            list_->setCurrentRow(row);
            open_ = record;
            openRow_ = row;
            showRecord(*record);
            noteShownTexts();
            putTypedTexts(*this, state.typed);
        }
    }
}

} // namespace ulv
