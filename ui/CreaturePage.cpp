// The "Criaturas" page: the creature list and its actions on the left, one
// creature's fields, equipment and drops on the right (laid out by its
// form). Here the page is built and the list is loaded, searched and added
// to; the fields' binding is in CreatureBindings.cpp, the writes and the
// unsaved work in CreatureSaves.cpp.

#include "ui/CreaturePage.h"

#include "creatures/Creatures.h"
#include "platform/Folder.h"
#include "ui/Busy.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/ItemSlotDialog.h"
#include "ui/ListFilter.h"
#include "ui/RecordList.h"
#include "ui/SaveConversation.h"
#include "ui/WhereUsed.h"
#include "ui_CreaturePage.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ulv {
namespace {

const std::string kCreatureFolder = Creatures::kDefaultFolder;

// The drop tabs, eight to the width of the inventory: a condensed caption
// with little padding keeps every one of them whole. A form declares no
// font stretch, so the tab bar is narrowed here.
void narrowTabs(QTabWidget* tabs)
{
    QFont condensed = tabs->tabBar()->font();
    condensed.setStretch(QFont::Condensed);
    tabs->tabBar()->setFont(condensed);
    tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 4px; }"));
}

// The item-slot button named `name` in the form; its Tag picks the slot its
// shared handler edits.
QPushButton* slotButton(const QWidget& form, const QString& name, int tag)
{
    auto* button = form.findChild<QPushButton*>(name);
    button->setProperty("Tag", tag);
    return button;
}

} // namespace

// ---- page construction ----------------------------------------------------

// The form lays the controls out; the rows take the edits from it.
CreaturePage::CreaturePage(Creatures& creatures, ItemSlotDialog& slotDialog, QWidget* parent)
    : EditorPage(parent), creatures_(creatures), slotDialog_(slotDialog)
{
    Ui::CreaturePage form;
    form.setupUi(this);
    bindFieldEdits();
    searchEdit_ = form.SearchMob;
    searchButton_ = form.Button1;
    saveButton_ = form.SaveMob;
    saveAllButton_ = form.SaveAllMobs;
    deleteButton_ = form.DeleteMob;
    newButton_ = form.NewMob;
    list_ = form.ListBox1;
    list_->setLook(RecordList::Look::Teal);
    // The rows by their texts are found again once rows come, go or move.
    const auto rowsMoved = [this] { rowsByTextStale_ = true; };
    QAbstractItemModel* rows = list_->model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, rowsMoved);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, rowsMoved);
    connect(rows, &QAbstractItemModel::rowsMoved, this, rowsMoved);
    connect(rows, &QAbstractItemModel::modelReset, this, rowsMoved);
    connect(rows, &QAbstractItemModel::layoutChanged, this, rowsMoved);
    newNameEdit_ = form.NameOnUseMob;
    countLabel_ = form.Label62;
    progressBar_ = form.ProgressBar1;
    loadButton_ = form.Button29;
    nameEdit_ = form.EditMobName;
    mobIdButton_ = slotButton(*this, QStringLiteral("MobID"), 0);
    conditionEdits_ = {form.Edit36, form.Edit38, form.Edit37, form.Edit39};
    for (int k = 0; k < 64; ++k)
        dropButtons_[k] = slotButton(*this, QStringLiteral("Invent_%1").arg(k + 1), k);
    for (int k = 0; k < 15; ++k)
        equipButtons_[k] = slotButton(*this, QStringLiteral("Equip_%1").arg(k + 1), k);
    narrowTabs(form.DropPages);

    connectClicked(loadButton_, this, &CreaturePage::load);
    setUpSearch();
    list_->onOpen([this] { openSelected(); });
    connectClicked(newButton_, this, &CreaturePage::newCreature);
    connectClicked(deleteButton_, this, &CreaturePage::deleteOpen);
    connectClicked(saveButton_, this, &CreaturePage::saveOpen);
    connectClicked(saveAllButton_, this, &CreaturePage::saveAll);
    // An item slot written from the dialog changes the record in memory: a step.
    connect(&slotDialog_, &ItemSlotDialog::aboutToWriteSlot, this, [this] { noteSlotBefore(); });
    connect(&slotDialog_, &ItemSlotDialog::slotWritten, this, [this] { pushSlotStep(); });
    connect(&slotDialog_, &ItemSlotDialog::slotWritten, this, [this] {
        if (open_)
            emit recordsChanged({openKey_});
    });
    connectClicked(mobIdButton_, this, &CreaturePage::editMobIdSlot);
    for (QPushButton* button : dropButtons_)
        connectClicked(button, this, &CreaturePage::editDropSlot);
    for (QPushButton* button : equipButtons_)
        connectClicked(button, this, &CreaturePage::editEquipSlot);
}

