// The "Spawns" page: the spawn list and its actions on the left, one entry's
// fields, messages and route points on the right, and the binding that copies
// an entry to the page and back.

#include "ui/SpawnPage.h"

#include "ui/Busy.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/RecordList.h"

#include "platform/CodePage.h"
#include "platform/FixedText.h"
#include "platform/Numbers.h"
#include "spawns/Spawns.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

using ulv::kButtonHeight;
using ulv::kEditHeight;
using ulv::makeButton;
using ulv::makeEdit;
using ulv::makeGroup;
using ulv::makeLabel;
using ulv::named;
using ulv::place;

namespace ulv {
namespace {

const std::string kSpawnListPath = Spawns::kDefaultPath;

// "NPCGener.txt não pôde ser lido: <why>.", the list named without its folder.
QString unreadableText(const Spawns& store)
{
    const std::string name = store.path.substr(store.path.find_last_of('/') + 1);
    return QStringLiteral("%1 não pôde ser lido: %2.")
        .arg(ulv::fromCp1252(name), QString::fromUtf8(store.unreadableReason()));
}

constexpr int kLabelHeight = 14;
// QLineEdit's own "no limit".
constexpr int kNoLimit = 32767;

const QString kNumberDefault = QStringLiteral("0");
const QString kActionDefault = QStringLiteral("qel ulv is top.");

// ---- binding table ------------------------------------------------------

struct SpawnBinding {
    QLineEdit* SpawnPage::*edit;
    const char* name;
    SpawnField field;
    int maxLength; // what the user may type; kNoLimit for none
    QString defaultText;
};

} // namespace

// The table names the page's private edits, so it belongs to the page.
struct SpawnPage::Rows {
    // In the order readRecord converts them.
    static const auto& all()
    {
        static const SpawnBinding rows[] = {
    {&SpawnPage::minuteGenerateEdit_, "EditMinuteGenerate", &Spawn::MinuteGenerate, 4, kNumberDefault},
    {&SpawnPage::maxNumMobEdit_, "EditMaxNumMob", &Spawn::MaxNumMob, 3, kNumberDefault},
    {&SpawnPage::minGroupEdit_, "EditMinGroup", &Spawn::MinGroup, 3, kNumberDefault},
    {&SpawnPage::maxGroupEdit_, "EditMaxGroup", &Spawn::MaxGroup, 3, kNumberDefault},
    {&SpawnPage::startXEdit_, "EditStartX", &Spawn::StartX, kNoLimit, kNumberDefault},
    {&SpawnPage::segment1XEdit_, "EditSegment1X", &Spawn::Segment1X, kNoLimit, kNumberDefault},
    {&SpawnPage::segment2XEdit_, "EditSegment2X", &Spawn::Segment2X, kNoLimit, kNumberDefault},
    {&SpawnPage::segment3XEdit_, "EditSegment3X", &Spawn::Segment3X, kNoLimit, kNumberDefault},
    {&SpawnPage::destXEdit_, "EditDestX", &Spawn::DestX, kNoLimit, kNumberDefault},
    {&SpawnPage::startYEdit_, "EditStartY", &Spawn::StartY, kNoLimit, kNumberDefault},
    {&SpawnPage::segment1YEdit_, "EditSegment1Y", &Spawn::Segment1Y, kNoLimit, kNumberDefault},
    {&SpawnPage::segment2YEdit_, "EditSegment2Y", &Spawn::Segment2Y, kNoLimit, kNumberDefault},
    {&SpawnPage::segment3YEdit_, "EditSegment3Y", &Spawn::Segment3Y, kNoLimit, kNumberDefault},
    {&SpawnPage::destYEdit_, "EditDestY", &Spawn::DestY, kNoLimit, kNumberDefault},
    {&SpawnPage::startRangeEdit_, "EditStartRange", &Spawn::StartRange, kNoLimit, kNumberDefault},
    {&SpawnPage::segment1RangeEdit_, "EditSegment1Range", &Spawn::Segment1Range, kNoLimit, kNumberDefault},
    {&SpawnPage::segment2RangeEdit_, "EditSegment2Range", &Spawn::Segment2Range, kNoLimit, kNumberDefault},
    {&SpawnPage::segment3RangeEdit_, "EditSegment3Range", &Spawn::Segment3Range, kNoLimit, kNumberDefault},
    {&SpawnPage::destRangeEdit_, "EditDestRange", &Spawn::DestRange, kNoLimit, kNumberDefault},
    {&SpawnPage::startWaitEdit_, "EditStartWait", &Spawn::StartWait, kNoLimit, kNumberDefault},
    {&SpawnPage::segment1WaitEdit_, "EditSegment1Wait", &Spawn::Segment1Wait, kNoLimit, kNumberDefault},
    {&SpawnPage::segment2WaitEdit_, "EditSegment2Wait", &Spawn::Segment2Wait, kNoLimit, kNumberDefault},
    {&SpawnPage::segment3WaitEdit_, "EditSegment3Wait", &Spawn::Segment3Wait, kNoLimit, kNumberDefault},
    {&SpawnPage::destWaitEdit_, "EditDestWait", &Spawn::DestWait, kNoLimit, kNumberDefault},
    {&SpawnPage::startActionEdit_, "EditStartAction", &Spawn::StartAction, 80, kActionDefault},
    {&SpawnPage::segment1ActionEdit_, "EditSegment1Action", &Spawn::Segment1Action, 80, kActionDefault},
    {&SpawnPage::segment2ActionEdit_, "EditSegment2Action", &Spawn::Segment2Action, 80, kActionDefault},
    {&SpawnPage::segment3ActionEdit_, "EditSegment3Action", &Spawn::Segment3Action, 80, kActionDefault},
    {&SpawnPage::destActionEdit_, "EditDestAction", &Spawn::DestAction, 80, kActionDefault},
    {&SpawnPage::fightAction1Edit_, "EditFightAction1", &Spawn::FightAction1, 80, kActionDefault},
    {&SpawnPage::fightAction2Edit_, "EditFightAction2", &Spawn::FightAction2, 80, kActionDefault},
    {&SpawnPage::fightAction3Edit_, "EditFightAction3", &Spawn::FightAction3, 80, kActionDefault},
    {&SpawnPage::fightAction4Edit_, "EditFightAction4", &Spawn::FightAction4, 80, kActionDefault},
    {&SpawnPage::fleeAction1Edit_, "EditFleeAction1", &Spawn::FleeAction1, 80, kActionDefault},
    {&SpawnPage::fleeAction2Edit_, "EditFleeAction2", &Spawn::FleeAction2, 80, kActionDefault},
    {&SpawnPage::fleeAction3Edit_, "EditFleeAction3", &Spawn::FleeAction3, 80, kActionDefault},
    {&SpawnPage::fleeAction4Edit_, "EditFleeAction4", &Spawn::FleeAction4, 80, kActionDefault},
    {&SpawnPage::dieAction1Edit_, "EditDieAction1", &Spawn::DieAction1, 80, kActionDefault},
    {&SpawnPage::dieAction2Edit_, "EditDieAction2", &Spawn::DieAction2, 80, kActionDefault},
    {&SpawnPage::dieAction3Edit_, "EditDieAction3", &Spawn::DieAction3, 80, kActionDefault},
    {&SpawnPage::dieAction4Edit_, "EditDieAction4", &Spawn::DieAction4, 80, kActionDefault},
    {&SpawnPage::formationEdit_, "EditFormation", &Spawn::Formation, 2, kNumberDefault},
    {&SpawnPage::routeTypeEdit_, "EditRouteType", &Spawn::RouteType, 2, kNumberDefault},
    {&SpawnPage::leaderEdit_, "EditLeader", &Spawn::Leader, 16, QStringLiteral("troll")},
    {&SpawnPage::followerEdit_, "EditFollower", &Spawn::Follower, 16, QStringLiteral("troll_")},
        };
        return rows;
    }

