// The frame around the pages: the menu bar with its keys (each key runs one
// action once), undo and redo following the shown page, the title with the
// folder and the modified mark, the window that grows (the lists with it, the
// forms in place) and scrolls when small, what it keeps between runs and where
// it goes on the screens there are, and folders or server files dropped on it.

#include "app/EditHistory.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "app/WindowState.h"

#include "ChooserRecorder.h"
#include "EditorWindow.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <QAction>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStatusBar>
#include <QUndoGroup>
#include <QUndoStack>
#include <QUndoView>
#include <QUrl>
#include <memory>

namespace fs = std::filesystem;

namespace {

QString fullPath(const fs::path& folder)
{
    return QFileInfo(QString::fromStdString(folder.string())).canonicalFilePath();
}

// A step that changes nothing but names itself.
class NamedStep : public QUndoCommand {
public:
    explicit NamedStep(const QString& text) : QUndoCommand(text) {}
    void undo() override { ++undone; }
    void redo() override { ++done; }
    int done = 0;
    int undone = 0;
};

// The texts of a menu's entries, "-" for a separator.
QStringList entriesOf(const QMenu& menu)
{
    QStringList entries;
    for (const QAction* action : menu.actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

// Drops `path` on the window's centre as a file manager does; true when the
// window took the drag.
bool dropOn(ulv::MainWindow& window, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

// Makes the creature "troll" changed in memory and not written: its first
// item slot set to `item` through the dialog.
void changeTrollInMemory(ulv::MainWindow& tools, const QString& item = QStringLiteral("7"))
{
    findControl<QPushButton>(tools, "Button29")->click();
    doubleClickRow(findControl<QListWidget>(tools, "ListBox1"), 0);
    findControl<QPushButton>(tools, "Invent_1")->click();
    findControl<QLineEdit>(tools, "itemid")->setText(item);
    findControl<QPushButton>(tools, "Save")->click();
}

} // namespace

class MainWindowFrameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        ulv::editorSettings().clear();
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        recorder.reset();
        dir.reset();
        ulv::editorSettings().clear();
    }

    void menusHoldTheirEntriesInOrder()
    {
        ulv::MainWindow tools;
        QStringList menus;
        for (const QAction* action : tools.menuBar()->actions())
            menus << action->text();
        QCOMPARE(menus, QStringList({"&Arquivo", "&Editar", "Aj&uda"}));
        QCOMPARE(entriesOf(*findControl<QMenu>(tools, "MenuFile")),
                 QStringList({"&Abrir pasta…", "Pastas &recentes", "&Comparar com pasta…", "-", "&Salvar",
                              "Salvar &todos", "-", "Sai&r"}));
        QCOMPARE(entriesOf(*findControl<QMenu>(tools, "MenuEdit")),
                 QStringList({"Desfazer", "Refazer", "&Histórico", "-", "&Procurar"}));
        QCOMPARE(entriesOf(*findControl<QMenu>(tools, "MenuHelp")),
                 QStringList({"Releases", "Sugestões", "Duvidas", "Reportar Erro.!", "Web Site", "-", "&Sobre"}));
        // No folder was opened yet: nothing recent to offer.
        QVERIFY(!findControl<QMenu>(tools, "MenuRecentFolders")->isEnabled());
    }

    // Each key belongs to one action of the window, so one press runs one
    // handler once; the pop-up menu's "Abrir pasta…" shows Ctrl+O but answers
    // it only while the pop-up is open.
    void eachKeyHasOneAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<QKeySequence>>("keys");
        QTest::newRow("open folder") << "ActionOpenFolder" << QList<QKeySequence>{QKeySequence("Ctrl+O")};
        QTest::newRow("save") << "ActionSave" << QList<QKeySequence>{QKeySequence("Ctrl+S")};
        QTest::newRow("save all") << "ActionSaveAll" << QList<QKeySequence>{QKeySequence("Ctrl+Shift+S")};
        QTest::newRow("quit") << "ActionQuit" << QList<QKeySequence>{QKeySequence("Ctrl+Q")};
        QTest::newRow("undo") << "ActionUndo" << QList<QKeySequence>{QKeySequence("Ctrl+Z")};
        QTest::newRow("redo") << "ActionRedo"
                              << QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")};
        QTest::newRow("history") << "ActionHistory" << QList<QKeySequence>{};
        QTest::newRow("find") << "ActionFind" << QList<QKeySequence>{QKeySequence("Ctrl+F")};
        QTest::newRow("about") << "ActionAbout" << QList<QKeySequence>{};
    }
    void eachKeyHasOneAction()
    {
        QFETCH(QString, action);
        QFETCH(QList<QKeySequence>, keys);
        ulv::MainWindow tools;
        QCOMPARE(findControl<QAction>(tools, action)->shortcuts(), keys);
        for (const QKeySequence& key : keys) {
            QStringList holders;
            for (const QAction* other : tools.findChildren<QAction*>())
                if (other->shortcuts().contains(key) && other->shortcutContext() != Qt::WidgetShortcut)
                    holders << other->objectName();
            QCOMPARE(holders, QStringList({action}));
        }
        QCOMPARE(tools.findChildren<QShortcut*>().size(), 0);
    }

