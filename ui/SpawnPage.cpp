// The "Spawns" page: the spawn list and its actions on the left, one entry's
// fields, messages and route points on the right, and the binding that copies
// an entry to the page and back.

#include "app/Unit1.h"

#include "ui/Controls.h"
#include "app/Busy.h"

#include "platform/CodePage.h"
#include "platform/FixedText.h"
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
    QLineEdit* TTools::*edit;
    const char* name;
    SpawnField field;
    int maxLength; // what the user may type; kNoLimit for none
    QString defaultText;
};

// In the order readSpawn converts them.
const SpawnBinding kBindings[] = {
    {&TTools::EditMinuteGenerate, "EditMinuteGenerate", &Spawn::MinuteGenerate, 4, kNumberDefault},
    {&TTools::EditMaxNumMob, "EditMaxNumMob", &Spawn::MaxNumMob, 3, kNumberDefault},
    {&TTools::EditMinGroup, "EditMinGroup", &Spawn::MinGroup, 3, kNumberDefault},
    {&TTools::EditMaxGroup, "EditMaxGroup", &Spawn::MaxGroup, 3, kNumberDefault},
    {&TTools::EditStartX, "EditStartX", &Spawn::StartX, kNoLimit, kNumberDefault},
    {&TTools::EditSegment1X, "EditSegment1X", &Spawn::Segment1X, kNoLimit, kNumberDefault},
    {&TTools::EditSegment2X, "EditSegment2X", &Spawn::Segment2X, kNoLimit, kNumberDefault},
    {&TTools::EditSegment3X, "EditSegment3X", &Spawn::Segment3X, kNoLimit, kNumberDefault},
    {&TTools::EditDestX, "EditDestX", &Spawn::DestX, kNoLimit, kNumberDefault},
    {&TTools::EditStartY, "EditStartY", &Spawn::StartY, kNoLimit, kNumberDefault},
    {&TTools::EditSegment1Y, "EditSegment1Y", &Spawn::Segment1Y, kNoLimit, kNumberDefault},
    {&TTools::EditSegment2Y, "EditSegment2Y", &Spawn::Segment2Y, kNoLimit, kNumberDefault},
    {&TTools::EditSegment3Y, "EditSegment3Y", &Spawn::Segment3Y, kNoLimit, kNumberDefault},
    {&TTools::EditDestY, "EditDestY", &Spawn::DestY, kNoLimit, kNumberDefault},
    {&TTools::EditStartRange, "EditStartRange", &Spawn::StartRange, kNoLimit, kNumberDefault},
    {&TTools::EditSegment1Range, "EditSegment1Range", &Spawn::Segment1Range, kNoLimit, kNumberDefault},
    {&TTools::EditSegment2Range, "EditSegment2Range", &Spawn::Segment2Range, kNoLimit, kNumberDefault},
    {&TTools::EditSegment3Range, "EditSegment3Range", &Spawn::Segment3Range, kNoLimit, kNumberDefault},
    {&TTools::EditDestRange, "EditDestRange", &Spawn::DestRange, kNoLimit, kNumberDefault},
    {&TTools::EditStartWait, "EditStartWait", &Spawn::StartWait, kNoLimit, kNumberDefault},
    {&TTools::EditSegment1Wait, "EditSegment1Wait", &Spawn::Segment1Wait, kNoLimit, kNumberDefault},
    {&TTools::EditSegment2Wait, "EditSegment2Wait", &Spawn::Segment2Wait, kNoLimit, kNumberDefault},
    {&TTools::EditSegment3Wait, "EditSegment3Wait", &Spawn::Segment3Wait, kNoLimit, kNumberDefault},
    {&TTools::EditDestWait, "EditDestWait", &Spawn::DestWait, kNoLimit, kNumberDefault},
    {&TTools::EditStartAction, "EditStartAction", &Spawn::StartAction, 80, kActionDefault},
    {&TTools::EditSegment1Action, "EditSegment1Action", &Spawn::Segment1Action, 80, kActionDefault},
    {&TTools::EditSegment2Action, "EditSegment2Action", &Spawn::Segment2Action, 80, kActionDefault},
    {&TTools::EditSegment3Action, "EditSegment3Action", &Spawn::Segment3Action, 80, kActionDefault},
    {&TTools::EditDestAction, "EditDestAction", &Spawn::DestAction, 80, kActionDefault},
    {&TTools::EditFightAction1, "EditFightAction1", &Spawn::FightAction1, 80, kActionDefault},
    {&TTools::EditFightAction2, "EditFightAction2", &Spawn::FightAction2, 80, kActionDefault},
    {&TTools::EditFightAction3, "EditFightAction3", &Spawn::FightAction3, 80, kActionDefault},
    {&TTools::EditFightAction4, "EditFightAction4", &Spawn::FightAction4, 80, kActionDefault},
    {&TTools::EditFleeAction1, "EditFleeAction1", &Spawn::FleeAction1, 80, kActionDefault},
    {&TTools::EditFleeAction2, "EditFleeAction2", &Spawn::FleeAction2, 80, kActionDefault},
    {&TTools::EditFleeAction3, "EditFleeAction3", &Spawn::FleeAction3, 80, kActionDefault},
    {&TTools::EditFleeAction4, "EditFleeAction4", &Spawn::FleeAction4, 80, kActionDefault},
    {&TTools::EditDieAction1, "EditDieAction1", &Spawn::DieAction1, 80, kActionDefault},
    {&TTools::EditDieAction2, "EditDieAction2", &Spawn::DieAction2, 80, kActionDefault},
    {&TTools::EditDieAction3, "EditDieAction3", &Spawn::DieAction3, 80, kActionDefault},
    {&TTools::EditDieAction4, "EditDieAction4", &Spawn::DieAction4, 80, kActionDefault},
    {&TTools::EditFormation, "EditFormation", &Spawn::Formation, 2, kNumberDefault},
    {&TTools::EditRouteType, "EditRouteType", &Spawn::RouteType, 2, kNumberDefault},
    {&TTools::EditLeader, "EditLeader", &Spawn::Leader, 16, QStringLiteral("troll")},
    {&TTools::EditFollower, "EditFollower", &Spawn::Follower, 16, QStringLiteral("troll_")},
};