    static const SpawnBinding& of(QLineEdit* SpawnPage::*edit)
    {
        return *std::find_if(std::begin(all()), std::end(all()),
                             [edit](const SpawnBinding& b) { return b.edit == edit; });
    }
};

namespace {

// The limits bound typing only: a value longer than its edit's limit (a
// MaxNumMob of 1000 in a three-character edit) is shown whole, so confirming
// the entry does not cut it.
void setFieldText(QLineEdit* edit, const SpawnBinding& binding, const QString& text)
{
    edit->setMaxLength(std::max(binding.maxLength, static_cast<int>(text.size())));
    edit->setText(text);
}

// ---- texts between the widgets and the records ----------------------------

template <std::size_t N>
QString fromField(const char (&field)[N])
{
    return ulv::fromCp1252(std::string_view(field, ::strnlen(field, N)));
}

QString fieldText(const Spawn& record, const SpawnField& field)
{
    return std::visit(
        [&record](auto member) -> QString {
            if constexpr (std::is_same_v<decltype(member), std::int32_t Spawn::*>)
                return QString::number(record.*member);
            else
                return fromField(record.*member);
        },
        field);
}

// Integers go through the strict conversion, which throws on a text that is
// not a number; texts are cut to their field's width.
void storeField(Spawn& record, const SpawnField& field, const QString& text)
{
    std::visit(
        [&record, &text](auto member) {
            if constexpr (std::is_same_v<decltype(member), std::int32_t Spawn::*>)
                record.*member = ulv::strToInt(text.toStdString());
            else
                ulv::setFixed(record.*member, ulv::toCp1252(text));
        },
        field);
}

// "%i|( %d, %d )|[%s, %s]": position, start position, leader and follower.
QString listLine(int position, const Spawn& record)
{
    const std::string line = std::to_string(position) + "|( " + std::to_string(record.StartX) + ", " +
                             std::to_string(record.StartY) + " )|[" + ulv::getFixed(record.Leader) + ", " +
                             ulv::getFixed(record.Follower) + "]";
    return ulv::fromCp1252(line);
}

// ---- control builders ---------------------------------------------------

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& text, int maxLength, QRect geometry)
{
    auto* edit = ulv::makeEdit(parent, name, text, geometry);
    edit->setMaxLength(maxLength);
    return edit;
}

QTabWidget* makePages(QWidget* parent, const char* name, QRect geometry)
{
    auto* pages = named(new QTabWidget(parent), name);
    pages->setGeometry(geometry);
    pages->setUsesScrollButtons(false);
    return pages;
}

// Four search tabs share the narrow list column: little padding keeps every
// caption whole.
void tightenTabs(QTabWidget* pages)
{
    pages->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
}

} // namespace