    void ctrlOOpensTheChooserOnce()
    {
        ChooserRecorder choosers;
        auto tools = openEditor();
        QTest::keyClick(tools.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(choosers.serverFolderStarts.size(), 1);
        findControl<QAction>(*tools, "ActionOpenFolder")->trigger();
        QCOMPARE(choosers.serverFolderStarts.size(), 2);
    }

    // "Salvar todos" presses the creature page's "Salvar todos"; the spawn
    // and item pages' "Salvar" writes their whole list, so there it is that.
    void saveAllPressesThePagesSaveOfEverything_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::newRow("creatures") << "CreaturePage"
                                   << "SaveAllMobs";
        QTest::newRow("spawns") << "SpawnPage"
                                << "SaveSpawn";
        QTest::newRow("items") << "ItemPage"
                               << "item_SaveItemList";
    }
    void saveAllPressesThePagesSaveOfEverything()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        auto tools = openEditor(page);
        QSignalSpy pressed(findControl<QPushButton>(*tools, button), &QAbstractButton::clicked);
        QTest::keyClick(tools.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pressed.count(), 1);
    }

    void quitAsksAboutUnsavedWorkAsClosingDoes()
    {
        writeCreature("troll", creatureFile("troll"));
        auto tools = openEditor();
        changeTrollInMemory(*tools);
        findControl<QAction>(*tools, "ActionQuit")->trigger();
        QCOMPARE(recorder->saveQuestions, QStringList({"Troll tem alterações não salvas."}));
        QVERIFY(tools->isVisible());
        recorder->saveAnswers = {ulv::SaveAnswer::discard};
        QTest::keyClick(tools.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!tools->isVisible());
    }

    void helpMenuOpensTheLinks()
    {
        ChooserRecorder choosers;
        ulv::MainWindow tools;
        for (QAction* action : findControl<QMenu>(tools, "MenuHelp")->actions())
            if (!action->isSeparator() && action->objectName() != "ActionAbout")
                action->trigger();
        for (QAction* action : findControl<QMenu>(tools, "PopupMenu1")->actions())
            if (action->objectName() == "Releases1" || action->objectName() == "Sugestes1" ||
                action->objectName() == "Duvidas1" || action->objectName() == "report" ||
                action->objectName() == "WebSite1")
                action->trigger();
        QCOMPARE(choosers.addresses.size(), 10);
        QCOMPARE(choosers.addresses.mid(0, 5), choosers.addresses.mid(5));
    }

    void aboutNamesTheEditorAndTheFolder()
    {
        ulv::MainWindow tools;
        findControl<QAction>(tools, "ActionAbout")->trigger();
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY(recorder->messages.first().startsWith("Tools-Ulv "));
        QVERIFY(recorder->messages.first().endsWith("Pasta de trabalho: " + QDir::currentPath()));
    }

    // Each page has its own history; "Desfazer" and "Refazer" are those of
    // the page in front, off while it has nothing to undo or redo.
    void undoFollowsTheShownPage()
    {
        auto tools = openEditor("CreaturePage");
        QAction* undo = findControl<QAction>(*tools, "ActionUndo");
        QAction* redo = findControl<QAction>(*tools, "ActionRedo");
        QList<QUndoStack*> stacks;
        for (const char* page : {"CreaturePage", "SpawnPage", "ItemPage", "SkillListPage", "PageTable"}) {
            QUndoStack* stack = ulv::EditHistory::stackOf(*findControl<QWidget>(*tools, page));
            QVERIFY(stack && stack->count() == 0);
            stacks << stack;
        }
        QCOMPARE(tools->history().group().stacks(), stacks);
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());

        auto* step = new NamedStep("gold de Kobold: 10 → 99");
        stacks[0]->push(step);
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("Desfazer gold de Kobold: 10 → 99"));
        QTest::keyClick(tools.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(step->undone, 1);
        QVERIFY(!undo->isEnabled() && redo->isEnabled());
        QTest::keyClick(tools.get(), Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(tools.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(tools.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(step->done, 3);
        QCOMPARE(step->undone, 2);

        showPage(*tools, "SpawnPage");
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());
        showPage(*tools, "CreaturePage");
        QVERIFY(undo->isEnabled());
    }

    void historyShowsTheGroupInADock()
    {
        auto tools = openEditor();
        auto* dock = findControl<QDockWidget>(*tools, "HistoryDock");
        QVERIFY(dock->isHidden());
        findControl<QAction>(*tools, "ActionHistory")->trigger();
        QVERIFY(dock->isVisible());
        QCOMPARE(findControl<QUndoView>(*tools, "HistoryView")->group(), &tools->history().group());
        findControl<QAction>(*tools, "ActionHistory")->trigger();
        QVERIFY(dock->isHidden());
    }

    // The title names the working folder and carries the mark while work is
    // not written; another folder drops both the old name and the mark.
    void titleNamesTheFolderAndMarksUnsavedWork()
    {
        writeCreature("troll", creatureFile("troll"));
        WorkDir::write("outro/NPCGener.txt", spawnEntry(0, {{"Leader", "Orc"}}));
        auto tools = openEditor();
        const QString folder = QDir::current().dirName();
        QCOMPARE(tools->windowTitle(), "QEL | Tools - Ulv — " + folder + "[*]");
        QVERIFY(!tools->isWindowModified());

        changeTrollInMemory(*tools);
        QVERIFY(tools->isWindowModified());
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        QVERIFY(!tools->isWindowModified());

        changeTrollInMemory(*tools, "8");
        QVERIFY(tools->isWindowModified());
        recorder->saveAnswers = {ulv::SaveAnswer::discard};
        QVERIFY(tools->openFolder("outro"));
        QCOMPARE(tools->windowTitle(), QStringLiteral("QEL | Tools - Ulv — outro[*]"));
        QVERIFY(!tools->isWindowModified());
    }

    // Larger, each page's list grows and what is below it moves down; the
    // groups right of the list move right, keeping their size. Smaller, the
    // pages keep their size and scroll.
    void listsGrowWithTheWindowAndFormsKeepTheirSize_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("below");
        QTest::addColumn<QString>("form");
        QTest::newRow("creatures") << "CreaturePage"
                                   << "ListBox1"
                                   << "Button29"
                                   << "Box_Info";
        QTest::newRow("spawns") << "SpawnPage"
                                << "ListBoxSpawn"
                                << "LoaderSpawn"
                                << "Box_SpawnActions";
        QTest::newRow("items") << "ItemPage"
                               << "item_ListBox"
                               << "item_LoaderItemList"
                               << "item_GroupBox21";
        QTest::newRow("skills") << "SkillListPage"
                                << "ListBox4"
                                << "Button14"
                                << "GroupBox28";
    }
    void listsGrowWithTheWindowAndFormsKeepTheirSize()
    {
        QFETCH(QString, page);
        QFETCH(QString, list);
        QFETCH(QString, below);
        QFETCH(QString, form);
        auto tools = openEditor(page);
        auto* rows = findControl<QWidget>(*tools, list);
        auto* under = findControl<QWidget>(*tools, below);
        auto* group = findControl<QWidget>(*tools, form);
        const QRect rowsAt = rows->geometry();
        const QRect underAt = under->geometry();
        const QRect groupAt = group->geometry();
        const QSize start = tools->size();

        tools->resize(start + QSize(200, 150));
        QTRY_COMPARE(rows->geometry(), rowsAt.adjusted(0, 0, 200, 150));
        QCOMPARE(under->geometry().topLeft(), underAt.topLeft() + QPoint(0, 150));
        QCOMPARE(group->geometry(), groupAt.translated(200, 0));

        tools->resize(start - QSize(200, 150));
        QTRY_COMPARE(rows->geometry(), rowsAt);
        QCOMPARE(group->geometry(), groupAt);
        auto* scroll = findControl<QScrollArea>(*tools, "PageScroll");
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0 && scroll->verticalScrollBar()->maximum() > 0);
        QCOMPARE(findControl<QWidget>(*tools, "PageControl1")->size(), QSize(776, 536));
    }

    // Where a frame goes: the place it had when that is on a screen, else
    // the middle of the primary screen; never larger than the screen, never
    // over its edge, so its title bar can always be taken.
    void windowFrameIsPlacedOnAScreen_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("placed");
        const QList<QRect> one{QRect(0, 0, 1280, 900)};
        const QList<QRect> two{QRect(0, 0, 1280, 900), QRect(1280, 0, 1920, 1080)};
        const QMargins none;
        const QMargins openbox(1, 20, 1, 6);
        QTest::newRow("first start, centred") << QRect() << QSize(776, 575) << none << one << QRect(252, 162, 776, 575);
        QTest::newRow("saved place kept")
            << QRect(100, 50, 900, 700) << QSize(900, 700) << none << one << QRect(100, 50, 900, 700);
        QTest::newRow("on the second screen")
            << QRect(1500, 100, 900, 700) << QSize(900, 700) << none << two << QRect(1500, 100, 900, 700);
        QTest::newRow("second screen gone")
            << QRect(1500, 100, 900, 700) << QSize(900, 700) << none << one << QRect(190, 100, 900, 700);
        QTest::newRow("title bar above the screen")
            << QRect(100, -40, 900, 700) << QSize(900, 700) << none << one << QRect(190, 100, 900, 700);
        QTest::newRow("hanging over the right edge")
            << QRect(700, 300, 900, 700) << QSize(900, 700) << none << one << QRect(380, 200, 900, 700);
        QTest::newRow("twice the scale on a small screen")
            << QRect(-136, -68, 1552, 1112) << QSize(776, 575) << openbox << QList<QRect>{QRect(0, 0, 640, 450)}
            << QRect(0, 0, 640, 450);
        QTest::newRow("frame counted") << QRect() << QSize(776, 575) << openbox << one << QRect(251, 149, 778, 601);
    }
    void windowFrameIsPlacedOnAScreen()
    {
        QFETCH(QRect, saved);
        QFETCH(QSize, wanted);
        QFETCH(QMargins, frame);
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, placed);
        QCOMPARE(ulv::placeWindowFrame(saved, wanted, frame, areas), placed);
    }

    // Closing keeps the size, the page in front and each list's scrolling;
    // the next window in that folder comes back so, each list scrolled once
    // "Load" has filled it.
    void closingKeepsSizePageAndScrolling()
    {
        for (int i = 0; i < 300; ++i)
            writeCreature(QStringLiteral("mob%1").arg(i, 3, 10, QLatin1Char('0')).toStdString(),
                          creatureFile(QStringLiteral("mob%1").arg(i, 3, 10, QLatin1Char('0')).toStdString()));
        auto tools = openEditor("CreaturePage");
        tools->resize(700, 500);
        findControl<QPushButton>(*tools, "Button29")->click();
        QScrollBar* bar = findControl<QListWidget>(*tools, "ListBox1")->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 120);
        bar->setValue(120);
        QVERIFY(tools->close());
        tools.reset();

        auto again = openEditor();
        QCOMPARE(findControl<QTabWidget>(*again, "PageControl1")->currentWidget(),
                 findControl<QWidget>(*again, "CreaturePage"));
        QCOMPARE(again->size(), QSize(700, 500));
        findControl<QPushButton>(*again, "Button29")->click();
        QTRY_COMPARE(findControl<QListWidget>(*again, "ListBox1")->verticalScrollBar()->value(), 120);
    }

    // A folder dropped on the window is opened as "Abrir pasta…" opens it; a
    // server file also shows its page; anything else is refused.
    void droppedFolderOrServerFileIsOpened()
    {
        WorkDir::write("outro/NPCGener.txt", spawnEntry(0, {{"Leader", "Orc"}}));
        WorkDir::write("outro/notas.txt", "nada");
        fs::create_directory("vazia");
        const QString other = fullPath(dir->path() / "outro");
        auto tools = openEditor();

        QVERIFY(!dropOn(*tools, other + "/notas.txt"));
        QVERIFY(dropOn(*tools, other + "/NPCGener.txt"));
        QTRY_COMPARE(QDir::currentPath(), other);
        QCOMPARE(findControl<QTabWidget>(*tools, "PageControl1")->currentWidget(),
                 findControl<QWidget>(*tools, "SpawnPage"));
        QCOMPARE(ulv::recentFolders().value(0), other);

        QVERIFY(dropOn(*tools, fullPath(dir->path() / "vazia")));
        QTRY_COMPARE(QDir::currentPath(), fullPath(dir->path() / "vazia"));
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());

        QVERIFY(!tools->openPath(other + "/notas.txt"));
        QCOMPARE(recorder->messages,
                 QStringList({"Não é uma pasta nem um arquivo do servidor: " + other + "/notas.txt"}));
    }

    // Unsaved work is asked about before a drop leaves it; "Cancelar" stays.
    void dropAsksAboutUnsavedWorkFirst()
    {
        writeCreature("troll", creatureFile("troll"));
        fs::create_directory("outro");
        const QString here = QDir::currentPath();
        auto tools = openEditor();
        changeTrollInMemory(*tools);
        QVERIFY(dropOn(*tools, fullPath(dir->path() / "outro")));
        QTRY_COMPARE(recorder->saveQuestions, QStringList({"Troll tem alterações não salvas."}));
        QCOMPARE(QDir::currentPath(), here);
        QVERIFY(tools->isWindowModified());
    }
};

QTEST_MAIN(MainWindowFrameTest)
#include "MainWindowFrameTest.moc"
