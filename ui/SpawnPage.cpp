// The "Spawns" page: the spawn list and its actions on the left, one entry's
// fields, messages and route points on the right, and the binding that copies
// an entry to the page and back.

#include "ui/SpawnPage.h"

#include "platform/CodePage.h"
#include "platform/FixedText.h"
#include "platform/Numbers.h"
#include "spawns/SaveTestText.h"
#include "spawns/Spawns.h"
#include "ui/Binding.h"
#include "ui/Busy.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/RecordList.h"
#include "ui/SaveConversation.h"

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

namespace ulv {
namespace {

const std::string kSpawnListPath = Spawns::kDefaultPath;

// "NPCGener.txt não pôde ser lido: <why>.", the list named without its folder.
QString unreadableText(const Spawns& store)
{
    const std::string name = store.path.substr(store.path.find_last_of('/') + 1);
    return QStringLiteral("%1 não pôde ser lido: %2.")
        .arg(fromCp1252(name), QString::fromUtf8(store.unreadableReason()));
}

// Before a save that would leave entries out of the file: how many, the
// first few with their reasons, as 'ulv spawns check' gives them. Empty when
// every entry passes the save test.
QString droppedEntriesQuestion(const Spawns& store)
{
    constexpr int kListed = 5;
    QStringList listed;
    int dropped = 0;
    for (const auto& [number, spawn] : store.entries) {
        if (passesSaveTest(*spawn))
            continue;
        if (++dropped <= kListed)
            listed.append(QStringLiteral("#%1: %2").arg(number).arg(QString::fromUtf8(saveTestReasonText(*spawn))));
    }
    if (dropped == 0)
        return {};
    const int kept = static_cast<int>(store.entries.size()) - dropped;
    QString text = dropped == 1
                       ? QStringLiteral("1 entrada não passa no teste de salvar e não seria gravada:\n")
                       : QStringLiteral("%1 entradas não passam no teste de salvar e não seriam gravadas:\n").arg(dropped);
    text += listed.join(QLatin1Char('\n'));
    if (dropped > kListed)
        text += QStringLiteral("\n… e mais %1.").arg(dropped - kListed);
    text += QStringLiteral("\nGravar as outras %1 mesmo assim?").arg(kept);
    return text;
}

constexpr int kLabelHeight = 14;
// The texts the form starts with.
constexpr char kNumberDefault[] = "0";
constexpr char kActionDefault[] = "qel ulv is top.";
const QString kPlaceholderRow = QStringLiteral("0 - ( 2096, 2096 )[AAAAAAAAAAAAAAAA]");

// The search fields, each on its search tab, with the text it starts with.
const struct {
    int tab;
    const char* name;
    const char* text;
    QRect geometry;
    int length;
} kSearchFields[] = {
    {0, "SearchSpawnId", "0", {6, 10, 60, kEditHeight}, 5},
    {1, "SearchSpawnX", "x", {6, 10, 42, kEditHeight}, 5},
    {1, "SearchSpawnY", "y", {51, 10, 42, kEditHeight}, 5},
    {2, "SearchSpawnLeader", "", {6, 10, 87, kEditHeight}, 16},
    {3, "SearchSpawnFollower", "", {6, 10, 87, kEditHeight}, 16},
};

// ---- binding table ------------------------------------------------------

// A spawn field as the text of its edit, with the text the form starts with.
struct SpawnEditText {
    SpawnField member;
    const char* initial;

