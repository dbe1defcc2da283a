// The "Criaturas" page: the creature list and its actions on the left, one
// creature's fields, equipment and drops on the right, and the binding that
// copies a record to the page and back.

#include "ui/CreaturePage.h"

#include "creatures/Creatures.h"
#include "creatures/MobFields.h"
#include "platform/CodePage.h"
#include "platform/FixedText.h"
#include "platform/Folder.h"
#include "ui/Binding.h"
#include "ui/Busy.h"
#include "ui/Controls.h"
#include "ui/FitButton.h"
#include "ui/Guard.h"
#include "ui/ItemSlotDialog.h"
#include "ui/RecordList.h"
#include "ui/SaveConversation.h"

#include <QDir>
#include <QGroupBox>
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

// The numeric fields in the order showRecord and readRecord visit them (the name
// comes first, the slot captions are shown after the special bytes).
} // namespace

// The tables name the page's private edits, so they belong to the page.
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

    static const MobRow& of(QLineEdit* CreaturePage::*edit)
    {
        return rowOf(edit, beforeSlots(), afterSlots());
    }
};

namespace {

// ---- control builders ---------------------------------------------------

// An item-slot button: its Tag picks the slot its shared handler edits.
QPushButton* makeSlotButton(QWidget* parent, const QString& name, int tag, const QString& caption,
                            QRect geometry)
{
    auto* button = new FitButton(caption, parent);
    button->setObjectName(name);
    button->setProperty("Tag", tag);
    button->setGeometry(geometry);
    return button;
}

// How a drop tab arranges its eight buttons.
enum class DropLayout { Plain, Boss, Special };

// Lays labelled edits out from left to right, each caption over its edit(s).
class CellRow {
public:
    CellRow(CreaturePage& page, QWidget* parent, int x, int top) : page_(page), parent_(parent), x_(x), top_(top) {}

    QLineEdit* edit(const char* name, const QString& caption, int width, const QString& text = "0")
    {
        makeLabel(parent_, caption, {x_, top_, width + kLabelSpill, 14});
        QLineEdit* e = makeEdit(parent_, name, text, {x_, top_ + 15, width, kEditHeight});
        x_ += width + kGap;
        return e;
    }
    // The edit of a bound field under the row's caption.
    void bind(const MobRow& row, int width)
    {
        makeLabel(parent_, QString::fromUtf8(row.caption), {x_, top_, width + kLabelSpill, 14});
        makeBoundEdit(page_, row, parent_, QStringLiteral("0"), {x_, top_ + 15, width, kEditHeight});
        x_ += width + kGap;
    }
    // Two bound edits under one caption.
    void pair(const MobRow& left, const MobRow& right, const QString& caption, int width)
    {
        makeLabel(parent_, caption, {x_, top_, 2 * width + 2 + kLabelSpill, 14});
        makeBoundEdit(page_, left, parent_, QStringLiteral("0"), {x_, top_ + 15, width, kEditHeight});
        makeBoundEdit(page_, right, parent_, QStringLiteral("0"), {x_ + width + 2, top_ + 15, width, kEditHeight});
        x_ += 2 * width + 2 + kGap;
    }
    QPushButton* button(const char* name, const QString& caption, int width, const QString& text)
    {
        makeLabel(parent_, caption, {x_, top_, width + kLabelSpill, 14});
        auto* b = makeSlotButton(parent_, QString::fromLatin1(name), 0, text, {x_, top_ + 15, width, kEditHeight});
        x_ += width + kGap;
        return b;
    }
    int x() const { return x_; }

private:
    static constexpr int kGap = 5;
    // A caption may run past its edit; the widths below keep it clear of the next one.
    static constexpr int kLabelSpill = 40;
    CreaturePage& page_;
    QWidget* parent_;
    int x_;
    int top_;
};

} // namespace

// ---- page construction ----------------------------------------------------

CreaturePage::CreaturePage(Creatures& creatures, ItemSlotDialog& slotDialog, QWidget* parent)
    : EditorPage(parent), creatures_(creatures), slotDialog_(slotDialog)
{
    setObjectName(QStringLiteral("CreaturePage"));
    buildList();
    buildInfo();
    buildCombat();
    buildPoints();
    buildInventory();
    buildEquipment();
}

