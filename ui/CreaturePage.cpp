// The "Criaturas" page: the creature list and its actions on the left, one
// creature's fields, equipment and drops on the right, and the binding that
// copies a record to the page and back.

#include "app/Unit1.h"

#include "ui/Controls.h"
#include "app/Busy.h"

#include "creatures/Creatures.h"
#include "creatures/MobFields.h"
#include "platform/CodePage.h"
#include "platform/FixedText.h"
#include "platform/Folder.h"
#include "ui/Binding.h"
#include "ui/FitButton.h"
#include "ui/Unit2.h"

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
#include <string>

using ulv::kButtonHeight;
using ulv::kEditHeight;
using ulv::makeButton;
using ulv::makeEdit;
using ulv::makeGroup;
using ulv::makeLabel;
using ulv::named;
using ulv::place;

namespace {

const std::string kCreatureFolder = Creatures::kDefaultFolder;

QStringList shownTexts(const std::vector<std::string>& texts)
{
    QStringList shown;
    for (const std::string& text : texts)
        shown << ulv::fromCp1252(text);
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

using MobEdit = ulv::EditField<TTools, ulv::IntField<Mob>>;
using MobField::status;

// The numeric fields in the order showMob and readMob visit them (the name
// comes first, the slot captions are shown after the special bytes).
const MobEdit kNumbersBeforeSlots[] = {
    {&TTools::EditMobRace, MobField::race},
    {&TTools::EditMobMerchant, MobField::merchant},
    {&TTools::EditMobclassid, MobField::classId},
    {&TTools::EditMobclassid2, MobField::conditionFlag},
    {&TTools::EditMobQuest, MobField::quest},
    {&TTools::EditMobGold, MobField::gold},
    {&TTools::EditMob_Exp, MobField::exp},
    {&TTools::EditMobSavePosX, MobField::savePosX},
    {&TTools::EditMobSavePosY, MobField::savePosY},
    {&TTools::EditMobLevel, status(StatusField::level)},
    {&TTools::EditMobDefense, status(StatusField::defense)},
    {&TTools::EditMobDamage, status(StatusField::damage)},
    {&TTools::EditMobATTSPEED, status(StatusField::attackSpeed)},
    {&TTools::EditMobRUNSPEED, status(StatusField::runSpeed)},
    {&TTools::EditMobMaxHP, status(StatusField::maxHp)},
    {&TTools::EditMobMaxMP, status(StatusField::maxMp)},
    {&TTools::EditMobHP, status(StatusField::hp)},
    {&TTools::EditMobMP, status(StatusField::mp)},
    {&TTools::EditMobStr, status(StatusField::strength)},
    {&TTools::EditMobInt, status(StatusField::intelligence)},
    {&TTools::EditMobDex, status(StatusField::dexterity)},
    {&TTools::EditMobCon, status(StatusField::constitution)},
    {&TTools::EditMobSpecial1, status(StatusField::special.at(0))},
    {&TTools::EditMobSpecial2, status(StatusField::special.at(1))},
    {&TTools::EditMobSpecial3, status(StatusField::special.at(2))},
    {&TTools::EditMobSpecial4, status(StatusField::special.at(3))},
};

const MobEdit kNumbersAfterSlots[] = {
    {&TTools::EditMobLearn, MobField::learn},
    {&TTools::EditMobHabilityBonus, MobField::habilityBonus},
    {&TTools::EditMobMasterBonus, MobField::masterBonus},
    {&TTools::EditMobSkillBonus, MobField::skillBonus},
    {&TTools::EditMobSAVEMANA, MobField::saveMana},
    {&TTools::EditMobRegister1, MobField::skills.at(0)},
    {&TTools::EditMobRegister2, MobField::skills.at(1)},
    {&TTools::EditMobRegister3, MobField::skills.at(2)},
    {&TTools::EditMobRegister4, MobField::skills.at(3)},
    {&TTools::EditMobRegenHP, MobField::regenHp},
    {&TTools::EditMobRegenMP, MobField::regenMp},
    {&TTools::EditMobResist1, MobField::resist.at(0)},
    {&TTools::EditMobResist2, MobField::resist.at(1)},
    {&TTools::EditMobResist3, MobField::resist.at(2)},
    {&TTools::EditMobResist4, MobField::resist.at(3)},
};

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
    CellRow(QWidget* parent, int x, int top) : parent_(parent), x_(x), top_(top) {}

    QLineEdit* edit(const char* name, const QString& caption, int width, const QString& text = "0")
    {
        makeLabel(parent_, caption, {x_, top_, width + kLabelSpill, 14});
        QLineEdit* e = makeEdit(parent_, name, text, {x_, top_ + 15, width, kEditHeight});
        x_ += width + kGap;
        return e;
    }
    // Two edits under one caption.
    void pair(QLineEdit*& left, const char* leftName, QLineEdit*& right, const char* rightName,
              const QString& caption, int width)
    {
        makeLabel(parent_, caption, {x_, top_, 2 * width + 2 + kLabelSpill, 14});
        left = makeEdit(parent_, leftName, "0", {x_, top_ + 15, width, kEditHeight});
        right = makeEdit(parent_, rightName, "0", {x_ + width + 2, top_ + 15, width, kEditHeight});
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
    QWidget* parent_;
    int x_;
    int top_;
};

} // namespace

// ---- page construction ----------------------------------------------------

void TTools::buildCreaturePage()
{
    CreaturePage = new QWidget;
    CreaturePage->setObjectName(QStringLiteral("CreaturePage"));
    buildMobList();
    buildMobInfo();
    buildMobCombat();
    buildMobPoints();
    buildMobInventory();
    buildMobEquip();
}

void TTools::buildMobList()
{
    Box_MobList = makeGroup(CreaturePage, "Box_MobList", QStringLiteral("Lista de criaturas"), {2, 2, 185, 503});
    QWidget* box = Box_MobList;
    SearchMob = makeEdit(box, "SearchMob", QString(), {8, 20, 104, kButtonHeight});
    Button1 = makeButton(box, "Button1", QStringLiteral("Procurar"), {115, 20, 62, kButtonHeight});
    SaveMob = makeButton(box, "SaveMob", QStringLiteral("Salvar"), {8, 47, 80, kButtonHeight});
    SaveAllMobs = makeButton(box, "SaveAllMobs", QStringLiteral("Salvar todos"), {91, 47, 86, kButtonHeight});
    DeleteMob = makeButton(box, "DeleteMob", QStringLiteral("Deletar"), {8, 74, 80, kButtonHeight});
    DeleteMob->setCursor(Qt::ForbiddenCursor);
    NewMob = makeButton(box, "NewMob", QStringLiteral("Novo"), {91, 74, 86, kButtonHeight});

    ListBox1 = ulv::makeRecordList(box, "ListBox1", {8, 103, 169, 313});

    NameOnUseMob = makeEdit(box, "NameOnUseMob", QString(), {65, 105, 110, kButtonHeight});
    NameOnUseMob->setMaxLength(16);
    NameOnUseMob->hide();

    Label62 = makeLabel(box, QStringLiteral("0"), {8, 421, 169, 18}, Qt::AlignCenter);
    Label62->setObjectName(QStringLiteral("Label62"));
    ProgressBar1 = named(new QProgressBar(box), "ProgressBar1");
    ProgressBar1->setGeometry(8, 443, 169, 20);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Button29 = makeButton(box, "Button29", QStringLiteral("Load"), {8, 469, 169, 26});

    connectGuarded(Button29, &TTools::Button29Click);
    connectGuarded(Button1, &TTools::Button1Click);
    connectDoubleClick(ListBox1, &TTools::ListBox1DblClick);
    connectGuarded(NewMob, &TTools::NewMobClick);
    connectGuarded(DeleteMob, &TTools::DeleteMobClick);
    connectGuarded(SaveMob, &TTools::SaveMobClick);
    connectGuarded(SaveAllMobs, &TTools::SaveAllMobsClick);
}

void TTools::buildMobInfo()
{
    Box_Info = makeGroup(CreaturePage, "Box_Info", QStringLiteral("Informações"), {191, 2, 577, 60});
    CellRow row(Box_Info, 7, 19);
    EditMobName = row.edit("EditMobName", QStringLiteral("Nome"), 104, QString());
    EditMobName->setMaxLength(16);
    MobID = row.button("MobID", QStringLiteral("Mob ID"), 44, QStringLiteral("0"));
    EditMobRace = row.edit("EditMobRace", QStringLiteral("Raça"), 34);
    EditMobMerchant = row.edit("EditMobMerchant", QStringLiteral("Merchant"), 52);
    EditMobclassid = row.edit("EditMobclassid", QStringLiteral("Classe id"), 50);
    EditMobQuest = row.edit("EditMobQuest", QStringLiteral("quest"), 40);
    EditMobGold = row.edit("EditMobGold", QStringLiteral("gold"), 58);
    EditMob_Exp = row.edit("EditMob_Exp", QStringLiteral("exp"), 58);
    row.pair(EditMobSavePosX, "EditMobSavePosX", EditMobSavePosY, "EditMobSavePosY",
             QStringLiteral("X  Save Pos  Y"), 34);
    connectGuarded(MobID, &TTools::MobIDClick);
}

void TTools::buildMobCombat()
{
    Box_Combat = makeGroup(CreaturePage, "Box_Combat", QStringLiteral("Combate"), {191, 64, 577, 128});
    CellRow row(Box_Combat, 7, 19);
    EditMobclassid2 = row.edit("EditMobclassid2", QStringLiteral("Condições (flag)"), 94);
    EditMobLevel = row.edit("EditMobLevel", QStringLiteral("level"), 40);
    EditMobDefense = row.edit("EditMobDefense", QStringLiteral("defesa"), 42);
    EditMobDamage = row.edit("EditMobDamage", QStringLiteral("dano"), 40);
    row.pair(EditMobATTSPEED, "EditMobATTSPEED", EditMobRUNSPEED, "EditMobRUNSPEED",
             QStringLiteral("Velocidades"), 33);
    EditMobSAVEMANA = row.edit("EditMobSAVEMANA", QStringLiteral("Salvar mana"), 72);
    row.pair(EditMobRegenHP, "EditMobRegenHP", EditMobRegenMP, "EditMobRegenMP", QStringLiteral("HP Regen MP"), 35);
    const int hpColumn = row.x();
    row.pair(EditMobHP, "EditMobHP", EditMobMaxHP, "EditMobMaxHP", QStringLiteral("      HP     MaxHP"), 40);
    CellRow below(Box_Combat, hpColumn, 62);
    below.pair(EditMobMP, "EditMobMP", EditMobMaxMP, "EditMobMaxMP", QStringLiteral("   MP     MaxMP"), 40);

    Box_Resist = makeGroup(Box_Combat, "Box_Resist", QStringLiteral("Resistencias"), {7, 56, 170, 66});
    const struct {
        QLineEdit* TTools::*edit;
        const char* name;
        const char* caption;
        QPoint at;
    } resists[] = {
        {&TTools::EditMobResist1, "EditMobResist1", "Sagrado", {6, 17}},
        {&TTools::EditMobResist2, "EditMobResist2", "Trovão", {90, 17}},
        {&TTools::EditMobResist3, "EditMobResist3", "Fogo", {6, 41}},
        {&TTools::EditMobResist4, "EditMobResist4", "Gelo", {90, 41}},
    };
    for (const auto& r : resists) {
        makeLabel(Box_Resist, QString::fromUtf8(r.caption), {r.at.x(), r.at.y(), 48, kEditHeight});
        this->*r.edit = makeEdit(Box_Resist, r.name, "0", {r.at.x() + 48, r.at.y(), 30, kEditHeight});
    }

    Box_Skills = makeGroup(Box_Combat, "Box_Skills", QStringLiteral("Skills"), {182, 56, 136, 66});
    Box_Conditions = makeGroup(Box_Combat, "Box_Conditions", QStringLiteral("Condições"), {323, 56, 136, 66});
    const char* skillNames[] = {"EditMobRegister1", "EditMobRegister2", "EditMobRegister3", "EditMobRegister4"};
    QLineEdit** skills[] = {&EditMobRegister1, &EditMobRegister2, &EditMobRegister3, &EditMobRegister4};
    const char* conditionNames[] = {"Edit36", "Edit38", "Edit37", "Edit39"};
    QLineEdit** conditions[] = {&Edit36, &Edit38, &Edit37, &Edit39};
    for (int i = 0; i < 4; ++i) {
        const QRect cell(6 + i * 31, 29, 29, kEditHeight);
        *skills[i] = makeEdit(Box_Skills, skillNames[i], QStringLiteral("-1"), cell);
        *conditions[i] = makeEdit(Box_Conditions, conditionNames[i], QStringLiteral("-1"), cell);
    }
}

void TTools::buildMobPoints()
{
    Box_Points = makeGroup(CreaturePage, "Box_Points", QStringLiteral("Pontos"), {191, 194, 577, 60});
    CellRow row(Box_Points, 7, 19);
    EditMobStr = row.edit("EditMobStr", QStringLiteral("Str"), 40);
    EditMobInt = row.edit("EditMobInt", QStringLiteral("Int"), 40);
    EditMobDex = row.edit("EditMobDex", QStringLiteral("Dext"), 40);
    EditMobCon = row.edit("EditMobCon", QStringLiteral("Cons"), 40);
    EditMobHabilityBonus = row.edit("EditMobHabilityBonus", QStringLiteral("Bonus"), 42);
    EditMobSpecial1 = row.edit("EditMobSpecial1", QStringLiteral("Sp1"), 36);
    EditMobSpecial2 = row.edit("EditMobSpecial2", QStringLiteral("Sp2"), 36);
    EditMobSpecial3 = row.edit("EditMobSpecial3", QStringLiteral("Sp3"), 36);
    EditMobSpecial4 = row.edit("EditMobSpecial4", QStringLiteral("Sp4"), 36);
    EditMobMasterBonus = row.edit("EditMobMasterBonus", QStringLiteral("Bonus"), 42);
    EditMobLearn = row.edit("EditMobLearn", QStringLiteral("Skill list"), 64);
    EditMobSkillBonus = row.edit("EditMobSkillBonus", QStringLiteral("Bonus"), 42);
}

void TTools::buildMobInventory()
{
    Box_Inventory = makeGroup(CreaturePage, "Box_Inventory", QStringLiteral("Inventario"), {191, 258, 341, 241});
    InventoryPages = named(new QTabWidget(Box_Inventory), "InventoryPages");
    InventoryPages->setGeometry(5, 17, 331, 219);
    auto* drop = new QWidget;
    InventoryPages->addTab(drop, QStringLiteral("Drop"));
    InventoryPages->addTab(new QWidget, QStringLiteral("Shop"));

    DropPages = named(new QTabWidget(drop), "DropPages");
    DropPages->setGeometry(2, 2, 323, 188);
    // Eight tabs share the width of the group: a condensed caption with
    // little padding keeps every one of them whole.
    DropPages->setUsesScrollButtons(false);
    QFont condensed = DropPages->tabBar()->font();
    condensed.setStretch(QFont::Condensed);
    DropPages->tabBar()->setFont(condensed);
    DropPages->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 4px; }"));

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
        DropPages->addTab(page, QString::fromLatin1(tabs[t].tab));
        QGroupBox* box = makeGroup(page, tabs[t].box, QString::fromLatin1(tabs[t].title), {2, 2, kBoxWidth, 156});
        DropBoxes[t] = box;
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
            Invent[tag] = makeSlotButton(box, QStringLiteral("Invent_%1").arg(tag + 1), tag,
                                         QStringLiteral("Item name"), cell);
            connectGuarded(Invent[tag], &TTools::InventClick);
        }
        if (tabs[t].kind == DropLayout::Boss) {
            makeLabel(box, QStringLiteral("1/4"), {30, 17, kSlotWidth, 16}, Qt::AlignCenter);
            makeLabel(box, QStringLiteral("1/2000"), {30 + kSlotWidth + 30, 17, kSlotWidth, 16}, Qt::AlignCenter);
        }
    }
}