    QString text(const Spawn& record) const;
    void read(Spawn& record, const QString& text) const;
};

using SpawnRow = Row<SpawnPage, SpawnEditText>;

} // namespace

// The table names the page's private edits, so it belongs to the page.
struct SpawnPage::Rows {
    // In the order readRecord converts them.
    static const auto& all()
    {
        static const SpawnRow rows[] = {
            {&SpawnPage::minuteGenerateEdit_, "EditMinuteGenerate", "Gerar por minutos", 4, {&Spawn::MinuteGenerate, kNumberDefault}},
            {&SpawnPage::maxNumMobEdit_, "EditMaxNumMob", "Max. criaturas", 3, {&Spawn::MaxNumMob, kNumberDefault}},
            {&SpawnPage::minGroupEdit_, "EditMinGroup", "Min. Grupo", 3, {&Spawn::MinGroup, kNumberDefault}},
            {&SpawnPage::maxGroupEdit_, "EditMaxGroup", "Max. Grupo", 3, {&Spawn::MaxGroup, kNumberDefault}},
            {&SpawnPage::startXEdit_, "EditStartX", nullptr, kNoLimit, {&Spawn::StartX, kNumberDefault}},
            {&SpawnPage::segment1XEdit_, "EditSegment1X", nullptr, kNoLimit, {&Spawn::Segment1X, kNumberDefault}},
            {&SpawnPage::segment2XEdit_, "EditSegment2X", nullptr, kNoLimit, {&Spawn::Segment2X, kNumberDefault}},
            {&SpawnPage::segment3XEdit_, "EditSegment3X", nullptr, kNoLimit, {&Spawn::Segment3X, kNumberDefault}},
            {&SpawnPage::destXEdit_, "EditDestX", nullptr, kNoLimit, {&Spawn::DestX, kNumberDefault}},
            {&SpawnPage::startYEdit_, "EditStartY", nullptr, kNoLimit, {&Spawn::StartY, kNumberDefault}},
            {&SpawnPage::segment1YEdit_, "EditSegment1Y", nullptr, kNoLimit, {&Spawn::Segment1Y, kNumberDefault}},
            {&SpawnPage::segment2YEdit_, "EditSegment2Y", nullptr, kNoLimit, {&Spawn::Segment2Y, kNumberDefault}},
            {&SpawnPage::segment3YEdit_, "EditSegment3Y", nullptr, kNoLimit, {&Spawn::Segment3Y, kNumberDefault}},
            {&SpawnPage::destYEdit_, "EditDestY", nullptr, kNoLimit, {&Spawn::DestY, kNumberDefault}},
            {&SpawnPage::startRangeEdit_, "EditStartRange", nullptr, kNoLimit, {&Spawn::StartRange, kNumberDefault}},
            {&SpawnPage::segment1RangeEdit_, "EditSegment1Range", nullptr, kNoLimit, {&Spawn::Segment1Range, kNumberDefault}},
            {&SpawnPage::segment2RangeEdit_, "EditSegment2Range", nullptr, kNoLimit, {&Spawn::Segment2Range, kNumberDefault}},
            {&SpawnPage::segment3RangeEdit_, "EditSegment3Range", nullptr, kNoLimit, {&Spawn::Segment3Range, kNumberDefault}},
            {&SpawnPage::destRangeEdit_, "EditDestRange", nullptr, kNoLimit, {&Spawn::DestRange, kNumberDefault}},
            {&SpawnPage::startWaitEdit_, "EditStartWait", nullptr, kNoLimit, {&Spawn::StartWait, kNumberDefault}},
            {&SpawnPage::segment1WaitEdit_, "EditSegment1Wait", nullptr, kNoLimit, {&Spawn::Segment1Wait, kNumberDefault}},
            {&SpawnPage::segment2WaitEdit_, "EditSegment2Wait", nullptr, kNoLimit, {&Spawn::Segment2Wait, kNumberDefault}},
            {&SpawnPage::segment3WaitEdit_, "EditSegment3Wait", nullptr, kNoLimit, {&Spawn::Segment3Wait, kNumberDefault}},
            {&SpawnPage::destWaitEdit_, "EditDestWait", nullptr, kNoLimit, {&Spawn::DestWait, kNumberDefault}},
            {&SpawnPage::startActionEdit_, "EditStartAction", nullptr, 80, {&Spawn::StartAction, kActionDefault}},
            {&SpawnPage::segment1ActionEdit_, "EditSegment1Action", nullptr, 80, {&Spawn::Segment1Action, kActionDefault}},
            {&SpawnPage::segment2ActionEdit_, "EditSegment2Action", nullptr, 80, {&Spawn::Segment2Action, kActionDefault}},
            {&SpawnPage::segment3ActionEdit_, "EditSegment3Action", nullptr, 80, {&Spawn::Segment3Action, kActionDefault}},
            {&SpawnPage::destActionEdit_, "EditDestAction", nullptr, 80, {&Spawn::DestAction, kActionDefault}},
            {&SpawnPage::fightAction1Edit_, "EditFightAction1", nullptr, 80, {&Spawn::FightAction1, kActionDefault}},
            {&SpawnPage::fightAction2Edit_, "EditFightAction2", nullptr, 80, {&Spawn::FightAction2, kActionDefault}},
            {&SpawnPage::fightAction3Edit_, "EditFightAction3", nullptr, 80, {&Spawn::FightAction3, kActionDefault}},
            {&SpawnPage::fightAction4Edit_, "EditFightAction4", nullptr, 80, {&Spawn::FightAction4, kActionDefault}},
            {&SpawnPage::fleeAction1Edit_, "EditFleeAction1", nullptr, 80, {&Spawn::FleeAction1, kActionDefault}},
            {&SpawnPage::fleeAction2Edit_, "EditFleeAction2", nullptr, 80, {&Spawn::FleeAction2, kActionDefault}},
            {&SpawnPage::fleeAction3Edit_, "EditFleeAction3", nullptr, 80, {&Spawn::FleeAction3, kActionDefault}},
            {&SpawnPage::fleeAction4Edit_, "EditFleeAction4", nullptr, 80, {&Spawn::FleeAction4, kActionDefault}},
            {&SpawnPage::dieAction1Edit_, "EditDieAction1", nullptr, 80, {&Spawn::DieAction1, kActionDefault}},
            {&SpawnPage::dieAction2Edit_, "EditDieAction2", nullptr, 80, {&Spawn::DieAction2, kActionDefault}},
            {&SpawnPage::dieAction3Edit_, "EditDieAction3", nullptr, 80, {&Spawn::DieAction3, kActionDefault}},
            {&SpawnPage::dieAction4Edit_, "EditDieAction4", nullptr, 80, {&Spawn::DieAction4, kActionDefault}},
            {&SpawnPage::formationEdit_, "EditFormation", "Formação", 2, {&Spawn::Formation, kNumberDefault}},
            {&SpawnPage::routeTypeEdit_, "EditRouteType", "Movimentação", 2, {&Spawn::RouteType, kNumberDefault}},
            {&SpawnPage::leaderEdit_, "EditLeader", "Lider do Grupo", 16, {&Spawn::Leader, "troll"}},
            {&SpawnPage::followerEdit_, "EditFollower", "Seguidor", 16, {&Spawn::Follower, "troll_"}},
        };
        return rows;
    }