// ---- page construction ----------------------------------------------------

SpawnPage::SpawnPage(Spawns& spawns, QWidget* parent) : EditorPage(parent), spawns_(spawns)
{
    setObjectName(QStringLiteral("SpawnPage"));
    buildList();
    buildInfo();
    buildActions();
}

void SpawnPage::buildList()
{
    QGroupBox* listGroup = makeGroup(this, "Box_SpawnList", QStringLiteral("Lista de Spawns"), {2, 2, 185, 503});
    QWidget* box = listGroup;

    // Searching has no behaviour yet: the tabs only show their fields.
    searchTabs_ = makePages(box, "SpawnSearchPages", {6, 18, 173, 68});
    tightenTabs(searchTabs_);
    const struct {
        const char* tab;
        const char* button;
    } searches[] = {
        {"id", "SearchSpawnIdButton"},
        {"pos", "SearchSpawnPosButton"},
        {"lider", "SearchSpawnLeaderButton"},
        {"Seguidor", "SearchSpawnFollowerButton"},
    };
    for (int t = 0; t < 4; ++t) {
        auto* page = new QWidget;
        searchTabs_->addTab(page, QString::fromLatin1(searches[t].tab));
        switch (t) {
        case 0: makeEdit(page, "SearchSpawnId", QStringLiteral("0"), 5, {6, 10, 60, kEditHeight}); break;
        case 1:
            makeEdit(page, "SearchSpawnX", QStringLiteral("x"), 5, {6, 10, 42, kEditHeight});
            makeEdit(page, "SearchSpawnY", QStringLiteral("y"), 5, {51, 10, 42, kEditHeight});
            break;
        case 2: makeEdit(page, "SearchSpawnLeader", QString(), 16, {6, 10, 87, kEditHeight}); break;
        case 3: makeEdit(page, "SearchSpawnFollower", QString(), 16, {6, 10, 87, kEditHeight}); break;
        }
        makeButton(page, searches[t].button, QStringLiteral("procurar"), {97, 9, 64, kButtonHeight});
    }

    saveButton_ = makeButton(box, "SaveSpawn", QStringLiteral("Salvar"), {8, 92, 80, kButtonHeight});
    clearButton_ = makeButton(box, "ClearSpawn", QStringLiteral("Limpar"), {91, 92, 86, kButtonHeight});
    confirmButton_ = makeButton(box, "Confirm", QStringLiteral("Confirmar"), {8, 118, 80, kButtonHeight});
    newButton_ = makeButton(box, "NewSpawn", QStringLiteral("Novo"), {91, 118, 86, kButtonHeight});

    list_ = new RecordList(box, "ListBoxSpawn", {8, 146, 169, 292}, RecordList::Look::Teal);
    list_->addItem(QStringLiteral("0 - ( 2096, 2096 )[AAAAAAAAAAAAAAAA]"));

    countLabel_ = makeLabel(box, QStringLiteral("0"), {8, 443, 169, 20}, Qt::AlignCenter);
    countLabel_->setObjectName(QStringLiteral("Label74"));
    loadButton_ = makeButton(box, "LoaderSpawn", QStringLiteral("Load"), {8, 469, 169, 26});

    connectClicked(loadButton_, this, &SpawnPage::load);
    list_->onOpen([this] { openSelected(); });
    connectClicked(confirmButton_, this, &SpawnPage::confirm);
    connectClicked(newButton_, this, &SpawnPage::newSpawn);
    connectClicked(saveButton_, this, &SpawnPage::saveList);
    connectClicked(clearButton_, this, &SpawnPage::clearRecord);
}