void TTools::buildMobEquip()
{
    Box_Equip = makeGroup(CreaturePage, "Box_Equip", QStringLiteral("Equipamentos"), {535, 258, 233, 241});
    // The figure of a body: head, chest, legs, hands, arms and the rings.
    const QRect figure[15] = {
        {96, 32, 41, 33},  {88, 72, 57, 49},  {88, 128, 57, 89}, {32, 184, 51, 33}, {152, 184, 49, 33},
        {8, 48, 41, 105},  {184, 48, 41, 105}, {56, 112, 25, 25}, {152, 112, 25, 25}, {56, 152, 27, 25},
        {152, 152, 25, 25}, {56, 64, 25, 25},  {152, 64, 25, 25}, {56, 24, 25, 25},  {152, 24, 25, 25},
    };
    for (int k = 0; k < 15; ++k) {
        Equip[k] = makeSlotButton(Box_Equip, QStringLiteral("Equip_%1").arg(k + 1), k, QStringLiteral("0"), figure[k]);
        connectGuarded(Equip[k], &TTools::EquipClick);
    }
}

// ---- binding ---------------------------------------------------------------

void TTools::showMob(const Mob& record)
{
    EditMobName->setText(ulv::fromCp1252(ulv::getFixed(record.name)));
    ulv::showFields(*this, kNumbersBeforeSlots, record);
    MobID->setText(QString::number(record.equip[0].item));
    for (int k = 0; k < 15; ++k)
        Equip[k]->setText(QString::number(record.equip[k + 1].item));
    for (int k = 0; k < 64; ++k)
        Invent[k]->setText(QString::number(record.inventory[k].item));
    ulv::showFields(*this, kNumbersAfterSlots, record);
}

