// The editor's own buttons, clicked on the offscreen platform: the load
// buttons against the store calls behind them, and how long the load buttons
// and "Salvar todos" keep the event loop from turning. A click counts until
// its handler has filled the list, the window has handled the repaint it
// asked for and no progress dialog or wait cursor is left.
//
// Controls are found by name, so a page that is not built yet gives a row
// that says so instead of stopping the build.

#include "bench/Workloads.h"

#include "app/MainWindow.h"
#include "app/Recovery.h"
#include "creatures/Creatures.h"
#include "items/Items.h"
#include "platform/FixedText.h"
#include "platform/TextFile.h"
#include "spawns/Spawns.h"
#include "ui/Messages.h"
#include "ui/WhereUsed.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

namespace ulv::bench {

namespace {

std::unique_ptr<QApplication> g_app;

// Page messages would wait for a click on OK; here they are only counted.
class MessageCounter : public ulv::MessageSink {
public:
    MessageCounter() : previous_(ulv::setMessageSink(this)) {}
    ~MessageCounter() override { ulv::setMessageSink(previous_); }
    MessageCounter(const MessageCounter&) = delete;
    MessageCounter& operator=(const MessageCounter&) = delete;

    void message(const QString& text) override { last = text; }
    void error(const QString& text) override { last = text; }