void SpawnPage::buildInfo()
{
    QGroupBox* infoGroup = makeGroup(this, "Box_SpawnInfo", QStringLiteral("informações"), {191, 2, 577, 100});
    const struct {
        QLineEdit* SpawnPage::*edit;
        const char* caption;
        int width;
        int row;
    } cells[] = {
        {&SpawnPage::minuteGenerateEdit_, "Gerar por minutos", 60, 0},
        {&SpawnPage::maxNumMobEdit_, "Max. criaturas", 50, 0},
        {&SpawnPage::minGroupEdit_, "Min. Grupo", 50, 0},
        {&SpawnPage::maxGroupEdit_, "Max. Grupo", 50, 0},
        {&SpawnPage::formationEdit_, "Formação", 50, 0},
        {&SpawnPage::routeTypeEdit_, "Movimentação", 50, 0},
        {&SpawnPage::leaderEdit_, "Lider do Grupo", 140, 1},
        {&SpawnPage::followerEdit_, "Seguidor", 140, 1},
    };
    // Each caption over its edit; a cell is as wide as the wider of the two.
    const QFontMetrics metrics = fontMetrics();
    int x[2] = {8, 8};
    for (const auto& cell : cells) {
        const SpawnBinding& binding = Rows::of(cell.edit);
        const QString caption = QString::fromUtf8(cell.caption);
        const int top = 18 + cell.row * 39;
        const int width = std::max(cell.width, metrics.horizontalAdvance(caption) + 4);
        makeLabel(infoGroup, caption, {x[cell.row], top, width, kLabelHeight});
        this->*cell.edit = makeEdit(infoGroup, binding.name, binding.defaultText, binding.maxLength,
                                    {x[cell.row], top + 15, cell.width, kEditHeight});
        x[cell.row] += width + 14;
    }
}