void CreaturePage::buildList()
{
    QGroupBox* listGroup = makeGroup(this, "Box_MobList", QStringLiteral("Lista de criaturas"), {2, 2, 185, 503});
    QWidget* box = listGroup;
    searchEdit_ = makeEdit(box, "SearchMob", QString(), {8, 20, 104, kButtonHeight});
    searchButton_ = makeButton(box, "Button1", QStringLiteral("Procurar"), {115, 20, 62, kButtonHeight});
    saveButton_ = makeButton(box, "SaveMob", QStringLiteral("Salvar"), {8, 47, 80, kButtonHeight});
    saveAllButton_ = makeButton(box, "SaveAllMobs", QStringLiteral("Salvar todos"), {91, 47, 86, kButtonHeight});
    deleteButton_ = makeButton(box, "DeleteMob", QStringLiteral("Deletar"), {8, 74, 80, kButtonHeight});
    deleteButton_->setCursor(Qt::ForbiddenCursor);
    newButton_ = makeButton(box, "NewMob", QStringLiteral("Novo"), {91, 74, 86, kButtonHeight});

    list_ = new RecordList(box, "ListBox1", {8, 103, 169, 313}, RecordList::Look::Teal);

    newNameEdit_ = makeEdit(box, "NameOnUseMob", QString(), {65, 105, 110, kButtonHeight});
    newNameEdit_->setMaxLength(16);
    newNameEdit_->hide();

    countLabel_ = makeLabel(box, QStringLiteral("0"), {8, 421, 169, 18}, Qt::AlignCenter);
    countLabel_->setObjectName(QStringLiteral("Label62"));
    progressBar_ = named(new QProgressBar(box), "ProgressBar1");
    progressBar_->setGeometry(8, 443, 169, 20);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    loadButton_ = makeButton(box, "Button29", QStringLiteral("Load"), {8, 469, 169, 26});

    connectClicked(loadButton_, this, &CreaturePage::load);
    connectClicked(searchButton_, this, &CreaturePage::search);
    list_->onOpen([this] { openSelected(); });
    connectClicked(newButton_, this, &CreaturePage::newCreature);
    connectClicked(deleteButton_, this, &CreaturePage::deleteOpen);
    connectClicked(saveButton_, this, &CreaturePage::saveOpen);
    connectClicked(saveAllButton_, this, &CreaturePage::saveAll);
    // An item slot written from the dialog changes the record in memory.
    connect(&slotDialog_, &ItemSlotDialog::slotWritten, this, [this] { refreshUnsavedMarks(); });
}

void CreaturePage::buildInfo()
{
    QGroupBox* infoGroup = makeGroup(this, "Box_Info", QStringLiteral("Informações"), {191, 2, 577, 60});
    CellRow row(*this, infoGroup, 7, 19);
    nameEdit_ = row.edit("EditMobName", QStringLiteral("Nome"), 104, QString());
    nameEdit_->setMaxLength(16);
    mobIdButton_ = row.button("MobID", QStringLiteral("Mob ID"), 44, QStringLiteral("0"));
    row.bind(Rows::of(&CreaturePage::raceEdit_), 34);
    row.bind(Rows::of(&CreaturePage::merchantEdit_), 52);
    row.bind(Rows::of(&CreaturePage::classIdEdit_), 50);
    row.bind(Rows::of(&CreaturePage::questEdit_), 40);
    row.bind(Rows::of(&CreaturePage::goldEdit_), 58);
    row.bind(Rows::of(&CreaturePage::expEdit_), 58);
    row.pair(Rows::of(&CreaturePage::savePosXEdit_), Rows::of(&CreaturePage::savePosYEdit_),
             QStringLiteral("X  Save Pos  Y"), 34);
    connectClicked(mobIdButton_, this, &CreaturePage::editMobIdSlot);
}