    QString last;

private:
    ulv::MessageSink* previous_;
};

void waitUntilExposed(QWidget& window)
{
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Whether a click is still at work: a modal progress dialog, the wait
// cursor or a disabled window.
bool busy(const QWidget& window)
{
    return QApplication::activeModalWidget() || QApplication::overrideCursor() || !window.isEnabled();
}

// Clicks and returns once the page is idle again.
void clickAndWait(QWidget& window, QAbstractButton& button)
{
    button.click();
    QCoreApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    while (busy(window) && waited.elapsed() < 10 * 60 * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    if (busy(window))
        reportProblem(button.objectName().toStdString() + ": still busy after 10 minutes");
}

// Watches the turns of the event loop with a zero-interval timer, which fires
// once a turn, and keeps the longest time between two of them.
class LoopTurns {
public:
    LoopTurns()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    // The longest time between two turns since start(), in seconds.
    double stop()
    {
        turn();
        timer_.stop();
        return static_cast<double>(longest_) / 1e9;
    }

private:
    void turn()
    {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.empty() ? 0 : values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// One page's load button, the list it fills and the store call it makes.
struct PageLoad {
    std::string workload;
    std::string stall; // the name of its row in the table of stalls
    double target;
    const char* page;
    const char* button;
    const char* list;
    std::size_t expected;
    std::function<void()> storeCall;
    std::function<void(MainWindow&)> prepare = [](MainWindow&) {}; // before every click, untimed
};

Row measurePage(MainWindow& window, const PageLoad& load, const std::string& size, int repetitions)
{
    Workload w;
    w.name = load.workload;
    w.reference = "its store calls";
    w.target = load.target;
    auto* page = window.findChild<QWidget*>(load.page);
    auto* button = window.findChild<QAbstractButton*>(load.button);
    auto* list = window.findChild<QListWidget*>(load.list);
    if (!page || !button || !list)
        return unavailable(w, size, "the page has no " + std::string(load.button) + " yet");
    window.findChild<QTabWidget*>("PageControl1")->setCurrentWidget(page);
    QCoreApplication::processEvents();

    auto click = [&] { clickAndWait(window, *button); };
    // The first click may do one-time work (the item page reads the effect
    // names once); it is not what a user waits for on every load.
    load.prepare(window);
    click();

    w.ours.before = [&] { load.prepare(window); };
    w.ours.run = click;
    w.ours.after = [&] {
        if (static_cast<std::size_t>(list->count()) != load.expected)
            reportProblem(load.workload + ": " + std::to_string(list->count()) + " rows, expected " +
                          std::to_string(load.expected));
    };
    w.floor.run = load.storeCall;
    return measure(w, size, repetitions);
}

std::unique_ptr<MainWindow> shownWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    waitUntilExposed(*window);
    return window;
}

// The load buttons of the three pages, each with the list it fills and the
// store calls behind it.
std::vector<PageLoad> pageLoads(std::size_t creatures, std::size_t spawns, std::size_t items)
{
    return {
        {"GUI creature Load", "creature Load", 1.3, "CreaturePage", "Button29", "ListBox1", creatures,
         [] {
             Creatures store;
             store.scan("./npc/");
             for (const std::string& name : store.names())
                 store.load(name);
         }},
        // The same Load with the "Tabela" page in front, which shows every
        // creature the Load read.
        {"GUI creature Load, table shown", "creature Load, table shown", 1.3, "PageTable", "Button29", "ListBox1",
         creatures,
         [] {
             Creatures store;
             store.scan("./npc/");
             for (const std::string& name : store.names())
                 store.load(name);
         }},
        {"GUI item list Ok", "item list Ok (load)", 1.5, "ItemPage", "item_IO_ButtonOk", "item_ListBox", items,
         [] {
             Items store;
             store.setSource(0, "./itemlist.csv");
             store.load();
         },
         [](MainWindow& w) {
             // "Loader" opens the input/output box that "Ok" closes.
             if (auto* loader = w.findChild<QAbstractButton*>("item_LoaderItemList"))
                 loader->click();
             if (auto* path = w.findChild<QLineEdit*>("item_IO_EditDir"))
                 path->setText(QStringLiteral("./itemlist.csv"));
             QCoreApplication::processEvents();
         }},
        {"GUI spawn Load", "spawn Load", 1.5, "SpawnPage", "LoaderSpawn", "ListBoxSpawn", spawns,
         [] { Spawns().load("./NPCGener.txt"); }},
    };
}

// Every record of the creature store against its file; `shown` is what the
// editor said of the save, named with a file that does not hold its record.
void checkCreatureFiles(const Creatures& store, const QString& shown)
{
    std::size_t wrong = 0;
    std::string bytes;
    for (const auto& [name, record] : store.records()) {
        Mob image = *record;
        image.statusCopy = image.status;
        wrong += !ulv::readBinaryFile(store.folder() + ulv::getFixed(record->name), bytes) ||
                 bytes.size() != sizeof image || std::memcmp(bytes.data(), &image, sizeof image) != 0;
    }
    if (wrong)
        reportProblem("Salvar todos in the editor: " + std::to_string(wrong) +
                      " creature files do not hold their record" +
                      (shown.isEmpty() ? std::string() : " (the editor showed: " + shown.toStdString() + ")"));
}

// A click whose stalls are measured: the button, what to do before each
// click (untimed) and how to check the result after it.
struct StallAction {
    std::string name;
    const char* page;
    const char* button;
    std::function<void(MainWindow&)> prepare;
    std::function<void(MainWindow&)> check;
    // In place of the click, for what is no button's (a window action).
    std::function<void(MainWindow&)> trigger = {};
    double target = 0;
};

// The window's action by objectName, triggered until the page is idle again.
std::function<void(MainWindow&)> triggerAction(const char* name)
{
    return [name](MainWindow& w) {
        if (auto* action = w.findChild<QAction*>(name))
            action->trigger();
        else
            reportProblem(std::string("the window has no ") + name);
        QCoreApplication::processEvents();
    };
}

// Opens the first creature of the list with "Procurar" and saves it with its
// gold one higher: one written step in the creature page's history.
void saveFirstCreatureChanged(MainWindow& w)
{
    auto* list = w.findChild<QListWidget*>("ListBox1");
    auto* search = w.findChild<QLineEdit*>("SearchMob");
    auto* find = w.findChild<QAbstractButton*>("Button1");
    auto* gold = w.findChild<QLineEdit*>("EditMobGold");
    auto* save = w.findChild<QAbstractButton*>("SaveMob");
    if (!list || !search || !find || !gold || !save || list->count() == 0) {
        reportProblem("creature undo: the page has no list, search or save");
        return;
    }
    search->setText(list->item(0)->text());
    find->click();
    gold->setText(QString::number(gold->text().toLongLong() + 1));
    clickAndWait(w, *save);
}

// The gold that the first creature of the store holds.
std::int32_t firstGold(MainWindow& w)
{
    const auto& records = w.creatures().records();
    return records.empty() ? 0 : records.begin()->second->gold;
}

// Leaves the where-used index to be made again by the next open, as after
// an edit, with the spawn and item lists loaded once (untimed).
void prepareWhereUsed(MainWindow& w, const char* page)
{
    auto* pages = w.findChild<QTabWidget*>("PageControl1");
    if (w.spawns().entries().empty())
        if (auto* load = w.findChild<QAbstractButton*>("LoaderSpawn")) {
            pages->setCurrentWidget(w.findChild<QWidget*>("SpawnPage"));
            clickAndWait(w, *load);
        }
    if (w.items().items().empty()) {
        auto* loader = w.findChild<QAbstractButton*>("item_LoaderItemList");
        auto* path = w.findChild<QLineEdit*>("item_IO_EditDir");
        auto* ok = w.findChild<QAbstractButton*>("item_IO_ButtonOk");
        if (loader && path && ok) {
            pages->setCurrentWidget(w.findChild<QWidget*>("ItemPage"));
            loader->click();
            path->setText(QStringLiteral("./itemlist.csv"));
            clickAndWait(w, *ok);
        }
    }
    pages->setCurrentWidget(w.findChild<QWidget*>(page));
    QCoreApplication::processEvents();
    if (auto* index = w.findChild<WhereUsed*>())
        index->markStale();
}

// The search field's text for the open of a record: `pick` chooses it
// among the list's rows, a different one each time.
std::function<void(MainWindow&)> searchFor(const char* page, const char* field,
                                           std::function<QString(MainWindow&, int)> pick)
{
    auto turn = std::make_shared<int>(0);
    return [=](MainWindow& w) {
        prepareWhereUsed(w, page);
        if (auto* edit = w.findChild<QLineEdit*>(field))
            edit->setText(pick(w, (*turn)++));
    };
}

// Whether the open record's where-used list is there to be read.
std::function<void(MainWindow&)> whereUsedShown(const char* list)
{
    return [list](MainWindow& w) {
        if (!w.findChild<QListWidget*>(list))
            reportProblem(std::string("the page has no ") + list);
    };
}

Stall measureStall(MainWindow& window, const StallAction& action, const std::string& size, int repetitions)
{
    Stall stall;
    stall.action = action.name;
    stall.size = size;
    auto* page = window.findChild<QWidget*>(action.page);
    auto* button = window.findChild<QAbstractButton*>(action.button);
    if (!page || !button) {
        stall.available = false;
        stall.note = "the page has no " + std::string(action.button) + " yet";
        return stall;
    }
    window.findChild<QTabWidget*>("PageControl1")->setCurrentWidget(page);
    QCoreApplication::processEvents();
    LoopTurns turns;
    std::vector<double> clicks, longest;
    for (int i = 0; i < repetitions; ++i) {
        action.prepare(window);
        QElapsedTimer clock;
        turns.start();
        clock.start();
        if (action.trigger)
            action.trigger(window);
        else
            clickAndWait(window, *button);
        clicks.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        longest.push_back(turns.stop());
        action.check(window);
    }
    stall.click = median(clicks);
    stall.longest = median(longest);
    stall.worst = *std::max_element(longest.begin(), longest.end());
    stall.target = action.target;
    return stall;
}

// The loop's stalls while `act` runs and for `settleMs` after it: what the
// editor does on its own (a watch, a timer) rather than on a click.
Stall measureTurns(const std::string& name, const std::string& size, int repetitions, const std::function<void()>& act,
                   int settleMs)
{
    Stall stall;
    stall.action = name;
    stall.size = size;
    LoopTurns turns;
    std::vector<double> runs, longest;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer clock;
        turns.start();
        clock.start();
        act();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < settleMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        runs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        longest.push_back(turns.stop());
    }
    stall.click = median(runs);
    stall.longest = median(longest);
    stall.worst = *std::max_element(longest.begin(), longest.end());
    stall.target = 0.1;
    return stall;
}

// The watch over the loaded creature files while another program rewrites
// every one of them, and the recovery file written with every creature
// changed in memory.
std::vector<Stall> measureGuards(MainWindow& window, const std::string& size, int repetitions, const std::string& only)
{
    std::vector<Stall> stalls;
    const std::string watched = "watch, every creature file rewritten by another program";
    if (watched.find(only) != std::string::npos)
        stalls.push_back(measureTurns(
            watched, size, repetitions,
            [&window] {
                std::vector<std::string> paths;
                for (const auto& [key, record] : window.creatures().records())
                    paths.push_back(window.creatures().folder() + key);
                std::atomic<bool> done = false;
                std::thread other([&paths, &done] {
                    for (const std::string& path : paths) {
                        std::string bytes;
                        {
                            std::ifstream in(path, std::ios::binary);
                            bytes.assign(std::istreambuf_iterator<char>(in), {});
                        }
                        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
                    }
                    done = true;
                });
                while (!done)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                other.join();
            },
            2000));
    const std::string recovered = "recovery file, every creature changed";
    auto* recovery = window.findChild<Recovery*>("Recovery");
    if (recovery && recovered.find(only) != std::string::npos) {
        stalls.push_back(measureTurns(
            recovered, size, repetitions,
            [&window, recovery] {
                for (auto& [name, record] : window.creatures().records()) {
                    ++record->gold;
                    window.creatures().noteChanged(name);
                }
                QTimer::singleShot(0, recovery, [recovery] { recovery->writeNow(); });
            },
            300));
        for (auto& [name, record] : window.creatures().records()) {
            record->gold -= repetitions;
            window.creatures().noteChanged(name);
        }
        recovery->writeNow();
    }
    return stalls;
}

// ---- the "Tabela" page ----------------------------------------------------

// The column of the table whose header reads `name`, or -1.
int tableColumn(const QTableView& view, const char* name)
{
    const QAbstractItemModel* model = view.model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String(name))
            return c;
    return -1;
}

// What the table's rows stand on: the view, its name column, the filter
// field and "Alterar campo…", found by name.
struct TableControls {
    QTableView* table = nullptr;
    QTableView* names = nullptr;
    QLineEdit* filter = nullptr;
    QAbstractButton* bulk = nullptr;

    explicit TableControls(MainWindow& w)
        : table(w.findChild<QTableView*>("TableCreatures")), names(w.findChild<QTableView*>("TableCreatureNames")),
          filter(w.findChild<QLineEdit*>("EditTableFilter")), bulk(w.findChild<QAbstractButton*>("ButtonBulkEdit"))
    {
    }
    bool ok() const { return table && names && filter && bulk; }
};

// A table action of many steps (a page scrolled, a key typed): each run is
// prepared untimed, then takes every step and lets the window handle what
// the step asked for before the next.
struct TableAction {
    std::string name;
    int steps = 1;
    std::function<void(int step)> step;
    std::function<void()> prepare = [] {};
    std::function<void()> check = [] {};
    double stallTarget = 0.1; // the longest stall it may have
    double stepTarget = 0;    // the longest one step may take until idle; 0 for none
};

// `click` is the slowest step until idle (the median over the runs),
// `longest` the longest stall.
Stall measureTableAction(MainWindow& window, const TableAction& action, const std::string& size, int repetitions)
{
    Stall stall;
    stall.action = action.name;
    stall.size = size;
    LoopTurns turns;
    std::vector<double> slowest, longest;
    for (int i = 0; i < repetitions; ++i) {
        action.prepare();
        QCoreApplication::processEvents();
        double slowestStep = 0;
        turns.start();
        for (int s = 0; s < action.steps; ++s) {
            QElapsedTimer clock;
            clock.start();
            action.step(s);
            QCoreApplication::processEvents();
            while (busy(window))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            slowestStep = std::max(slowestStep, static_cast<double>(clock.nsecsElapsed()) / 1e9);
        }
        longest.push_back(turns.stop());
        slowest.push_back(slowestStep);
        action.check();
    }
    stall.click = median(slowest);
    stall.longest = median(longest);
    stall.worst = *std::max_element(longest.begin(), longest.end());
    stall.target = action.stallTarget;
    stall.clickTarget = action.stepTarget;
    return stall;
}

// A key typed into the focused field, as the keyboard types it.
void typeKey(QWidget& field, QChar key)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(&field, &press);
    QCoreApplication::sendEvent(&field, &release);
}

// "Alterar campo…" on the chosen rows: the dialog it opens is filled in
// as a user fills it (gold, "Somar", 1) and confirmed.
void bulkAddOneGold(MainWindow& window, QAbstractButton& bulk)
{
    QTimer::singleShot(0, &window, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* field = dialog ? dialog->findChild<QComboBox*>("ComboBulkField") : nullptr;
        auto* operation = dialog ? dialog->findChild<QComboBox*>("ComboBulkOperation") : nullptr;
        auto* value = dialog ? dialog->findChild<QLineEdit*>("EditBulkValue") : nullptr;
        auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
        if (!field || !operation || !value || !buttons) {
            reportProblem("Alterar campo: no dialog with a field, an operation and a value");
            if (dialog)
                dialog->reject();
            return;
        }
        field->setCurrentIndex(field->findText(QStringLiteral("gold")));
        operation->setCurrentIndex(operation->findText(QStringLiteral("Somar")));
        value->setText(QStringLiteral("1"));
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    bulk.click();
}

// The gold of every creature the store holds, in key order.
std::vector<std::int32_t> everyGold(MainWindow& w)
{
    std::vector<std::int32_t> gold;
    gold.reserve(w.creatures().records().size());
    for (const auto& [name, record] : w.creatures().records())
        gold.push_back(record->gold);
    return gold;
}

std::vector<TableAction> tableActions(MainWindow& window, const TableControls& c, bool huge)
{
    std::vector<TableAction> actions;
    QScrollBar* scroll = c.table->verticalScrollBar();
    const auto unsorted = [c] { c.table->sortByColumn(-1, Qt::AscendingOrder); };
    const auto unfiltered = [c] { c.filter->clear(); };
    const auto reset = [unsorted, unfiltered, c] {
        unfiltered();
        unsorted();
        c.names->clearSelection();
        c.table->verticalScrollBar()->setValue(0);
    };

    // A page down at a time from the top, the end at once, then a page up
    // at a time from the end.
    constexpr int kPages = 300;
    actions.push_back({"table scroll, 300 pages down, to the end, 300 pages up", 2 * kPages + 1,
                       [scroll](int step) {
                           if (step < kPages)
                               scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
                           else if (step == kPages)
                               scroll->triggerAction(QAbstractSlider::SliderToMaximum);
                           else
                               scroll->triggerAction(QAbstractSlider::SliderPageStepSub);
                       },
                       reset,
                       [c] {
                           const QModelIndex last = c.table->model()->index(c.table->model()->rowCount() - 1, 0);
                           c.table->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
                           QCoreApplication::processEvents();
                           if (last.isValid() && !c.names->viewport()->rect().intersects(c.names->visualRect(last)))
                               reportProblem("table scroll: the end does not show the last row");
                       },
                       0.016});

    const QString typed = QStringLiteral("level>=50 race=3 name~lobo");
    const auto typeFilter = [c, typed](int step) { typeKey(*c.filter, typed[step]); };
    const auto checkFilter = [c, typed] {
        if (c.filter->text() != typed)
            reportProblem("table filter: the field holds \"" + c.filter->text().toStdString() + "\"");
    };
    actions.push_back({"table filter, a key at a time: " + typed.toStdString(), int(typed.size()), typeFilter,
                       [reset, c] {
                           reset();
                           c.filter->setFocus();
                       },
                       checkFilter, 0.1, 0.05});
    const int level = tableColumn(*c.table, "status.level");
    const int name = tableColumn(*c.table, "name");
    actions.push_back({"table filter, a key at a time, sorted by name", int(typed.size()), typeFilter,
                       [reset, c, name] {
                           reset();
                           c.table->sortByColumn(name, Qt::AscendingOrder);
                           c.filter->setFocus();
                       },
                       checkFilter, 0.1, 0.05});

    // Each sort starts from the rows in key order.
    const auto sortBy = [&](const char* caption, int column) {
        actions.push_back({std::string("table sort by ") + caption, 1,
                           [c, column](int) { c.table->sortByColumn(column, Qt::AscendingOrder); }, reset,
                           [c, column, caption] {
                               if (c.table->model()->rowCount() < 2)
                                   return;
                               const QVariant first = c.table->model()->index(0, column).data();
                               const QVariant last =
                                   c.table->model()->index(c.table->model()->rowCount() - 1, column).data();
                               if (QVariant::compare(first, last) == QPartialOrdering::Greater)
                                   reportProblem(std::string("table sort by ") + caption + ": not in order");
                           },
                           0.1, 0.3});
    };
    sortBy("a number (status.level)", level);
    sortBy("the name", name);

    // "Alterar campo…" adds 1 to the gold of 20,000 rows: at 20,000
    // creatures every row the filter keeps (none selected), at 200,000 the
    // first 20,000 rows selected on their row headers. Then its undo.
    constexpr int kBulkRows = 20'000;
    const auto chooseRows = [c, huge, reset] {
        reset();
        if (!huge)
            return;
        QAbstractItemModel* rows = c.names->model();
        c.names->selectionModel()->select(QItemSelection(rows->index(0, 0), rows->index(kBulkRows - 1, 0)),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    auto goldBefore = std::make_shared<std::vector<std::int32_t>>();
    const std::string bulkName =
        std::string("table Alterar campo… gold +1 on 20,000 rows") + (huge ? " (selected)" : " (all)");
    actions.push_back({bulkName, 1, [&window, c](int) { bulkAddOneGold(window, *c.bulk); },
                       [&window, chooseRows, goldBefore] {
                           chooseRows();
                           *goldBefore = everyGold(window);
                       },
                       [&window, goldBefore] {
                           const std::vector<std::int32_t> now = everyGold(window);
                           std::size_t changed = 0;
                           for (std::size_t i = 0; i < now.size() && i < goldBefore->size(); ++i)
                               changed += now[i] == (*goldBefore)[i] + 1;
                           if (changed != std::min<std::size_t>(now.size(), kBulkRows))
                               reportProblem("table Alterar campo: " + std::to_string(changed) +
                                             " creatures with their gold one higher");
                       },
                       0.1, 0.2});
    actions.push_back({"table undo of that Alterar campo… (Ctrl+Z)", 1,
                       [&window](int) { triggerAction("ActionUndo")(window); },
                       [&window, c, chooseRows, goldBefore] {
                           chooseRows();
                           *goldBefore = everyGold(window);
                           bulkAddOneGold(window, *c.bulk);
                           QCoreApplication::processEvents();
                       },
                       [&window, goldBefore] {
                           if (everyGold(window) != *goldBefore)
                               reportProblem("table undo of Alterar campo: the gold did not come back");
                       },
                       0.1, 0.2});
    // No stall over 100 ms holds at 20,000 creatures; at 200,000 an action
    // may stand the loop still for as long as it may take.
    if (huge)
        for (TableAction& action : actions)
            if (action.stepTarget > 0)
                action.stallTarget = action.stepTarget;
    return actions;
}

} // namespace

bool guiBuilt()
{
    return true;
}

GuiSession::GuiSession(int& argc, char** argv, const std::string& privateFolder)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(privateFolder + "/config"));
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(privateFolder + "/state"));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(privateFolder));
    g_app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ulv::kAppTitle));
}