const SpawnBinding& bindingOf(QLineEdit* TTools::*edit)
{
    return *std::find_if(std::begin(kBindings), std::end(kBindings),
                         [edit](const SpawnBinding& b) { return b.edit == edit; });
}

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

void TTools::buildSpawnPage()
{
    SpawnPage = new QWidget;
    SpawnPage->setObjectName(QStringLiteral("SpawnPage"));
    buildSpawnList();
    buildSpawnInfo();
    buildSpawnActions();
}

void TTools::buildSpawnList()
{
    Box_SpawnList = makeGroup(SpawnPage, "Box_SpawnList", QStringLiteral("Lista de Spawns"), {2, 2, 185, 503});
    QWidget* box = Box_SpawnList;

    // Searching has no behaviour yet: the tabs only show their fields.
    SpawnSearchPages = makePages(box, "SpawnSearchPages", {6, 18, 173, 68});
    tightenTabs(SpawnSearchPages);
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
        SpawnSearchPages->addTab(page, QString::fromLatin1(searches[t].tab));
        switch (t) {
        case 0: SearchSpawnId = makeEdit(page, "SearchSpawnId", QStringLiteral("0"), 5, {6, 10, 60, kEditHeight}); break;
        case 1:
            SearchSpawnX = makeEdit(page, "SearchSpawnX", QStringLiteral("x"), 5, {6, 10, 42, kEditHeight});
            SearchSpawnY = makeEdit(page, "SearchSpawnY", QStringLiteral("y"), 5, {51, 10, 42, kEditHeight});
            break;
        case 2: SearchSpawnLeader = makeEdit(page, "SearchSpawnLeader", QString(), 16, {6, 10, 87, kEditHeight}); break;
        case 3: SearchSpawnFollower = makeEdit(page, "SearchSpawnFollower", QString(), 16, {6, 10, 87, kEditHeight}); break;
        }
        SearchSpawnButtons[t] = makeButton(page, searches[t].button, QStringLiteral("procurar"), {97, 9, 64, kButtonHeight});
    }

    SaveSpawn = makeButton(box, "SaveSpawn", QStringLiteral("Salvar"), {8, 92, 80, kButtonHeight});
    ClearSpawn = makeButton(box, "ClearSpawn", QStringLiteral("Limpar"), {91, 92, 86, kButtonHeight});
    Confirm = makeButton(box, "Confirm", QStringLiteral("Confirmar"), {8, 118, 80, kButtonHeight});
    NewSpawn = makeButton(box, "NewSpawn", QStringLiteral("Novo"), {91, 118, 86, kButtonHeight});

    ListBoxSpawn = ulv::makeRecordList(box, "ListBoxSpawn", {8, 146, 169, 292});
    ListBoxSpawn->addItem(QStringLiteral("0 - ( 2096, 2096 )[AAAAAAAAAAAAAAAA]"));

    Label74 = makeLabel(box, QStringLiteral("0"), {8, 443, 169, 20}, Qt::AlignCenter);
    Label74->setObjectName(QStringLiteral("Label74"));
    LoaderSpawn = makeButton(box, "LoaderSpawn", QStringLiteral("Load"), {8, 469, 169, 26});

    connectGuarded(LoaderSpawn, &TTools::LoaderSpawnClick);
    connectDoubleClick(ListBoxSpawn, &TTools::ListBoxSpawnDblClick);
    connectGuarded(Confirm, &TTools::ConfirmClick);
    connectGuarded(NewSpawn, &TTools::NewSpawnClick);
    connectGuarded(SaveSpawn, &TTools::SaveSpawnClick);
    connectGuarded(ClearSpawn, &TTools::ClearSpawnClick);
}