void CreaturePage::buildCombat()
{
    QGroupBox* combatGroup = makeGroup(this, "Box_Combat", QStringLiteral("Combate"), {191, 64, 577, 128});
    CellRow row(*this, combatGroup, 7, 19);
    row.bind(Rows::of(&CreaturePage::conditionFlagEdit_), 94);
    row.bind(Rows::of(&CreaturePage::levelEdit_), 40);
    row.bind(Rows::of(&CreaturePage::defenseEdit_), 42);
    row.bind(Rows::of(&CreaturePage::damageEdit_), 40);
    row.pair(Rows::of(&CreaturePage::attackSpeedEdit_), Rows::of(&CreaturePage::runSpeedEdit_),
             QStringLiteral("Velocidades"), 33);
    row.bind(Rows::of(&CreaturePage::saveManaEdit_), 72);
    row.pair(Rows::of(&CreaturePage::regenHpEdit_), Rows::of(&CreaturePage::regenMpEdit_), QStringLiteral("HP Regen MP"), 35);
    const int hpColumn = row.x();
    row.pair(Rows::of(&CreaturePage::hpEdit_), Rows::of(&CreaturePage::maxHpEdit_), QStringLiteral("      HP     MaxHP"), 40);
    CellRow below(*this, combatGroup, hpColumn, 62);
    below.pair(Rows::of(&CreaturePage::mpEdit_), Rows::of(&CreaturePage::maxMpEdit_), QStringLiteral("   MP     MaxMP"), 40);

    QGroupBox* resistGroup = makeGroup(combatGroup, "Box_Resist", QStringLiteral("Resistencias"), {7, 56, 170, 66});
    // Each caption beside its edit.
    const struct {
        QLineEdit* CreaturePage::*edit;
        QPoint at;
    } resists[] = {
        {&CreaturePage::resist1Edit_, {6, 17}},
        {&CreaturePage::resist2Edit_, {90, 17}},
        {&CreaturePage::resist3Edit_, {6, 41}},
        {&CreaturePage::resist4Edit_, {90, 41}},
    };
    for (const auto& r : resists) {
        const MobRow& row = Rows::of(r.edit);
        makeLabel(resistGroup, QString::fromUtf8(row.caption), {r.at.x(), r.at.y(), 48, kEditHeight});
        makeBoundEdit(*this, row, resistGroup, QStringLiteral("0"), {r.at.x() + 48, r.at.y(), 30, kEditHeight});
    }

    QGroupBox* skillsGroup = makeGroup(combatGroup, "Box_Skills", QStringLiteral("Skills"), {182, 56, 136, 66});
    QGroupBox* conditionsGroup = makeGroup(combatGroup, "Box_Conditions", QStringLiteral("Condições"), {323, 56, 136, 66});
    QLineEdit* CreaturePage::*skills[] = {&CreaturePage::skill1Edit_, &CreaturePage::skill2Edit_,
                                          &CreaturePage::skill3Edit_, &CreaturePage::skill4Edit_};
    // The conditions are bound to nothing.
    const char* conditionNames[] = {"Edit36", "Edit38", "Edit37", "Edit39"};
    for (int i = 0; i < 4; ++i) {
        const QRect cell(6 + i * 31, 29, 29, kEditHeight);
        makeBoundEdit(*this, Rows::of(skills[i]), skillsGroup, kSkillStart, cell);
        conditionEdits_[i] = makeEdit(conditionsGroup, conditionNames[i], kSkillStart, cell);
    }
}

void CreaturePage::buildPoints()
{
    QGroupBox* pointsGroup = makeGroup(this, "Box_Points", QStringLiteral("Pontos"), {191, 194, 577, 60});
    CellRow row(*this, pointsGroup, 7, 19);
    row.bind(Rows::of(&CreaturePage::strEdit_), 40);
    row.bind(Rows::of(&CreaturePage::intEdit_), 40);
    row.bind(Rows::of(&CreaturePage::dexEdit_), 40);
    row.bind(Rows::of(&CreaturePage::conEdit_), 40);
    row.bind(Rows::of(&CreaturePage::habilityBonusEdit_), 42);
    row.bind(Rows::of(&CreaturePage::special1Edit_), 36);
    row.bind(Rows::of(&CreaturePage::special2Edit_), 36);
    row.bind(Rows::of(&CreaturePage::special3Edit_), 36);
    row.bind(Rows::of(&CreaturePage::special4Edit_), 36);
    row.bind(Rows::of(&CreaturePage::masterBonusEdit_), 42);
    row.bind(Rows::of(&CreaturePage::learnEdit_), 64);
    row.bind(Rows::of(&CreaturePage::skillBonusEdit_), 42);
}