// A text that is not a number ends the read there, with the fields before it
// already stored.
void TTools::readMob(Mob& record)
{
    ulv::setFixed(record.name, ulv::toCp1252(EditMobName->text()));
    ulv::readFields(*this, kNumbersBeforeSlots, record);
    ulv::readFields(*this, kNumbersAfterSlots, record);
}

void TTools::clearMobPage()
{
    EditMobName->setText(QStringLiteral("0"));
    ulv::clearFields(*this, kNumbersBeforeSlots, QStringLiteral("0"));
    ulv::clearFields(*this, kNumbersAfterSlots, QStringLiteral("0"));
    MobID->setText(QStringLiteral("No Item"));
    for (QPushButton* button : Equip)
        button->setText(QStringLiteral("No Item"));
    for (QPushButton* button : Invent)
        button->setText(QStringLiteral("No Item"));
}

// ---- list actions --------------------------------------------------------

// Opening the creature that is open already keeps the dialog's edit.
void TTools::setCurrentMob(Mob* record)
{
    if (record != currentMob)
        Item->CancelClick();
    currentMob = record;
}

void TTools::Button29Click()
{
    setCurrentMob(nullptr);
    Creatures* store = Creatures::instance();
    int found = 0;
    {
        // Hundreds of thousands of entries: the list goes and comes a few
        // thousand at a time, each batch taking about as long as one entry.
        constexpr int kBatch = 4096;
        ulv::Busy busy(this);
        while (const int count = ListBox1->count()) {
            ListBox1->model()->removeRows(std::max(0, count - kBatch), std::min(count, kBatch));
            busy.step(0, 0);
        }
        // The bar shows the progress: it moves while the folder is listed
        // (a range of 0..0 makes it a busy indicator), then counts the
        // files read.
        ProgressBar1->setRange(0, 0);
        found = store->scan(kCreatureFolder, busy.progress());
        ProgressBar1->setRange(0, found > 0 ? found : 1);
        ProgressBar1->setValue(0);

        QStringList batch;
        int loaded = 0;
        busy.showWith([&](std::size_t, std::size_t) { ProgressBar1->setValue(loaded); });
        const std::size_t total = store->names.size();
        for (const std::string& name : store->names) {
            if (store->load(name)) {
                batch.append(ulv::fromCp1252(name));
                ++loaded;
            }
            if (batch.size() == kBatch) {
                ListBox1->addItems(batch);
                batch.clear();
            }
            busy.step(static_cast<std::size_t>(loaded), total);
        }
        ListBox1->addItems(batch);
        ProgressBar1->setValue(loaded);
    }
    Label62->setText(QStringLiteral("Check(%1) | Loader(%2)").arg(found).arg(ProgressBar1->value()));

    std::vector<ulv::FolderEntry> entries;
    if (found == 0 && !ulv::listFolder(kCreatureFolder, entries)) {
        const QString folder = ulv::fromCp1252(kCreatureFolder);
        ulv::showMessage(QStringLiteral("Pasta de criaturas não encontrada: %1 (%2)")
                             .arg(folder, QDir::cleanPath(QDir::current().absoluteFilePath(folder))));
    }
}

