// The editor's own load buttons, clicked on the offscreen platform, against
// the store calls behind them. A click counts until its handler has filled
// the list and the window has handled the repaint it asked for.
//
// Controls are found by name, so a page that is not built yet gives a row
// that says so instead of stopping the build.

#include "bench/Workloads.h"

#include "app/Messages.h"
#include "app/Unit1.h"
#include "creatures/Creatures.h"
#include "items/Itemlist.h"
#include "spawns/Spawns.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QThread>
#include <QWindow>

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

// One page's load button, the list it fills and the store call it makes.
struct PageLoad {
    std::string workload;
    double target;
    const char* page;
    const char* button;
    const char* list;
    std::size_t expected;
    std::function<void()> storeCall;
    std::function<void(TTools&)> prepare = [](TTools&) {}; // before every click, untimed
};

Row measurePage(TTools& window, const PageLoad& load, const std::string& size, int repetitions)
{
    auto* page = window.findChild<QWidget*>(load.page);
    auto* button = window.findChild<QAbstractButton*>(load.button);
    auto* list = window.findChild<QListWidget*>(load.list);
    if (!page || !button || !list)
        return unavailable(load.workload, size, load.target, "the page has no " + std::string(load.button) + " yet");
    window.PageControl1->setCurrentWidget(page);
    QCoreApplication::processEvents();

    auto click = [&] {
        button->click();
        QCoreApplication::processEvents();
    };
    // The first click may do one-time work (the item page reads the effect
    // names once); it is not what a user waits for on every load.
    load.prepare(window);
    click();

    Workload w;
    w.name = load.workload;
    w.target = load.target;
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
    auto window = std::make_unique<TTools>();
    window->show();
    waitUntilExposed(*window);

    const std::vector<PageLoad> loads = {
        {"GUI creature Load", 1.3, "CreaturePage", "Button29", "ListBox1", core.creatureCount(),
         [] {
             Creatures& store = *Creatures::instance();
             store.scan("./npc/");
             for (const std::string& name : store.names)
                 store.load(name);
         }},
        {"GUI item list Ok", 1.5, "ItemPage", "item_IO_ButtonOk", "item_ListBox", core.itemCount(),
         [] {
             Itemlist& store = *Itemlist::instance();
             store.setSource(0, 0, "./itemlist.csv");
             store.load();
         },
         [](TTools& w) {
             // "Loader" opens the input/output box that "Ok" closes.
             if (auto* loader = w.findChild<QAbstractButton*>("item_LoaderItemList"))
                 loader->click();
             if (auto* path = w.findChild<QLineEdit*>("item_IO_EditDir"))
                 path->setText(QStringLiteral("./itemlist.csv"));
             QCoreApplication::processEvents();
         }},
        {"GUI spawn Load", 1.5, "SpawnPage", "LoaderSpawn", "ListBoxSpawn", core.spawnCount(),
         [] { Spawns::instance()->load("./NPCGener.txt"); }},
    };
    std::vector<Row> rows;
    for (const PageLoad& load : loads)
        if (load.workload.find(only) != std::string::npos)
            rows.push_back(measurePage(*window, load, size.name, repetitions));
    if (!messages.last.isEmpty())
        reportProblem("the editor showed: " + messages.last.toStdString());
    return rows;
}

} // namespace ulv::bench