GuiSession::~GuiSession()
{
    g_app.reset();
}

std::vector<Row> measureGui(const DataSize& size, const CoreBench& core, int repetitions,
                            const std::string& only)
{
    if (!g_app)
        return {};
    MessageCounter messages;
    auto window = shownWindow();
    std::vector<Row> rows;
    for (const PageLoad& load : pageLoads(core.creatureCount(), core.spawnCount(), core.itemCount()))
        if (load.workload.find(only) != std::string::npos)
            rows.push_back(measurePage(*window, load, size.name, repetitions));
    if (!messages.last.isEmpty())
        reportProblem("the editor showed: " + messages.last.toStdString());
    return rows;
}

std::vector<Stall> measureStalls(const DataSize& size, std::size_t items, int repetitions, bool everyPage,
                                 const std::string& only)
{
    if (!g_app)
        return {};
    MessageCounter messages;
    auto window = shownWindow();
    const std::vector<PageLoad> loads =
        pageLoads(static_cast<std::size_t>(size.creatures), static_cast<std::size_t>(size.spawns), items);
    std::vector<StallAction> actions;
    for (const PageLoad& load : loads) {
        if (!everyPage && std::strcmp(load.page, "CreaturePage") != 0)
            continue;
        actions.push_back({load.stall, load.page, load.button, load.prepare, [load](MainWindow& w) {
                               auto* list = w.findChild<QListWidget*>(load.list);
                               if (list && static_cast<std::size_t>(list->count()) != load.expected)
                                   reportProblem(load.stall + ": " + std::to_string(list->count()) +
                                                 " rows, expected " + std::to_string(load.expected));
                           }});
        if (std::strcmp(load.page, "CreaturePage") == 0)
            actions.push_back({"creature Salvar todos, every record changed", "CreaturePage", "SaveAllMobs",
                               [&messages](MainWindow& w) {
                                   for (auto& [name, record] : w.creatures().records())
                                       ++record->gold;
                                   flushFileSystem();
                                   messages.last.clear();
                               },
                               [&messages](MainWindow& w) { checkCreatureFiles(w.creatures(), messages.last); }});
        if (std::strcmp(load.page, "CreaturePage") == 0) {
            // One step of the history, undone and redone: a creature's
            // image back into the store, its list marks and its fields.
            auto goldBefore = std::make_shared<std::int32_t>(0);
            constexpr double kUndoTarget = 0.05;
            actions.push_back({"creature undo of one Salvar (Ctrl+Z)", "CreaturePage", "SaveMob",
                               [goldBefore](MainWindow& w) {
                                   *goldBefore = firstGold(w);
                                   saveFirstCreatureChanged(w);
                               },
                               [goldBefore](MainWindow& w) {
                                   if (firstGold(w) != *goldBefore)
                                       reportProblem("creature undo: the gold did not come back");
                               },
                               triggerAction("ActionUndo"), kUndoTarget});
            actions.push_back({"creature redo of one Salvar (Ctrl+Y)", "CreaturePage", "SaveMob",
                               [goldBefore](MainWindow& w) {
                                   saveFirstCreatureChanged(w);
                                   *goldBefore = firstGold(w);
                                   triggerAction("ActionUndo")(w);
                               },
                               [goldBefore](MainWindow& w) {
                                   if (firstGold(w) != *goldBefore)
                                       reportProblem("creature redo: the gold is not the saved one");
                               },
                               triggerAction("ActionRedo"), kUndoTarget});
            // Opening a record after an edit makes the where-used index
            // again: the spawn entries for a creature, the creatures' slots
            // for an item. Last, as it loads the spawn and item lists.
            actions.push_back({"creature Procurar with its where-used", "CreaturePage", "Button1",
                               searchFor("CreaturePage", "SearchMob",
                                         [](MainWindow& w, int turn) {
                                             const auto& names = w.creatures().names();
                                             return names.empty()
                                                        ? QString()
                                                        : QString::fromLatin1(
                                                              names[static_cast<std::size_t>(turn) % names.size()]);
                                         }),
                               whereUsedShown("ListWhereUsedCreature")});
            actions.push_back({"item Procurar with its where-used", "ItemPage", "item_findButton",
                               searchFor("ItemPage", "item_Editfind",
                                         [](MainWindow& w, int turn) {
                                             const auto& items = w.items().items();
                                             if (items.empty())
                                                 return QString();
                                             auto it = items.begin();
                                             std::advance(it, turn % static_cast<int>(items.size()));
                                             return QString::number(it->second.number);
                                         }),
                               whereUsedShown("ListWhereUsedItem")});
        }
    }
    // "Salvar todos" saves what the creature page's Load read in this
    // folder, also when the Load is not measured.
    auto* creaturePage = window->findChild<QWidget*>("CreaturePage");
    auto* creatureLoad = window->findChild<QAbstractButton*>("Button29");
    if (creaturePage && creatureLoad) {
        window->findChild<QTabWidget*>("PageControl1")->setCurrentWidget(creaturePage);
        clickAndWait(*window, *creatureLoad);
    }
    std::vector<Stall> stalls;
    for (const StallAction& action : actions) {
        if (action.name.find(only) == std::string::npos)
            continue;
        // A save whose files changed on disk may ask first; only the files
        // tell whether it wrote, so its messages are not counted.
        const QString shownBefore = messages.last;
        stalls.push_back(measureStall(*window, action, size.name, repetitions));
        if (action.name.find("Salvar todos") != std::string::npos)
            messages.last = shownBefore;
    }
    if (creaturePage && creatureLoad)
        for (Stall& stall : measureGuards(*window, size.name, repetitions, only))
            stalls.push_back(std::move(stall));
    if (!messages.last.isEmpty())
        reportProblem("the editor showed: " + messages.last.toStdString());
    return stalls;
}