void TTools::ListBox1DblClick()
{
    const int row = selectedRow(ListBox1);
    if (row < 0)
        return;
    const QString entry = ListBox1->item(row)->text();
    if (Mob* record = Creatures::instance()->find(ulv::toCp1252(entry))) {
        setCurrentMob(record);
        showMob(*record);
    } else {
        ulv::showMessage(QStringLiteral("Criatura: %1 não identificada.").arg(entry));
    }
}

// Every entry that matches exactly is opened in turn; the last one stays.
void TTools::Button1Click()
{
    const QString wanted = SearchMob->text();
    for (int row = 0; row < ListBox1->count(); ++row) {
        QListWidgetItem* entry = ListBox1->item(row);
        if (entry->text() != wanted)
            continue;
        if (Mob* record = Creatures::instance()->find(ulv::toCp1252(entry->text()))) {
            ListBox1->setCurrentItem(entry);
            ListBox1->scrollToItem(entry);
            setCurrentMob(record);
            showMob(*record);
        }
    }
}

// First click opens the name field, the second creates the creature.
void TTools::NewMobClick()
{
    if (NameOnUseMob->isHidden() || NameOnUseMob->text().size() <= 4) {
        NewMob->setText(QStringLiteral("Criar"));
        NameOnUseMob->show();
        NameOnUseMob->setText(QStringLiteral("Add Name"));
        return;
    }
    NewMob->setText(QStringLiteral("Novo"));
    const QString typed = NameOnUseMob->text();
    const std::string name = ulv::toCp1252(typed);
    Creatures* store = Creatures::instance();
    NameOnUseMob->hide();
    if (store->find(name)) {
        ulv::showMessage(QStringLiteral("Esta criatura ja existe."));
        return;
    }
    if (!Creatures::isValidName(name)) {
        ulv::showMessage(QStringLiteral("Nome de criatura inválido: %1.").arg(typed));
        return;
    }
    Mob* record = store->create(name);
    if (!record) {
        ulv::showMessage(QStringLiteral("Houve um erro ao tentar criar a criatura."));
        return;
    }
    ListBox1->addItem(ulv::fromCp1252(name));
    QListWidgetItem* added = ListBox1->item(ListBox1->count() - 1);
    ListBox1->setCurrentItem(added);
    ListBox1->scrollToItem(added);
    setCurrentMob(record);
    showMob(*record);
}

