// The "Criaturas" page: the creature list and its actions on the left, one
// creature's fields, equipment and drops on the right (laid out by its
// form), and the binding that copies a record to the page and back.

#include "ui/CreaturePage.h"

#include "creatures/Creatures.h"
#include "creatures/MobFields.h"
#include "platform/CodePage.h"
#include "platform/FixedText.h"
#include "platform/Folder.h"
#include "ui/Binding.h"
#include "ui/Busy.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/ItemSlotDialog.h"
#include "ui/RecordList.h"
#include "ui/SaveConversation.h"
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
#include <cstring>
#include <exception>
#include <iterator>
#include <string>

namespace ulv {
namespace {

const std::string kCreatureFolder = Creatures::kDefaultFolder;

// What a new page shows: the numbers 0, the skills and conditions -1, the
// equipment its item numbers 0 and every drop button this caption.
const QString kNumberStart = QStringLiteral("0");
const QString kSkillStart = QStringLiteral("-1");
const QString kDropCaption = QStringLiteral("Item name");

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


// ---- binding table ------------------------------------------------------

using MobRow = Row<CreaturePage, IntField<Mob>>;
using MobField::status;

} // namespace

// The numeric fields in the order showRecord and readRecord visit them (the
// name comes first, the slot captions are shown after the special bytes). The
// tables name the page's private edits, so they belong to the page.
struct CreaturePage::Rows {
    static const auto& beforeSlots()
    {
        static const MobRow rows[] = {
            {&CreaturePage::raceEdit_, "EditMobRace", "Raça", kNoLimit, MobField::race},
            {&CreaturePage::merchantEdit_, "EditMobMerchant", "Merchant", kNoLimit, MobField::merchant},
            {&CreaturePage::classIdEdit_, "EditMobclassid", "Classe id", kNoLimit, MobField::classId},
            {&CreaturePage::conditionFlagEdit_, "EditMobclassid2", "Condições (flag)", kNoLimit, MobField::conditionFlag},
            {&CreaturePage::questEdit_, "EditMobQuest", "quest", kNoLimit, MobField::quest},
            {&CreaturePage::goldEdit_, "EditMobGold", "gold", kNoLimit, MobField::gold},
            {&CreaturePage::expEdit_, "EditMob_Exp", "exp", kNoLimit, MobField::exp},
            {&CreaturePage::savePosXEdit_, "EditMobSavePosX", nullptr, kNoLimit, MobField::savePosX},
            {&CreaturePage::savePosYEdit_, "EditMobSavePosY", nullptr, kNoLimit, MobField::savePosY},
            {&CreaturePage::levelEdit_, "EditMobLevel", "level", kNoLimit, status(StatusField::level)},
            {&CreaturePage::defenseEdit_, "EditMobDefense", "defesa", kNoLimit, status(StatusField::defense)},
            {&CreaturePage::damageEdit_, "EditMobDamage", "dano", kNoLimit, status(StatusField::damage)},
            {&CreaturePage::attackSpeedEdit_, "EditMobATTSPEED", nullptr, kNoLimit, status(StatusField::attackSpeed)},
            {&CreaturePage::runSpeedEdit_, "EditMobRUNSPEED", nullptr, kNoLimit, status(StatusField::runSpeed)},
            {&CreaturePage::maxHpEdit_, "EditMobMaxHP", nullptr, kNoLimit, status(StatusField::maxHp)},
            {&CreaturePage::maxMpEdit_, "EditMobMaxMP", nullptr, kNoLimit, status(StatusField::maxMp)},
            {&CreaturePage::hpEdit_, "EditMobHP", nullptr, kNoLimit, status(StatusField::hp)},
            {&CreaturePage::mpEdit_, "EditMobMP", nullptr, kNoLimit, status(StatusField::mp)},
            {&CreaturePage::strEdit_, "EditMobStr", "Str", kNoLimit, status(StatusField::strength)},
            {&CreaturePage::intEdit_, "EditMobInt", "Int", kNoLimit, status(StatusField::intelligence)},
            {&CreaturePage::dexEdit_, "EditMobDex", "Dext", kNoLimit, status(StatusField::dexterity)},
            {&CreaturePage::conEdit_, "EditMobCon", "Cons", kNoLimit, status(StatusField::constitution)},
            {&CreaturePage::special1Edit_, "EditMobSpecial1", "Sp1", kNoLimit, status(StatusField::special.at(0))},
            {&CreaturePage::special2Edit_, "EditMobSpecial2", "Sp2", kNoLimit, status(StatusField::special.at(1))},
            {&CreaturePage::special3Edit_, "EditMobSpecial3", "Sp3", kNoLimit, status(StatusField::special.at(2))},
            {&CreaturePage::special4Edit_, "EditMobSpecial4", "Sp4", kNoLimit, status(StatusField::special.at(3))},
        };
        return rows;
    }