std::vector<Stall> measureTable(const DataSize& size, int repetitions, const std::string& only, std::vector<Held>& held)
{
    if (!g_app)
        return {};
    MessageCounter messages;
    auto window = shownWindow();
    const TableControls controls(*window);
    auto* page = window->findChild<QWidget*>("PageTable");
    auto* load = window->findChild<QAbstractButton*>("Button29");
    if (!controls.ok() || !page || !load) {
        Stall missing;
        missing.action = "table";
        missing.size = size.name;
        missing.available = false;
        missing.note = "the window has no \"Tabela\" page with its grid, filter and Alterar campo… yet";
        return {missing};
    }
    // The memory row comes with any of the others, as they all need the Load.
    const std::string memoryRow = "creature, \"Tabela\" shown (" + size.name + ")";
    std::vector<TableAction> actions;
    for (TableAction& action : tableActions(*window, controls, size.creatures > 20'000))
        if (action.name.find(only) != std::string::npos)
            actions.push_back(std::move(action));
    if (actions.empty() && memoryRow.find(only) == std::string::npos)
        return {};
    window->findChild<QTabWidget*>("PageControl1")->setCurrentWidget(page);
    QCoreApplication::processEvents();
    // What the window holds once the creature page's Load has filled the
    // table shown, over what it held before.
    const long long before = mallocBytesInUse();
    clickAndWait(*window, *load);
    // The Load has the file watches set a thousand files a turn.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const long long after = mallocBytesInUse();
    const auto creatures = static_cast<long long>(window->creatures().records().size());
    if (controls.table->model()->rowCount() != size.creatures)
        reportProblem("table: " + std::to_string(controls.table->model()->rowCount()) + " rows, expected " +
                      std::to_string(size.creatures));
    if (creatures > 0)
        held.push_back({memoryRow, creatures, static_cast<double>(after - before) / static_cast<double>(creatures),
                        static_cast<double>(sizeof(Mob)), 2});

    std::vector<Stall> stalls;
    for (const TableAction& action : actions)
        stalls.push_back(measureTableAction(*window, action, size.name, repetitions));
    if (!messages.last.isEmpty())
        reportProblem("the editor showed: " + messages.last.toStdString());
    return stalls;
}

} // namespace ulv::bench
