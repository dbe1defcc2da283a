// Long handlers keep the window painted and take no other click meanwhile:
// their progress shows, the wait cursor is on, and both go when the handler
// ends, also when an error ends it. A lock wait is given up by every way its
// dialog can go, with input as the window system delivers it: to the
// dialog's QWindow first, as QTest's window functions send it.

#include "ui/Busy.h"
#include "ui/Guard.h"
#include "app/MainWindow.h"
#include "creatures/Creatures.h"
#include "platform/FolderLock.h"
#include "platform/Numbers.h"

#include "EditorWindow.h"
#include "Privileges.h"
#include "SpawnListText.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class BusyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<ulv::MainWindow> tools;

    // What the event loop shows at each of its turns while a handler runs:
    // a timer fires only when the handler lets the loop turn.
    struct Seen {
        int turns = 0;
        int waitCursor = 0; // turns with the wait cursor on
        int dialogs = 0;    // turns with a progress dialog on screen
        QList<int> bar;     // the creature page's progress bar
    };
    Seen watch(QAbstractButton* button, const std::function<void()>& atFirstTurn)
    {
        Seen seen;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [&] {
            if (++seen.turns == 1)
                atFirstTurn();
            const QCursor* cursor = QGuiApplication::overrideCursor();
            seen.waitCursor += cursor && cursor->shape() == Qt::WaitCursor;
            for (const QProgressDialog* dialog : tools->findChildren<QProgressDialog*>())
                seen.dialogs += dialog->isVisible();
            seen.bar << findControl<QProgressBar>(*tools, "ProgressBar1")->value();
        });
        timer.start();
        button->click();
        timer.stop();
        return seen;
    }
    // The name field of "Novo" opens on a click that reaches its handler.
    bool newMobRan() const { return findControl<QPushButton>(*tools, "NewMob")->text() == QStringLiteral("Criar"); }
    void checkNothingLeftOver()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(tools->findChildren<QProgressDialog*>().isEmpty());
        QTest::mouseClick(findControl<QPushButton>(*tools, "NewMob"), Qt::LeftButton);
        QVERIFY2(newMobRan(), "clicks reach the window again");
    }

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        tools = openEditor();
        // As if every step took long: the dialog shows at once, and the
        // window is painted at every step.
        ulv::setBusyTiming({.showAfter = {}, .paintEvery = {}});
    }
    void cleanup()
    {
        ulv::setBusyTiming({});
        tools.reset();
        recorder.reset();
        dir.reset();
    }

    void creatureLoadMovesTheBarAndTakesNoClick()
    {
        constexpr int kCreatures = 150;
        for (int i = 0; i < kCreatures; ++i) {
            const std::string name = "mob" + std::to_string(i);
            writeCreature(name, creatureFile(name));
        }
        showPage(*tools, "CreaturePage");
        const Seen seen = watch(findControl<QPushButton>(*tools, "Button29"), [this] {
            QTest::mouseClick(findControl<QPushButton>(*tools, "NewMob"), Qt::LeftButton);
            QTest::mouseClick(findControl<QPushButton>(*tools, "Button29"), Qt::LeftButton);
            QTest::keyClicks(findControl<QLineEdit>(*tools, "SearchMob"), QStringLiteral("mob1"));
        });
        QVERIFY(seen.turns > 10);
        QCOMPARE(seen.waitCursor, seen.turns);
        QCOMPARE(seen.dialogs, 0); // the page's own bar shows the progress
        std::set<int> between;
        for (int value : seen.bar)
            if (value > 0 && value < kCreatures)
                between.insert(value);
        QVERIFY2(between.size() > 10, "the bar moves on as the files are read");
        QCOMPARE(findControl<QProgressBar>(*tools, "ProgressBar1")->value(), kCreatures);
        QCOMPARE(findControl<QListWidget>(*tools, "ListBox1")->count(), kCreatures);
        QVERIFY2(!newMobRan(), "the click during the load ran no handler, not even afterwards");
        QCOMPARE(findControl<QLineEdit>(*tools, "SearchMob")->text(), QString());
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());
        checkNothingLeftOver();
    }

    void longHandlersShowADialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("slow");
        QTest::newRow("spawn Load") << "LoaderSpawn" << true;
        QTest::newRow("item list Ok") << "item_IO_ButtonOk" << true;
        QTest::newRow("Salvar todos") << "SaveAllMobs" << true;
        QTest::newRow("Salvar todos done at once") << "SaveAllMobs" << false;
    }
    void longHandlersShowADialog()
    {
        QFETCH(QString, button);
        QFETCH(bool, slow);
        if (!slow)
            ulv::setBusyTiming({.paintEvery = {}});
        WorkDir::write("NPCGener.txt", spawnEntry(0, {{"MinuteGenerate", 1}, {"MaxNumMob", 1}}));
        WorkDir::write("itemlist.csv", "1,Espada,1.2,3.4.5.6.7,1,100,6,0,2,EF_HP,5\r\n");
        WorkDir::write("ItemEffect.h", "#define EF_HP 1\r\n");
        writeCreature("troll", creatureFile("troll"));
        findControl<QPushButton>(*tools, "Button29")->click();
        tools->creatures().find("troll")->gold += 1;
        findControl<QPushButton>(*tools, "item_LoaderItemList")->click();
        findControl<QLineEdit>(*tools, "item_IO_EditDir")->setText(QStringLiteral("./itemlist.csv"));

        const Seen seen = watch(tools->findChild<QAbstractButton*>(button),
                                [this] { QTest::mouseClick(findControl<QPushButton>(*tools, "NewMob"), Qt::LeftButton); });
        QVERIFY(seen.turns > 0);
        QCOMPARE(seen.waitCursor, seen.turns);
        QCOMPARE(seen.dialogs > 0, slow);
        QVERIFY(!newMobRan());
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());
        checkNothingLeftOver();
    }

    void workOnItsOwnThreadKeepsTheWindowPainted()
    {
        int turns = 0;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [&turns] { ++turns; });
        timer.start();
        std::thread::id worker;
        {
            ulv::Busy busy(tools.get(), QStringLiteral("Salvando…"));
            busy.run([&worker](const ulv::Progress& progress) {
                worker = std::this_thread::get_id();
                for (std::size_t i = 0; i < 5; ++i) {
                    progress(i, 5); // as a disk that answers slowly
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
        }
        timer.stop();
        QVERIFY(worker != std::this_thread::get_id());
        QVERIFY2(turns > 0, "the event loop turned while the work waited");
        QVERIFY(recorder->errors.isEmpty());

        // An error of the work comes out of run() and undoes everything.
        ulv::runGuarded([this] {
            ulv::Busy busy(tools.get(), QStringLiteral("Salvando…"));
            busy.run([](const ulv::Progress&) { throw ulv::ConvertError("y"); });
        });
        QCOMPARE(recorder->errors, QStringList({"'y' is not a valid integer value"}));
        checkNothingLeftOver();
    }

    // Another user's process holds the working folder's lock (any user who
    // may read the folder can). The Loads, which write Log.log and the spawn
    // backup, do not wait for it. "Salvar todos" waits with the holder named
    // and "Cancelar", the window keeps being painted, and "Cancelar" ends
    // the wait with nothing written and the reason in the page's message.
    void aLockWaitNamesTheHolderAndCancelarEndsIt()
    {
        if (::geteuid() != 0)
            QSKIP("another user's process needs root to start");
        writeCreature("troll", creatureFile("troll"));
        WorkDir::write("NPCGener.txt", spawnEntry(0, {{"MinuteGenerate", 1}, {"MaxNumMob", 1}}));
        ::chmod(".", 0755);
        LockHeldByNobody other(".");
        QVERIFY(other.held());
        findControl<QPushButton>(*tools, "LoaderSpawn")->click();
        showPage(*tools, "CreaturePage");
        findControl<QPushButton>(*tools, "Button29")->click();
        QCOMPARE(findControl<QListWidget>(*tools, "ListBox1")->count(), 1);
        QVERIFY(WorkDir::read("Log.log").find("Loads 1 files") != std::string::npos);
        bool backup = false;
        for (const auto& file : std::filesystem::directory_iterator("."))
            backup = backup || file.path().filename().string().starts_with("spawn[");
        QVERIFY(backup);
        QVERIFY(recorder->messages.isEmpty());
        tools->creatures().find("troll")->gold += 1;
        const QString waitText = ulv::lockWaitText(QString::fromStdString(other.holder()));
        QVERIFY(waitText.contains(QStringLiteral("usuário nobody, processo %1 (flock)").arg(other.pid())));

        int turnsWhileWaiting = 0;
        bool cancelled = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QProgressDialog* dialog : tools->findChildren<QProgressDialog*>()) {
                if (!dialog->isVisible() || dialog->labelText() != waitText)
                    continue;
                // Some turns of the loop with the dialog up, then the click.
                if (++turnsWhileWaiting < 5 || cancelled)
                    return;
                for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                    if (button->text() == QStringLiteral("Cancelar")) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        cancelled = true;
                    }
                }
            }
        });
        poll.start(20);
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        poll.stop();
        QVERIFY(cancelled);
        QVERIFY(turnsWhileWaiting >= 5);
        QCOMPARE(recorder->questions.size(), 0);
        QCOMPARE(recorder->messages,
                 QStringList({QStringLiteral("Não foi possível salvar 1 criatura(s): a pasta continua travada por %1.")
                                  .arg(QString::fromStdString(other.holder()))}));
        QCOMPARE(readCreature("troll"), creatureFile("troll"));
        checkNothingLeftOver();
    }

    // The dialog waits for the time of the installed timing on its clock,
    // and the window is painted no more often than it says: a clock that
    // stands still shows nothing and paints once.
    void theTimingOnItsClockDecidesWhenTheDialogShows()
    {
        using namespace std::chrono_literals;
        auto now = std::make_shared<std::atomic<std::chrono::steady_clock::time_point>>(std::chrono::steady_clock::time_point{});
        ulv::BusyTiming timing{.showAfter = 300ms, .paintEvery = 25ms, .now = [now] { return now->load(); }};
        int painted = 0;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [&painted] { ++painted; });
        timer.start();
        ulv::Busy busy(tools.get(), QStringLiteral("Salvando…"), timing);
        const auto dialogShown = [this] {
            const auto dialogs = tools->findChildren<QProgressDialog*>();
            return !dialogs.isEmpty() && dialogs.front()->isVisible();
        };
        for (int i = 0; i < 5; ++i)
            busy.step(std::size_t(i), 10);
        QCOMPARE(painted, 0);
        *now = now->load() + 25ms;
        for (int i = 0; i < 5; ++i)
            busy.step(std::size_t(i), 10);
        QCOMPARE(painted, 1);
        QVERIFY(!dialogShown());
        *now = now->load() + 275ms;
        busy.step(5, 10);
        QVERIFY(dialogShown());
        QCOMPARE(tools->findChildren<QProgressDialog*>().front()->value(), 500);
        timer.stop();
    }

    // A process of this test holds the folder's lock; the wait for it is
    // given up by each way its dialog can go, and by Escape on the window
    // behind it. A wait that is not given up gets the lock once the holder
    // lets go after a few seconds, which the test then reports.
    void everyWayTheLockWaitGoesGivesItUp_data()
    {
        QTest::addColumn<QString>("way");
        for (const char* way : {"Cancelar clicked on its window", "Cancelar clicked", "Escape on its window",
                                "close box", "hidden", "Escape on the window behind"})
            QTest::newRow(way) << way;
    }
    void everyWayTheLockWaitGoesGivesItUp()
    {
        QFETCH(QString, way);
        const int held = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
        const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const auto letGo = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        bool acted = false;
        bool gaveUp = false;
        bool heldAfter = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (std::chrono::steady_clock::now() > letGo) {
                ::flock(held, LOCK_UN);
                return;
            }
            if (acted)
                return;
            for (QProgressDialog* dialog : tools->findChildren<QProgressDialog*>()) {
                QPushButton* cancel = dialog->findChild<QPushButton*>();
                if (!dialog->isVisible() || !dialog->labelText().startsWith("A pasta está travada por ") || !cancel ||
                    cancel->text() != QStringLiteral("Cancelar"))
                    continue;
                acted = true;
                QWindow* window = dialog->windowHandle();
                if (way == "Cancelar clicked on its window")
                    QTest::mouseClick(window, Qt::LeftButton, {}, cancel->mapTo(dialog, cancel->rect().center()));
                else if (way == "Cancelar clicked")
                    QTest::mouseClick(cancel, Qt::LeftButton);
                else if (way == "Escape on its window")
                    QTest::keyClick(window, Qt::Key_Escape);
                else if (way == "close box") {
                    QCloseEvent close;
                    QCoreApplication::sendEvent(window, &close);
                } else if (way == "hidden")
                    dialog->hide();
                else {
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(tools->windowHandle(), &escape);
                }
            }
        });
        poll.start(20);
        {
            ulv::Busy busy(tools.get());
            busy.run([&](const ulv::Progress&) {
                const ulv::FolderLock lock(folder, busy.lockWaiting());
                gaveUp = lock.gaveUp();
                heldAfter = lock.held();
            });
        }
        poll.stop();
        ::close(folder);
        ::close(held);
        QVERIFY(acted);
        QVERIFY2(gaveUp && !heldAfter, "the wait ended with the lock taken");
        checkNothingLeftOver();
    }

    // The close box during the work is not dropped: the window stays for
    // as long as the work goes on and closes once it is done.
    void aCloseDuringTheWorkClosesTheWindowAfterIt()
    {
        QVERIFY(tools->isVisible());
        {
            ulv::Busy busy(tools.get(), QStringLiteral("Salvando…"));
            QCloseEvent close;
            QCoreApplication::sendEvent(tools->windowHandle(), &close);
            busy.step(1, 2);
            QVERIFY2(tools->isVisible(), "the window stays while the work goes on");
        }
        QTRY_VERIFY2(!tools->isVisible(), "the window closes once the work is done");
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());
    }

    void errorEndingABusyHandlerUndoesEverything()
    {
        ulv::runGuarded([this] {
            ulv::Busy busy(tools.get(), QStringLiteral("Salvando…"));
            busy.step(1, 2);
            QVERIFY(QGuiApplication::overrideCursor());
            throw ulv::ConvertError("x");
        });
        QCOMPARE(recorder->errors, QStringList({"'x' is not a valid integer value"}));
        checkNothingLeftOver();
    }
};

QTEST_MAIN(BusyTest)
#include "BusyTest.moc"