    static const auto& afterSlots()
    {
        static const MobRow rows[] = {
            {&CreaturePage::learnEdit_, "EditMobLearn", "Skill list", kNoLimit, MobField::learn},
            {&CreaturePage::habilityBonusEdit_, "EditMobHabilityBonus", "Bonus", kNoLimit, MobField::habilityBonus},
            {&CreaturePage::masterBonusEdit_, "EditMobMasterBonus", "Bonus", kNoLimit, MobField::masterBonus},
            {&CreaturePage::skillBonusEdit_, "EditMobSkillBonus", "Bonus", kNoLimit, MobField::skillBonus},
            {&CreaturePage::saveManaEdit_, "EditMobSAVEMANA", "Salvar mana", kNoLimit, MobField::saveMana},
            {&CreaturePage::skill1Edit_, "EditMobRegister1", nullptr, kNoLimit, MobField::skills.at(0)},
            {&CreaturePage::skill2Edit_, "EditMobRegister2", nullptr, kNoLimit, MobField::skills.at(1)},
            {&CreaturePage::skill3Edit_, "EditMobRegister3", nullptr, kNoLimit, MobField::skills.at(2)},
            {&CreaturePage::skill4Edit_, "EditMobRegister4", nullptr, kNoLimit, MobField::skills.at(3)},
            {&CreaturePage::regenHpEdit_, "EditMobRegenHP", nullptr, kNoLimit, MobField::regenHp},
            {&CreaturePage::regenMpEdit_, "EditMobRegenMP", nullptr, kNoLimit, MobField::regenMp},
            {&CreaturePage::resist1Edit_, "EditMobResist1", "Sagrado", kNoLimit, MobField::resist.at(0)},
            {&CreaturePage::resist2Edit_, "EditMobResist2", "Trovão", kNoLimit, MobField::resist.at(1)},
            {&CreaturePage::resist3Edit_, "EditMobResist3", "Fogo", kNoLimit, MobField::resist.at(2)},
            {&CreaturePage::resist4Edit_, "EditMobResist4", "Gelo", kNoLimit, MobField::resist.at(3)},
        };
        return rows;
    }
};

namespace {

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
    bindEdits(*this, Rows::beforeSlots(), *this);
    bindEdits(*this, Rows::afterSlots(), *this);
    searchEdit_ = form.SearchMob;
    searchButton_ = form.Button1;
    saveButton_ = form.SaveMob;
    saveAllButton_ = form.SaveAllMobs;
    deleteButton_ = form.DeleteMob;
    newButton_ = form.NewMob;
    list_ = form.ListBox1;
    list_->setLook(RecordList::Look::Teal);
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
    connectClicked(searchButton_, this, &CreaturePage::search);
    list_->onOpen([this] { openSelected(); });
    connectClicked(newButton_, this, &CreaturePage::newCreature);
    connectClicked(deleteButton_, this, &CreaturePage::deleteOpen);
    connectClicked(saveButton_, this, &CreaturePage::saveOpen);
    connectClicked(saveAllButton_, this, &CreaturePage::saveAll);
    // An item slot written from the dialog changes the record in memory.
    connect(&slotDialog_, &ItemSlotDialog::slotWritten, this, [this] { refreshUnsavedMarks(); });
    connectClicked(mobIdButton_, this, &CreaturePage::editMobIdSlot);
    for (QPushButton* button : dropButtons_)
        connectClicked(button, this, &CreaturePage::editDropSlot);
    for (QPushButton* button : equipButtons_)
        connectClicked(button, this, &CreaturePage::editEquipSlot);
}

// ---- binding ---------------------------------------------------------------

void CreaturePage::showRecord(const Mob& record)
{
    nameEdit_->setText(fromCp1252(getFixed(record.name)));
    showFields(*this, Rows::beforeSlots(), record);
    mobIdButton_->setText(QString::number(record.equip[0].item));
    for (int k = 0; k < 15; ++k)
        equipButtons_[k]->setText(QString::number(record.equip[k + 1].item));
    for (int k = 0; k < 64; ++k)
        dropButtons_[k]->setText(QString::number(record.inventory[k].item));
    showFields(*this, Rows::afterSlots(), record);
}

// A text that is not a number ends the read there, with the fields before it
// already stored.
void CreaturePage::readRecord(Mob& record) const
{
    setFixed(record.name, toCp1252(nameEdit_->text()));
    readFields(*this, Rows::beforeSlots(), record);
    readFields(*this, Rows::afterSlots(), record);
}

void CreaturePage::clearRecord()
{
    nameEdit_->setText(QStringLiteral("0"));
    clearFields(*this, Rows::beforeSlots(), QStringLiteral("0"));
    clearFields(*this, Rows::afterSlots(), QStringLiteral("0"));
    mobIdButton_->setText(QStringLiteral("No Item"));
    for (QPushButton* button : equipButtons_)
        button->setText(QStringLiteral("No Item"));
    for (QPushButton* button : dropButtons_)
        button->setText(QStringLiteral("No Item"));
}

// The texts the page was built with; the list empty and no creature open.
void CreaturePage::reset()
{
    setOpen(nullptr);
    list_->clear();
    marked_.clear();
    searchEdit_->clear();
    newNameEdit_->hide();
    newNameEdit_->clear();
    newButton_->setText(QStringLiteral("Novo"));
    countLabel_->setText(kNumberStart);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    nameEdit_->clear();
    clearFields(*this, Rows::beforeSlots(), kNumberStart);
    clearFields(*this, Rows::afterSlots(), kNumberStart);
    for (QLineEdit* CreaturePage::*skill : {&CreaturePage::skill1Edit_, &CreaturePage::skill2Edit_,
                                            &CreaturePage::skill3Edit_, &CreaturePage::skill4Edit_})
        (this->*skill)->setText(kSkillStart);
    for (QLineEdit* condition : conditionEdits_)
        condition->setText(kSkillStart);
    mobIdButton_->setText(kNumberStart);
    for (QPushButton* button : equipButtons_)
        button->setText(kNumberStart);
    for (QPushButton* button : dropButtons_)
        button->setText(kDropCaption);
    emit unsavedWorkChanged();
}

// ---- unsaved work --------------------------------------------------------

bool CreaturePage::hasTypedEdits() const
{
    if (!open_)
        return false;
    Mob typed = *open_;
    try {
        readRecord(typed);
    } catch (const std::exception&) {
        return true; // a text that is not a number is typed, and "Salvar" would stop at it
    }
    const auto differs = [&](const auto& table) {
        return std::any_of(std::begin(table), std::end(table), [&](const MobRow& row) {
            return fieldText(row.field, typed) != fieldText(row.field, *open_);
        });
    };
    return getFixed(typed.name) != getFixed(open_->name) || differs(Rows::beforeSlots()) ||
           differs(Rows::afterSlots());
}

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

// A changed row keeps its text; its font says that it is not written.
void CreaturePage::showUnsavedMarks(QSet<QString> unsaved)
{
    if (unsaved != marked_) {
        QFont changed = list_->font();
        changed.setBold(true);
        changed.setItalic(true);
        for (int row = 0; row < list_->count(); ++row) {
            QListWidgetItem* entry = list_->item(row);
            const bool mark = unsaved.contains(entry->text());
            if (mark != marked_.contains(entry->text()))
                entry->setData(Qt::FontRole, mark ? QVariant(changed) : QVariant());
        }
        marked_ = std::move(unsaved);
    }
    emit unsavedWorkChanged();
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

// ---- list actions --------------------------------------------------------

// Opening the creature that is open already keeps the dialog's edit.
void CreaturePage::setOpen(Mob* record, const QString& key)
{
    if (record != open_)
        slotDialog_.cancel();
    open_ = record;
    openKey_ = record ? key : QString();
}

void CreaturePage::load()
{
    if (!askToDropUnsaved({this}))
        return;
    setOpen(nullptr);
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
    emit unsavedWorkChanged();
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

// Every entry that matches exactly is opened in turn; the last one stays.
void CreaturePage::search()
{
    const QString wanted = searchEdit_->text();
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* entry = list_->item(row);
        if (entry->text() != wanted)
            continue;
        if (Mob* record = creatures_.find(toCp1252(entry->text()))) {
            if (!mayLeaveOpen())
                return;
            list_->setCurrentItem(entry);
            list_->scrollToItem(entry);
            setOpen(record, entry->text());
            showRecord(*record);
        }
    }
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
    refreshUnsavedMarks();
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
        WriteSteps steps;
        steps.changedOnDisk = [this, &key](const Progress&) {
            return shownTexts(creatures_.changedOnDiskToRemove(key));
        };
        steps.declined = QStringLiteral("Nada foi deletado.");
        steps.write = [this, &key, &shown]() -> WriteOutcome {
            if (creatures_.remove(key))
                return wrote();
            if (creatures_.foundNoTrash()) {
                if (!askYesNo(QStringLiteral("Não há lixeira para esta pasta: deletar %1 para sempre?").arg(shown)))
                    return notWritten();
                if (creatures_.remove(key, true))
                    return wrote();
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
        refreshUnsavedMarks();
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
    readRecord(*open_);
    Mob* record = open_;
    WriteSteps steps;
    steps.changedOnDisk = [this, record](const Progress&) { return shownTexts(creatures_.changedOnDisk(*record)); };
    steps.write = [this, record]() -> WriteOutcome {
        const QString name = fromCp1252(getFixed(record->name));
        if (creatures_.save(*record))
            return wrote(QStringLiteral("%1 gravado.").arg(name));
        return notWritten(QStringLiteral("Não foi possível salvar a criatura %1: %2.")
                              .arg(name, QString::fromStdString(creatures_.lastError())));
    };
    const bool written = writeUnderLock(*this, creatures_, steps);
    refreshUnsavedMarks();
    return written;
}

void CreaturePage::saveAll()
{
    writeAll();
}

// Writes every record as it stands in memory, the open creature with what
// its fields hold, as "Salvar" takes it.
bool CreaturePage::writeAll()
{
    if (open_)
        readRecord(*open_);
    const QString saving = QStringLiteral("Salvando criaturas…");
    WriteSteps steps;
    // Both the check and the save wait on the disk: they run beside the event loop.
    steps.label = saving;
    steps.changedOnDisk = [this](const Progress& progress) { return shownTexts(creatures_.changedOnDisk(progress)); };
    steps.write = [this, &saving]() -> WriteOutcome {
        {
            Busy busy(window(), saving);
            busy.run([&](const Progress& progress) { creatures_.saveAll(progress); });
        }
        const int failures = creatures_.failedBySaveAll();
        const int written = creatures_.writtenBySaveAll();
        const int unchanged = creatures_.unchangedBySaveAll();
        WriteOutcome outcome;
        outcome.written = failures == 0;
        outcome.sign = written == 1 ? QStringLiteral("1 criatura gravada (%1 sem alteração).").arg(unchanged)
                                    : QStringLiteral("%1 criaturas gravadas (%2 sem alteração).").arg(written).arg(unchanged);
        if (failures == 0)
            return outcome;
        const std::vector<std::string> leftOut = creatures_.leftOutOfSaveAll();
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
    if (writeUnderLock(*this, creatures_, steps)) {
        showUnsavedMarks({});
        return true;
    }
    refreshUnsavedMarks();
    return false;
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