// Deletes only when the selected entry is the creature open on the page.
void TTools::DeleteMobClick()
{
    if (!currentMob)
        return;
    Creatures* store = Creatures::instance();
    for (int row = 0; row < ListBox1->count(); ++row) {
        QListWidgetItem* entry = ListBox1->item(row);
        if (!entry->isSelected())
            continue;
        const std::string key = ulv::toCp1252(entry->text());
        if (store->find(key) != currentMob)
            continue;
        if (!Creatures::isValidName(key)) {
            ulv::showMessage(QStringLiteral("Nome de criatura inválido: %1.").arg(entry->text()));
            return;
        }
        delete ListBox1->takeItem(row);
        setCurrentMob(nullptr);
        store->remove(key);
        clearMobPage();
        return;
    }
}

void TTools::SaveMobClick()
{
    if (!currentMob)
        return;
    readMob(*currentMob);
    Creatures* store = Creatures::instance();
    if (!ulv::askToOverwrite(shownTexts(store->changedOnDisk(*currentMob))))
        return;
    if (!store->save(*currentMob))
        ulv::showMessage(QStringLiteral("Não foi possível salvar a criatura %1: %2.")
                             .arg(ulv::fromCp1252(ulv::getFixed(currentMob->name)),
                                  QString::fromStdString(store->lastError())));
}