    static const SpawnRow& of(QLineEdit* SpawnPage::*edit) { return rowOf(edit, all()); }
};

namespace {

// ---- texts between the widgets and the records ----------------------------

template <std::size_t N>
QString fromField(const char (&field)[N])
{
    return fromCp1252(std::string_view(field, ::strnlen(field, N)));
}

} // namespace

QString SpawnEditText::text(const Spawn& record) const
{
    return std::visit(
        [&record](auto member) -> QString {
            if constexpr (std::is_same_v<decltype(member), std::int32_t Spawn::*>)
                return QString::number(record.*member);
            else
                return fromField(record.*member);
        },
        member);
}

// Integers go through the strict conversion, which throws on a text that is
// not a number; texts are cut to their field's width.
void SpawnEditText::read(Spawn& record, const QString& text) const
{
    std::visit(
        [&record, &text](auto member) {
            if constexpr (std::is_same_v<decltype(member), std::int32_t Spawn::*>)
                record.*member = strToInt(text.toStdString());
            else
                setFixed(record.*member, toCp1252(text));
        },
        member);
}

namespace {

// "%i|( %d, %d )|[%s, %s]": position, start position, leader and follower.
QString listLine(int position, const Spawn& record)
{
    const std::string line = std::to_string(position) + "|( " + std::to_string(record.StartX) + ", " +
                             std::to_string(record.StartY) + " )|[" + getFixed(record.Leader) + ", " +
                             getFixed(record.Follower) + "]";
    return fromCp1252(line);
}

// ---- control builders ---------------------------------------------------

// The edit of `row` under `parent`, showing the text the form starts with.
QLineEdit* makeBoundEdit(SpawnPage& page, const SpawnRow& row, QWidget* parent, QRect geometry)
{
    return makeBoundEdit(page, row, parent, QString::fromUtf8(row.field.initial), geometry);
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
        for (const auto& field : kSearchFields)
            if (field.tab == t)
                makeEdit(page, field.name, QString::fromLatin1(field.text), field.geometry)->setMaxLength(field.length);
        makeButton(page, searches[t].button, QStringLiteral("procurar"), {97, 9, 64, kButtonHeight});
    }