// The texts the page was built with; the list empty and no creature open.
void CreaturePage::reset()
{
    undoStack().clear();
    setOpen(nullptr);
    list_->clear();
    list_->clearFilter();
    marked_.clear();
    searchEdit_->clear();
    newNameEdit_->hide();
    newNameEdit_->clear();
    newButton_->setText(QStringLiteral("Novo"));
    countLabel_->setText(QStringLiteral("0"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    showStartFields();
    emit unsavedWorkChanged();
}

// ---- list actions --------------------------------------------------------

// Opening the creature that is open already keeps the dialog's edit.
void CreaturePage::setOpen(Mob* record, const QString& key)
{
    if (record != open_)
        slotDialog_.cancel();
    open_ = record;
    openKey_ = record ? key : QString();
    if (whereUsed_)
        whereUsed_->refresh();
}

void CreaturePage::load()
{
    if (!askToDropUnsaved({this}))
        return;
    undoStack().clear();
    setOpen(nullptr);
    emit loadStarted();
    int found = 0;
    {
        // Hundreds of thousands of entries: the list goes and comes a few
        // thousand at a time, each batch taking about as long as one entry.
        constexpr int kBatch = 4096;
        Busy busy(window());
        while (const int count = list_->count()) {
            list_->model()->removeRows(std::max(0, count - kBatch), std::min(count, kBatch));
            busy.step(0, 0);
        }
        // The bar shows the progress: it moves while the folder is listed
        // (a range of 0..0 makes it a busy indicator), then counts the
        // files read.
        progressBar_->setRange(0, 0);
        found = creatures_.scan(kCreatureFolder, busy.progress());
        progressBar_->setRange(0, found > 0 ? found : 1);
        progressBar_->setValue(0);

        QStringList batch;
        int loaded = 0;
        busy.showWith([&](std::size_t, std::size_t) { progressBar_->setValue(loaded); });
        const std::size_t total = creatures_.names().size();
        for (const std::string& name : creatures_.names()) {
            if (creatures_.load(name)) {
                batch.append(fromCp1252(name));
                ++loaded;
            }
            if (batch.size() == kBatch) {
                list_->addItems(batch);
                batch.clear();
            }
            busy.step(static_cast<std::size_t>(loaded), total);
        }
        list_->addItems(batch);
        progressBar_->setValue(loaded);
    }
    // Everything is as its file holds it.
    marked_.clear();
    emit recordsChanged({});
    emit unsavedWorkChanged();
    emit loaded();
    countLabel_->setText(QStringLiteral("Check(%1) | Loader(%2)").arg(found).arg(progressBar_->value()));

    // Saves that a crash cut short in the middle of an in-place write.
    if (!creatures_.interruptedSaves().empty()) {
        QStringList sentences;
        for (const std::string& sentence : creatures_.interruptedSaves())
            sentences.append(QString::fromStdString(sentence));
        showMessage(sentences.join(QLatin1Char('\n')));
    }

    std::vector<FolderEntry> entries;
    if (found == 0 && !listFolder(kCreatureFolder, entries)) {
        const QString folder = fromCp1252(kCreatureFolder);
        showMessage(QStringLiteral("Pasta de criaturas não encontrada: %1 (%2)")
                             .arg(folder, QDir::cleanPath(QDir::current().absoluteFilePath(folder))));
    }
}

void CreaturePage::openSelected()
{
    const int row = list_->selectedRow();
    if (row < 0)
        return;
    const QString entry = list_->item(row)->text();
    if (Mob* record = creatures_.find(toCp1252(entry))) {
        if (!mayLeaveOpen())
            return;
        setOpen(record, entry);
        showRecord(*record);
    } else {
        showMessage(QStringLiteral("Criatura: %1 não identificada.").arg(entry));
    }
}

// ---- search ----------------------------------------------------------------

// "Procurar" and Enter in its field; the filter above the list. The name
// field for "Novo" keeps to the list's top right corner, below the filter.
void CreaturePage::setUpSearch()
{
    const int top = list_->y();
    addFilterField(list_, QStringLiteral("EditFilterCreatures"));
    newNameEdit_->move(newNameEdit_->x(), newNameEdit_->y() + list_->y() - top);
    newNameEdit_->raise();
    connectClicked(searchButton_, this, &CreaturePage::search);
    connect(searchEdit_, &QLineEdit::returnPressed, searchButton_, &QAbstractButton::click);
}

// The entry whose text is the search text exactly or, without one, the first
// whose text differs from it only in case. It opens as a double click opens
// it, so typed edits of the open creature are asked about first.
void CreaturePage::search()
{
    const QString wanted = searchEdit_->text();
    int found = -1;
    for (int row = 0; row < list_->count() && found < 0; ++row)
        if (list_->item(row)->text() == wanted)
            found = row;
    for (int row = 0; row < list_->count() && found < 0; ++row)
        if (list_->item(row)->text().compare(wanted, Qt::CaseInsensitive) == 0)
            found = row;
    if (found < 0) {
        emit notice(QStringLiteral("Nenhuma criatura com \"%1\".").arg(wanted));
        return;
    }
    emit notice(QString());
    list_->setCurrentRow(found);
    list_->scrollToItem(list_->item(found));
    openSelected();
}

// First click opens the name field, the second creates the creature.
void CreaturePage::newCreature()
{
    if (newNameEdit_->isHidden() || newNameEdit_->text().size() <= 4) {
        newButton_->setText(QStringLiteral("Criar"));
        newNameEdit_->show();
        newNameEdit_->setText(QStringLiteral("Add Name"));
        return;
    }
    newButton_->setText(QStringLiteral("Novo"));
    const QString typed = newNameEdit_->text();
    const std::string name = toCp1252(typed);
    newNameEdit_->hide();
    if (creatures_.find(name)) {
        showMessage(QStringLiteral("Esta criatura ja existe."));
        return;
    }
    if (!Creatures::isValidName(name)) {
        showMessage(QStringLiteral("Nome de criatura inválido: %1.").arg(typed));
        return;
    }
    if (!mayLeaveOpen()) {
        // The name stays for another try.
        newButton_->setText(QStringLiteral("Criar"));
        newNameEdit_->show();
        return;
    }
    std::vector<CreatureChange> step = imagesOf({name});
    const std::string wasOpen = toCp1252(openKey_);
    Mob* record = creatures_.create(name);
    if (!record) {
        showMessage(QStringLiteral("Houve um erro ao tentar criar a criatura."));
        return;
    }
    list_->addItem(fromCp1252(name));
    QListWidgetItem* added = list_->item(list_->count() - 1);
    list_->setCurrentItem(added);
    list_->scrollToItem(added);
    setOpen(record, added->text());
    showRecord(*record);
    pushStep(std::move(step), QString(), wasOpen);
    refreshUnsavedMarks();
    emit recordsChanged({added->text()});
}

// ---- item-slot buttons -----------------------------------------------------

void CreaturePage::editMobIdSlot(QObject* sender)
{
    if (open_)
        slotDialog_.editSlot(open_->equip[0], qobject_cast<QAbstractButton*>(sender));
}

void CreaturePage::editEquipSlot(QObject* sender)
{
    if (!open_)
        return;
    const int tag = sender->property("Tag").toInt();
    if (tag >= 0 && tag <= 14)
        slotDialog_.editSlot(open_->equip[tag + 1], qobject_cast<QAbstractButton*>(sender));
}

void CreaturePage::editDropSlot(QObject* sender)
{
    if (!open_)
        return;
    const int tag = sender->property("Tag").toInt();
    if (tag >= 0 && tag <= 63)
        slotDialog_.editSlot(open_->inventory[tag], qobject_cast<QAbstractButton*>(sender));
}

// A creature the other page brought into the store or took out of it (a
// copy from a compared folder, its undo) comes into the list or leaves it.
void CreaturePage::showEditedElsewhere(const QStringList& keys)
{
    for (const QString& key : keys)
        creatures_.noteChanged(toCp1252(key));
    QSet<QString> gone, came;
    for (const QString& key : keys)
        (creatures_.find(toCp1252(key)) ? came : gone).insert(key);
    if (!gone.isEmpty() || static_cast<int>(creatures_.records().size()) != list_->count()) {
        if (open_ && gone.contains(openKey_)) {
            setOpen(nullptr);
            clearRecord();
        }
        for (int row = list_->count() - 1; row >= 0; --row) {
            came.remove(list_->item(row)->text());
            if (gone.contains(list_->item(row)->text()))
                delete list_->takeItem(row);
        }
        for (const QString& key : keys)
            if (came.contains(key))
                list_->addItem(key);
    }
    if (open_ && keys.contains(openKey_))
        showUntypedFields();
    refreshUnsavedMarks();
}

QAbstractButton* CreaturePage::saveButton() const
{
    return saveButton_;
}

QLineEdit* CreaturePage::searchField() const
{
    return searchEdit_;
}

void CreaturePage::prepareFile(const QString& path)
{
    searchEdit_->setText(path.section(QLatin1Char('/'), -1));
}

} // namespace ulv