// Writes every record as it stands in memory; the page is not read first.
void TTools::SaveAllMobsClick()
{
    Creatures* store = Creatures::instance();
    const QString saving = QStringLiteral("Salvando criaturas…");
    // Both steps wait on the disk: they run beside the event loop.
    std::vector<std::string> changed;
    {
        ulv::Busy busy(this, saving);
        busy.run([&](const ulv::Progress& progress) { changed = store->changedOnDisk(progress); });
    }
    if (!ulv::askToOverwrite(shownTexts(changed)))
        return;
    int failures = 0;
    {
        ulv::Busy busy(this, saving);
        busy.run([&](const ulv::Progress& progress) { store->saveAll(&failures, progress); });
    }
    if (failures == 0)
        return;
    const std::vector<std::string> leftOut = store->leftOutOfSaveAll();
    // The reason of the first file that could not be written; records left
    // out have theirs on the next line.
    const std::string& reason = store->lastError();
    QString text = reason.empty()
                       ? QStringLiteral("Não foi possível salvar %1 criatura(s).").arg(failures)
                       : QStringLiteral("Não foi possível salvar %1 criatura(s): %2.")
                             .arg(QString::number(failures), QString::fromStdString(reason));
    if (!leftOut.empty())
        text += QStringLiteral("\nDeixadas de fora porque outra criatura grava o mesmo arquivo: %1.")
                    .arg(firstNames(leftOut));
    ulv::showMessage(text);
}

// ---- item-slot buttons -----------------------------------------------------

void TTools::MobIDClick(QObject* sender)
{
    if (currentMob)
        Item->editSlot(currentMob->equip[0], qobject_cast<QAbstractButton*>(sender));
}

void TTools::EquipClick(QObject* sender)
{
    if (!currentMob)
        return;
    const int tag = sender->property("Tag").toInt();
    if (tag >= 0 && tag <= 14)
        Item->editSlot(currentMob->equip[tag + 1], qobject_cast<QAbstractButton*>(sender));
}

void TTools::InventClick(QObject* sender)
{
    if (!currentMob)
        return;
    const int tag = sender->property("Tag").toInt();
    if (tag >= 0 && tag <= 63)
        Item->editSlot(currentMob->inventory[tag], qobject_cast<QAbstractButton*>(sender));
}