void SpawnPage::buildActions()
{
    QGroupBox* actionsGroup = makeGroup(this, "Box_SpawnActions", QStringLiteral("Ações"), {191, 104, 577, 399});
    constexpr int kActionWidth = 533;

    // Upper: what the group says on a fight, a flight and a death.
    QTabWidget* messageTabs = makePages(actionsGroup, "SpawnMessagePages", {7, 20, 563, 176});
    const struct {
        const char* tab;
        QLineEdit* SpawnPage::*edits[4];
    } messages[] = {
        {"Ao Lutar", {&SpawnPage::fightAction1Edit_, &SpawnPage::fightAction2Edit_, &SpawnPage::fightAction3Edit_, &SpawnPage::fightAction4Edit_}},
        {"Ao Fugir", {&SpawnPage::fleeAction1Edit_, &SpawnPage::fleeAction2Edit_, &SpawnPage::fleeAction3Edit_, &SpawnPage::fleeAction4Edit_}},
        {"Ao Morrer", {&SpawnPage::dieAction1Edit_, &SpawnPage::dieAction2Edit_, &SpawnPage::dieAction3Edit_, &SpawnPage::dieAction4Edit_}},
    };
    for (const auto& tab : messages) {
        auto* page = new QWidget;
        messageTabs->addTab(page, QString::fromLatin1(tab.tab));
        QGroupBox* box = makeGroup(page, "", QStringLiteral("Mensagem"), {4, 4, 549, 138});
        for (int i = 0; i < 4; ++i) {
            const SpawnBinding& binding = Rows::of(tab.edits[i]);
            this->*tab.edits[i] = makeEdit(box, binding.name, binding.defaultText, binding.maxLength,
                                           {8, 22 + i * 28, kActionWidth, kEditHeight});
        }
    }

    // Lower: the five route points.
    QTabWidget* routeTabs = makePages(actionsGroup, "RoutePages", {7, 204, 563, 182});
    const struct {
        const char* tab;
        QLineEdit* SpawnPage::*x;
        QLineEdit* SpawnPage::*y;
        QLineEdit* SpawnPage::*range;
        QLineEdit* SpawnPage::*wait;
        QLineEdit* SpawnPage::*action;
    } points[] = {
        {"Inicio", &SpawnPage::startXEdit_, &SpawnPage::startYEdit_, &SpawnPage::startRangeEdit_, &SpawnPage::startWaitEdit_,
         &SpawnPage::startActionEdit_},
        {"Seguimento 1", &SpawnPage::segment1XEdit_, &SpawnPage::segment1YEdit_, &SpawnPage::segment1RangeEdit_,
         &SpawnPage::segment1WaitEdit_, &SpawnPage::segment1ActionEdit_},
        {"Seguimento 2", &SpawnPage::segment2XEdit_, &SpawnPage::segment2YEdit_, &SpawnPage::segment2RangeEdit_,
         &SpawnPage::segment2WaitEdit_, &SpawnPage::segment2ActionEdit_},
        {"Seguimento 3", &SpawnPage::segment3XEdit_, &SpawnPage::segment3YEdit_, &SpawnPage::segment3RangeEdit_,
         &SpawnPage::segment3WaitEdit_, &SpawnPage::segment3ActionEdit_},
        {"Destino", &SpawnPage::destXEdit_, &SpawnPage::destYEdit_, &SpawnPage::destRangeEdit_, &SpawnPage::destWaitEdit_,
         &SpawnPage::destActionEdit_},
    };
    for (const auto& point : points) {
        auto* page = new QWidget;
        routeTabs->addTab(page, QString::fromLatin1(point.tab));
        QGroupBox* box = makeGroup(page, "", QStringLiteral("Ação"), {4, 4, 549, 144});
        const auto place = [this, box](QLineEdit* SpawnPage::*edit, QRect geometry) {
            const SpawnBinding& binding = Rows::of(edit);
            this->*edit = makeEdit(box, binding.name, binding.defaultText, binding.maxLength, geometry);
        };
        makeLabel(box, QStringLiteral("Posição"), {8, 24, 130, kLabelHeight});
        place(point.x, {8, 39, 64, kEditHeight});
        place(point.y, {75, 39, 64, kEditHeight});
        makeLabel(box, QStringLiteral("Longitude"), {160, 24, 90, kLabelHeight});
        place(point.range, {160, 39, 64, kEditHeight});
        makeLabel(box, QStringLiteral("agaurde por sec."), {250, 24, 110, kLabelHeight});
        place(point.wait, {250, 39, 64, kEditHeight});
        makeLabel(box, QStringLiteral("Mensagem"), {8, 82, 130, kLabelHeight});
        place(point.action, {8, 97, kActionWidth, kEditHeight});
    }
}