void TTools::buildSpawnInfo()
{
    Box_SpawnInfo = makeGroup(SpawnPage, "Box_SpawnInfo", QStringLiteral("informações"), {191, 2, 577, 100});
    const struct {
        QLineEdit* TTools::*edit;
        const char* caption;
        int width;
        int row;
    } cells[] = {
        {&TTools::EditMinuteGenerate, "Gerar por minutos", 60, 0},
        {&TTools::EditMaxNumMob, "Max. criaturas", 50, 0},
        {&TTools::EditMinGroup, "Min. Grupo", 50, 0},
        {&TTools::EditMaxGroup, "Max. Grupo", 50, 0},
        {&TTools::EditFormation, "Formação", 50, 0},
        {&TTools::EditRouteType, "Movimentação", 50, 0},
        {&TTools::EditLeader, "Lider do Grupo", 140, 1},
        {&TTools::EditFollower, "Seguidor", 140, 1},
    };
    // Each caption over its edit; a cell is as wide as the wider of the two.
    const QFontMetrics metrics = fontMetrics();
    int x[2] = {8, 8};
    for (const auto& cell : cells) {
        const SpawnBinding& binding = bindingOf(cell.edit);
        const QString caption = QString::fromUtf8(cell.caption);
        const int top = 18 + cell.row * 39;
        const int width = std::max(cell.width, metrics.horizontalAdvance(caption) + 4);
        makeLabel(Box_SpawnInfo, caption, {x[cell.row], top, width, kLabelHeight});
        this->*cell.edit = makeEdit(Box_SpawnInfo, binding.name, binding.defaultText, binding.maxLength,
                                    {x[cell.row], top + 15, cell.width, kEditHeight});
        x[cell.row] += width + 14;
    }
}