void CreaturePage::buildInventory()
{
    QGroupBox* inventoryGroup = makeGroup(this, "Box_Inventory", QStringLiteral("Inventario"), {191, 258, 341, 241});
    auto* inventoryTabs = named(new QTabWidget(inventoryGroup), "InventoryPages");
    inventoryTabs->setGeometry(5, 17, 331, 219);
    auto* drop = new QWidget;
    inventoryTabs->addTab(drop, QStringLiteral("Drop"));
    inventoryTabs->addTab(new QWidget, QStringLiteral("Shop"));

    auto* dropTabs = named(new QTabWidget(drop), "DropPages");
    dropTabs->setGeometry(2, 2, 323, 188);
    // Eight tabs share the width of the group: a condensed caption with
    // little padding keeps every one of them whole.
    dropTabs->setUsesScrollButtons(false);
    QFont condensed = dropTabs->tabBar()->font();
    condensed.setStretch(QFont::Condensed);
    dropTabs->tabBar()->setFont(condensed);
    dropTabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 4px; }"));

    const struct {
        const char* tab;
        const char* box;
        const char* title;
        DropLayout kind;
    } tabs[] = {
        {"Armor", "Box_Drop_lvl_0_Armor", "itens:8: 1/1000", DropLayout::Plain},
        {"Boss", "Box_Drop_lvl_0_Boss", "Itens:8: 1/4 | 1/1000", DropLayout::Boss},
        {"Armor", "Box_Drop_lvl_1_Armor", "itens:8: 1/1000", DropLayout::Plain},
        {"Weapons", "Box_Drop_lvl_0_Weapon", "Itens:8: 1/2000", DropLayout::Plain},
        {"Armor", "Box_Drop_lvl_2_Armor", "Itens:8: 1/2000", DropLayout::Plain},
        {"Armor", "Box_Drop_lvl_3_Armor", "Itens:8: 1/2000", DropLayout::Plain},
        {"Weapons", "Box_Drop_lvl_1_Weapon", "Itens:8: 1/2000", DropLayout::Plain},
        {"Special", "Box_Drop_Special", "Itens:8: 1/1 | 1/100 | 1/500 | 1/5000 | 1/10k | 1/20k", DropLayout::Special},
    };
    const char* specialLeft[] = {"1/1", "1/100", "1/500", "1/500"};
    const char* specialRight[] = {"1/5k", "1/5k", "1/10k", "1/20k"};

    constexpr int kBoxWidth = 313;
    constexpr int kSlotWidth = 120;
    constexpr int kRow = 26;
    for (int t = 0; t < 8; ++t) {
        auto* page = new QWidget;
        dropTabs->addTab(page, QString::fromLatin1(tabs[t].tab));
        QGroupBox* box = makeGroup(page, tabs[t].box, QString::fromLatin1(tabs[t].title), {2, 2, kBoxWidth, 156});
        for (int i = 0; i < 8; ++i) {
            const int tag = t * 8 + i;
            QRect cell;
            switch (tabs[t].kind) {
            case DropLayout::Plain: {
                // Two columns of three (odd numbers left), the last two centred below.
                const bool below = i >= 6;
                const int column = below ? 0 : i % 2;
                const int x = below ? 8 + (i - 6) * (kBoxWidth - 16) / 2 : 30 + column * (kSlotWidth + 30);
                const int width = below ? (kBoxWidth - 16) / 2 - 4 : kSlotWidth;
                cell = below ? QRect(x + 2, 20 + 3 * kRow, width, kButtonHeight)
                             : QRect(x, 20 + (i / 2) * kRow, width, kButtonHeight);
                break;
            }
            case DropLayout::Boss:
                cell = QRect(30 + (i / 4) * (kSlotWidth + 30), 36 + (i % 4) * (kRow - 2), kSlotWidth, kButtonHeight - 2);
                break;
            case DropLayout::Special: {
                const int column = i / 4;
                const int x = 8 + column * 150;
                makeLabel(box, QString::fromLatin1(column ? specialRight[i % 4] : specialLeft[i % 4]),
                          {x, 20 + (i % 4) * kRow, 38, kButtonHeight});
                cell = QRect(x + 38, 20 + (i % 4) * kRow, 106, kButtonHeight);
                break;
            }
            }
            dropButtons_[tag] = makeSlotButton(box, QStringLiteral("Invent_%1").arg(tag + 1), tag,
                                         kDropCaption, cell);
            connectClicked(dropButtons_[tag], this, &CreaturePage::editDropSlot);
        }
        if (tabs[t].kind == DropLayout::Boss) {
            makeLabel(box, QStringLiteral("1/4"), {30, 17, kSlotWidth, 16}, Qt::AlignCenter);
            makeLabel(box, QStringLiteral("1/2000"), {30 + kSlotWidth + 30, 17, kSlotWidth, 16}, Qt::AlignCenter);
        }
    }
}