    saveButton_ = makeButton(box, "SaveSpawn", QStringLiteral("Salvar"), {8, 92, 80, kButtonHeight});
    clearButton_ = makeButton(box, "ClearSpawn", QStringLiteral("Limpar"), {91, 92, 86, kButtonHeight});
    confirmButton_ = makeButton(box, "Confirm", QStringLiteral("Confirmar"), {8, 118, 80, kButtonHeight});
    newButton_ = makeButton(box, "NewSpawn", QStringLiteral("Novo"), {91, 118, 86, kButtonHeight});

    list_ = new RecordList(box, "ListBoxSpawn", {8, 146, 169, 292}, RecordList::Look::Teal);
    list_->addItem(kPlaceholderRow);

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
        int width;
        int row;
    } cells[] = {
        {&SpawnPage::minuteGenerateEdit_, 60, 0}, {&SpawnPage::maxNumMobEdit_, 50, 0},
        {&SpawnPage::minGroupEdit_, 50, 0},       {&SpawnPage::maxGroupEdit_, 50, 0},
        {&SpawnPage::formationEdit_, 50, 0},      {&SpawnPage::routeTypeEdit_, 50, 0},
        {&SpawnPage::leaderEdit_, 140, 1},        {&SpawnPage::followerEdit_, 140, 1},
    };
    // Each caption over its edit; a cell is as wide as the wider of the two.
    const QFontMetrics metrics = fontMetrics();
    int x[2] = {8, 8};
    for (const auto& cell : cells) {
        const SpawnRow& row = Rows::of(cell.edit);
        const QString caption = QString::fromUtf8(row.caption);
        const int top = 18 + cell.row * 39;
        const int width = std::max(cell.width, metrics.horizontalAdvance(caption) + 4);
        makeLabel(infoGroup, caption, {x[cell.row], top, width, kLabelHeight});
        makeBoundEdit(*this, row, infoGroup, {x[cell.row], top + 15, cell.width, kEditHeight});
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
            makeBoundEdit(*this, Rows::of(tab.edits[i]), box, {8, 22 + i * 28, kActionWidth, kEditHeight});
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
            makeBoundEdit(*this, Rows::of(edit), box, geometry);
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
    // The lengths bound typing only: a value longer than its edit's length (a
    // MaxNumMob of 1000 in a three-character edit) is shown whole, so
    // confirming the entry does not cut it.
    showFields(*this, Rows::all(), record, Fit::Whole);
}

// Each field takes its value right after its own conversion: a text that is
// not a number ends the read there, with the fields before it already stored.
void SpawnPage::readRecord(Spawn& record)
{
    readFields(*this, Rows::all(), record);
}

void SpawnPage::clearRecord()
{
    clearFields(*this, Rows::all(), QString(), Fit::Whole);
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

// The texts the page was built with, the list's placeholder row and no
// entry open.
void SpawnPage::reset()
{
    open_ = nullptr;
    setListChanged(false);
    list_->clear();
    list_->addItem(kPlaceholderRow);
    countLabel_->setText(QStringLiteral("0"));
    loadButton_->setText(QStringLiteral("Load"));
    for (const SpawnRow& row : Rows::all()) {
        (this->*row.edit)->setMaxLength(row.length);
        (this->*row.edit)->setText(QString::fromUtf8(row.field.initial));
    }
    for (const auto& field : kSearchFields)
        searchTabs_->findChild<QLineEdit*>(QString::fromLatin1(field.name))->setText(QString::fromLatin1(field.text));
}

// ---- list actions --------------------------------------------------------

// Loading destroys every record, so the open entry is forgotten: "Confirmar"
// does nothing until an entry is opened or created again.
void SpawnPage::load()
{
    if (!askToDropUnsaved({this}))
        return;
    open_ = nullptr;
    setListChanged(false);
    Spawns* store = &spawns_;
    {
        Busy busy(window(), QStringLiteral("Carregando spawns…"));
        store->load(kSpawnListPath, true, busy.progress());
        loadButton_->setText(QStringLiteral("ReLoader"));
        refillList();
    }
    if (!store->unreadableReason().empty())
        showMessage(unreadableText(*store));
    if (!store->interruptedSave().empty())
        showMessage(QString::fromStdString(store->interruptedSave()));
    if (!store->backupProblem().empty())
        showMessage(QString::fromStdString(store->backupProblem()));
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
        showMessage(QStringLiteral("Spawn: ") + list_->item(row)->text() +
                         QStringLiteral(" não identificado."));
    }
}

// A text that is not a number stops the read with the fields before it
// stored: the entry has changed all the same.
void SpawnPage::confirm()
{
    if (!open_)
        return;
    const Spawn before = *open_;
    try {
        readRecord(*open_);
    } catch (...) {
        setListChanged(listChanged_ || std::memcmp(&before, open_, sizeof before) != 0);
        throw;
    }
    setListChanged(listChanged_ || std::memcmp(&before, open_, sizeof before) != 0);
    refillList();
}

// The new line shows "???" for the names until the next refill.
void SpawnPage::newSpawn()
{
    Spawn* record = spawns_.newSpawn();
    if (!record) {
        showMessage(QStringLiteral("Houve um erro ao tentar criar"));
        return;
    }
    list_->addItem(QStringLiteral("%1|( 0, 0 )|[???, ???]").arg(list_->count()));
    QListWidgetItem* added = list_->item(list_->count() - 1);
    list_->setCurrentItem(added);
    list_->scrollToItem(added);
    open_ = record;
    showRecord(*record);
    setListChanged(true);
}

void SpawnPage::saveList()
{
    writeList();
}

// Writes the entries as they stand in memory; the page is not read first.
bool SpawnPage::writeList()
{
    Spawns* store = &spawns_;
    if (!store->unreadableReason().empty()) {
        showMessage(unreadableText(*store) +
                         QStringLiteral(" Ele não será substituído até que um Load o leia; nada foi salvo."));
        return false;
    }
    WriteSteps steps;
    steps.changedOnDisk = [store](const Progress&) {
        return store->changedOnDisk() ? QStringList{fromCp1252(store->path)} : QStringList{};
    };
    steps.write = [store]() -> WriteOutcome {
        if (const QString question = droppedEntriesQuestion(*store); !question.isEmpty() && !askYesNo(question))
            return notWritten();
        const int written = store->save();
        const std::string& path = store->path.empty() ? kSpawnListPath : store->path;
        if (store->lastSaveFailed())
            return notWritten(QStringLiteral("Não foi possível salvar %1: %2.")
                                  .arg(fromCp1252(path), QString::fromStdString(store->lastError())));
        return wrote(QStringLiteral("%1 gravado.").arg(fromCp1252(path)), QStringLiteral("Saved %1 spawns.!").arg(written));
    };
    const bool written = writeUnderLock(*this, *store, steps);
    if (written)
        setListChanged(false);
    return written;
}

UnsavedWork SpawnPage::unsavedWork() const
{
    if (!listChanged_)
        return {};
    UnsavedWork work;
    work.what = QStringLiteral("a lista de spawns");
    return work;
}

bool SpawnPage::saveUnsavedWork()
{
    return writeList();
}

void SpawnPage::setListChanged(bool changed)
{
    if (changed == listChanged_)
        return;
    listChanged_ = changed;
    emit unsavedWorkChanged();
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