// ---- binding ---------------------------------------------------------------

void SpawnPage::showRecord(const Spawn& record)
{
    for (const SpawnBinding& binding : Rows::all())
        setFieldText(this->*binding.edit, binding, fieldText(record, binding.field));
}

// Each field takes its value right after its own conversion: a text that is
// not a number ends the read there, with the fields before it already stored.
void SpawnPage::readRecord(Spawn& record)
{
    for (const SpawnBinding& binding : Rows::all())
        storeField(record, binding.field, (this->*binding.edit)->text());
}

void SpawnPage::clearRecord()
{
    for (const SpawnBinding& binding : Rows::all())
        setFieldText(this->*binding.edit, binding, QString());
}

// A large list goes into the box in one batch, without a repaint per line.
void SpawnPage::refillList()
{
    const Spawns* store = &spawns_;
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(store->entries.size()));
    for (const auto& [number, spawn] : store->entries)
        lines.append(listLine(static_cast<int>(lines.size()), *spawn));
    list_->setUpdatesEnabled(false);
    list_->clear();
    list_->addItems(lines);
    list_->setUpdatesEnabled(true);
    countLabel_->setText(QString::number(list_->count()));
}

// ---- list actions --------------------------------------------------------

// Loading destroys every record, so the open entry is forgotten: "Confirmar"
// does nothing until an entry is opened or created again.
void SpawnPage::load()
{
    open_ = nullptr;
    Spawns* store = &spawns_;
    {
        ulv::Busy busy(window(), QStringLiteral("Carregando spawns…"));
        store->load(kSpawnListPath, true, busy.progress());
        loadButton_->setText(QStringLiteral("ReLoader"));
        refillList();
    }
    if (!store->unreadableReason().empty())
        ulv::showMessage(unreadableText(*store));
}

void SpawnPage::openSelected()
{
    const int row = list_->selectedRow();
    if (row < 0)
        return;
    if (Spawn* record = spawns_.find(row)) {
        showRecord(*record);
        open_ = record;
    } else {
        ulv::showMessage(QStringLiteral("Spawn: ") + list_->item(row)->text() +
                         QStringLiteral(" não identificado."));
    }
}

void SpawnPage::confirm()
{
    if (!open_)
        return;
    readRecord(*open_);
    refillList();
}

// The new line shows "???" for the names until the next refill.
void SpawnPage::newSpawn()
{
    Spawn* record = spawns_.newSpawn();
    if (!record) {
        ulv::showMessage(QStringLiteral("Houve um erro ao tentar criar"));
        return;
    }
    list_->addItem(QStringLiteral("%1|( 0, 0 )|[???, ???]").arg(list_->count()));
    QListWidgetItem* added = list_->item(list_->count() - 1);
    list_->setCurrentItem(added);
    list_->scrollToItem(added);
    open_ = record;
    showRecord(*record);
}

// Writes the entries as they stand in memory; the page is not read first.
void SpawnPage::saveList()
{
    Spawns* store = &spawns_;
    if (!store->unreadableReason().empty()) {
        ulv::showMessage(unreadableText(*store) +
                         QStringLiteral(" Ele não será substituído até que um Load o leia; nada foi salvo."));
        return;
    }
    if (store->changedOnDisk() && !ulv::askToOverwrite({ulv::fromCp1252(store->path)}))
        return;
    const int written = store->save();
    if (store->lastSaveFailed()) {
        const std::string& path = store->path.empty() ? kSpawnListPath : store->path;
        ulv::showMessage(QStringLiteral("Não foi possível salvar %1: %2.")
                             .arg(ulv::fromCp1252(path), QString::fromStdString(store->lastError())));
        return;
    }
    ulv::showMessage(QStringLiteral("Saved %1 spawns.!").arg(written));
}

QAbstractButton* SpawnPage::saveButton() const
{
    return saveButton_;
}

// The spawn page searches on the field of its open search tab.
QLineEdit* SpawnPage::searchField() const
{
    return searchTabs_->currentWidget()->findChild<QLineEdit*>();
}

} // namespace ulv