void CreaturePage::buildEquipment()
{
    QGroupBox* equipGroup = makeGroup(this, "Box_Equip", QStringLiteral("Equipamentos"), {535, 258, 233, 241});
    // The figure of a body: head, chest, legs, hands, arms and the rings.
    const QRect figure[15] = {
        {96, 32, 41, 33},  {88, 72, 57, 49},  {88, 128, 57, 89}, {32, 184, 51, 33}, {152, 184, 49, 33},
        {8, 48, 41, 105},  {184, 48, 41, 105}, {56, 112, 25, 25}, {152, 112, 25, 25}, {56, 152, 27, 25},
        {152, 152, 25, 25}, {56, 64, 25, 25},  {152, 64, 25, 25}, {56, 24, 25, 25},  {152, 24, 25, 25},
    };
    for (int k = 0; k < 15; ++k) {
        equipButtons_[k] = makeSlotButton(equipGroup, QStringLiteral("Equip_%1").arg(k + 1), k, kNumberStart, figure[k]);
        connectClicked(equipButtons_[k], this, &CreaturePage::editEquipSlot);
    }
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
    Creatures* store = &creatures_;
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
        found = store->scan(kCreatureFolder, busy.progress());
        progressBar_->setRange(0, found > 0 ? found : 1);
        progressBar_->setValue(0);

        QStringList batch;
        int loaded = 0;
        busy.showWith([&](std::size_t, std::size_t) { progressBar_->setValue(loaded); });
        const std::size_t total = store->names.size();
        for (const std::string& name : store->names) {
            if (store->load(name)) {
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
    if (!store->interruptedSaves().empty()) {
        QStringList sentences;
        for (const std::string& sentence : store->interruptedSaves())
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
    Creatures* store = &creatures_;
    newNameEdit_->hide();
    if (store->find(name)) {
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
    Mob* record = store->create(name);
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
    Creatures* store = &creatures_;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* entry = list_->item(row);
        if (!entry->isSelected())
            continue;
        const std::string key = toCp1252(entry->text());
        if (store->find(key) != open_)
            continue;
        if (!Creatures::isValidName(key)) {
            showMessage(QStringLiteral("Nome de criatura inválido: %1.").arg(entry->text()));
            return;
        }
        // Where no trash can take the file, it goes for good only with a "Sim".
        const QString shown = entry->text();
        WriteSteps steps;
        steps.changedOnDisk = [store, &key](const Progress&) { return shownTexts(store->changedOnDiskToRemove(key)); };
        steps.declined = QStringLiteral("Nada foi deletado.");
        steps.write = [store, &key, &shown]() -> WriteOutcome {
            if (store->remove(key))
                return wrote();
            if (store->foundNoTrash()) {
                if (!askYesNo(QStringLiteral("Não há lixeira para esta pasta: deletar %1 para sempre?").arg(shown)))
                    return notWritten();
                if (store->remove(key, true))
                    return wrote();
            }
            return notWritten(QStringLiteral("Não foi possível deletar a criatura %1: %2.")
                                  .arg(shown, QString::fromStdString(store->lastError())));
        };
        if (!writeUnderLock(*this, *store, steps))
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
    Creatures* store = &creatures_;
    Mob* record = open_;
    WriteSteps steps;
    steps.changedOnDisk = [store, record](const Progress&) { return shownTexts(store->changedOnDisk(*record)); };
    steps.write = [store, record]() -> WriteOutcome {
        const QString name = fromCp1252(getFixed(record->name));
        if (store->save(*record))
            return wrote(QStringLiteral("%1 gravado.").arg(name));
        return notWritten(QStringLiteral("Não foi possível salvar a criatura %1: %2.")
                              .arg(name, QString::fromStdString(store->lastError())));
    };
    const bool written = writeUnderLock(*this, *store, steps);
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
    Creatures* store = &creatures_;
    const QString saving = QStringLiteral("Salvando criaturas…");
    WriteSteps steps;
    // Both the check and the save wait on the disk: they run beside the event loop.
    steps.label = saving;
    steps.changedOnDisk = [store](const Progress& progress) { return shownTexts(store->changedOnDisk(progress)); };
    steps.write = [this, store, &saving]() -> WriteOutcome {
        int failures = 0;
        {
            Busy busy(window(), saving);
            busy.run([&](const Progress& progress) { store->saveAll(&failures, progress); });
        }
        const int written = store->writtenBySaveAll();
        const int unchanged = store->unchangedBySaveAll();
        WriteOutcome outcome;
        outcome.written = failures == 0;
        outcome.sign = written == 1 ? QStringLiteral("1 criatura gravada (%1 sem alteração).").arg(unchanged)
                                    : QStringLiteral("%1 criaturas gravadas (%2 sem alteração).").arg(written).arg(unchanged);
        if (failures == 0)
            return outcome;
        const std::vector<std::string> leftOut = store->leftOutOfSaveAll();
        // The reason of the first file that could not be written; records left
        // out have theirs on the next line.
        const std::string& reason = store->lastError();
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
    if (writeUnderLock(*this, *store, steps)) {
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