void TTools::buildSpawnActions()
{
    Box_SpawnActions = makeGroup(SpawnPage, "Box_SpawnActions", QStringLiteral("Ações"), {191, 104, 577, 399});
    constexpr int kActionWidth = 533;

    // Upper: what the group says on a fight, a flight and a death.
    SpawnMessagePages = makePages(Box_SpawnActions, "SpawnMessagePages", {7, 20, 563, 176});
    const struct {
        const char* tab;
        QLineEdit* TTools::*edits[4];
    } messages[] = {
        {"Ao Lutar", {&TTools::EditFightAction1, &TTools::EditFightAction2, &TTools::EditFightAction3, &TTools::EditFightAction4}},
        {"Ao Fugir", {&TTools::EditFleeAction1, &TTools::EditFleeAction2, &TTools::EditFleeAction3, &TTools::EditFleeAction4}},
        {"Ao Morrer", {&TTools::EditDieAction1, &TTools::EditDieAction2, &TTools::EditDieAction3, &TTools::EditDieAction4}},
    };
    for (const auto& tab : messages) {
        auto* page = new QWidget;
        SpawnMessagePages->addTab(page, QString::fromLatin1(tab.tab));
        QGroupBox* box = makeGroup(page, "", QStringLiteral("Mensagem"), {4, 4, 549, 138});
        for (int i = 0; i < 4; ++i) {
            const SpawnBinding& binding = bindingOf(tab.edits[i]);
            this->*tab.edits[i] = makeEdit(box, binding.name, binding.defaultText, binding.maxLength,
                                           {8, 22 + i * 28, kActionWidth, kEditHeight});
        }
    }

    // Lower: the five route points.
    RoutePages = makePages(Box_SpawnActions, "RoutePages", {7, 204, 563, 182});
    const struct {
        const char* tab;
        QLineEdit* TTools::*x;
        QLineEdit* TTools::*y;
        QLineEdit* TTools::*range;
        QLineEdit* TTools::*wait;
        QLineEdit* TTools::*action;
    } points[] = {
        {"Inicio", &TTools::EditStartX, &TTools::EditStartY, &TTools::EditStartRange, &TTools::EditStartWait,
         &TTools::EditStartAction},
        {"Seguimento 1", &TTools::EditSegment1X, &TTools::EditSegment1Y, &TTools::EditSegment1Range,
         &TTools::EditSegment1Wait, &TTools::EditSegment1Action},
        {"Seguimento 2", &TTools::EditSegment2X, &TTools::EditSegment2Y, &TTools::EditSegment2Range,
         &TTools::EditSegment2Wait, &TTools::EditSegment2Action},
        {"Seguimento 3", &TTools::EditSegment3X, &TTools::EditSegment3Y, &TTools::EditSegment3Range,
         &TTools::EditSegment3Wait, &TTools::EditSegment3Action},
        {"Destino", &TTools::EditDestX, &TTools::EditDestY, &TTools::EditDestRange, &TTools::EditDestWait,
         &TTools::EditDestAction},
    };
    for (const auto& point : points) {
        auto* page = new QWidget;
        RoutePages->addTab(page, QString::fromLatin1(point.tab));
        QGroupBox* box = makeGroup(page, "", QStringLiteral("Ação"), {4, 4, 549, 144});
        const auto place = [this, box](QLineEdit* TTools::*edit, QRect geometry) {
            const SpawnBinding& binding = bindingOf(edit);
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

void TTools::showSpawn(const Spawn& record)
{
    for (const SpawnBinding& binding : kBindings)
        setFieldText(this->*binding.edit, binding, fieldText(record, binding.field));
}

// Each field takes its value right after its own conversion: a text that is
// not a number ends the read there, with the fields before it already stored.
void TTools::readSpawn(Spawn& record)
{
    for (const SpawnBinding& binding : kBindings)
        storeField(record, binding.field, (this->*binding.edit)->text());
}

void TTools::clearSpawnPage()
{
    for (const SpawnBinding& binding : kBindings)
        setFieldText(this->*binding.edit, binding, QString());
}

// A large list goes into the box in one batch, without a repaint per line.
void TTools::refillSpawnList()
{
    const Spawns* store = Spawns::instance();
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(store->entries.size()));
    for (const auto& [number, spawn] : store->entries)
        lines.append(listLine(static_cast<int>(lines.size()), *spawn));
    ListBoxSpawn->setUpdatesEnabled(false);
    ListBoxSpawn->clear();
    ListBoxSpawn->addItems(lines);
    ListBoxSpawn->setUpdatesEnabled(true);
    Label74->setText(QString::number(ListBoxSpawn->count()));
}

// ---- list actions --------------------------------------------------------

// Loading destroys every record, so the open entry is forgotten: "Confirmar"
// does nothing until an entry is opened or created again.
void TTools::LoaderSpawnClick()
{
    currentSpawn = nullptr;
    Spawns* store = Spawns::instance();
    {
        ulv::Busy busy(this, QStringLiteral("Carregando spawns…"));
        store->load(kSpawnListPath, true, busy.progress());
        LoaderSpawn->setText(QStringLiteral("ReLoader"));
        refillSpawnList();
    }
    if (!store->unreadableReason().empty())
        ulv::showMessage(unreadableText(*store));
}

void TTools::ListBoxSpawnDblClick()
{
    const int row = selectedRow(ListBoxSpawn);
    if (row < 0)
        return;
    if (Spawn* record = Spawns::instance()->find(row)) {
        showSpawn(*record);
        currentSpawn = record;
    } else {
        ulv::showMessage(QStringLiteral("Spawn: ") + ListBoxSpawn->item(row)->text() +
                         QStringLiteral(" não identificado."));
    }
}

void TTools::ConfirmClick()
{
    if (!currentSpawn)
        return;
    readSpawn(*currentSpawn);
    refillSpawnList();
}

// The new line shows "???" for the names until the next refill.
void TTools::NewSpawnClick()
{
    Spawn* record = Spawns::instance()->newSpawn();
    if (!record) {
        ulv::showMessage(QStringLiteral("Houve um erro ao tentar criar"));
        return;
    }
    ListBoxSpawn->addItem(QStringLiteral("%1|( 0, 0 )|[???, ???]").arg(ListBoxSpawn->count()));
    QListWidgetItem* added = ListBoxSpawn->item(ListBoxSpawn->count() - 1);
    ListBoxSpawn->setCurrentItem(added);
    ListBoxSpawn->scrollToItem(added);
    currentSpawn = record;
    showSpawn(*record);
}

// Writes the entries as they stand in memory; the page is not read first.
void TTools::SaveSpawnClick()
{
    Spawns* store = Spawns::instance();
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

void TTools::ClearSpawnClick()
{
    clearSpawnPage();
}
