// The main window: start-up state, status bar, the pop-up menu of web links
// and its settings, switching the working folder, the handler guard, the
// "SkillList" page, and closing.

#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "creatures/Creatures.h"
#include "items/Effects.h"
#include "items/Items.h"
#include "spawns/Spawns.h"
#include "platform/Numbers.h"
#include "ui/Guard.h"
#include "ui/ItemSlotDialog.h"

#include "ChooserRecorder.h"
#include "EditorWindow.h"
#include "SpawnListText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Returning the object by value works although QSettings cannot be copied, because it is built
// directly in the caller. As a temporary it hands its changes over at the end of the statement, so
// a window made on the next line sees them. The two names must be those the window uses, or
// clearing here would not reach its settings.
QSettings editorSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Tools-Ulv", "tools-ulv");
}

// Every file under the working folder with its bytes.
std::map<std::string, std::string> snapshot()
{
    // The map is ordered by path, so two snapshots compare equal whatever order the file system
    // lists its entries in. Folders are skipped, so a new empty folder makes no difference.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator("."))
        if (entry.is_regular_file())
            files[entry.path().string()] = WorkDir::read(entry.path());
    return files;
}

// What a page shows, control by control in the order they were built: kind,
// name, geometry, shown or hidden, enabled, and texts, checks and choices.
// The tab in front is left out: switching folders keeps it.
QStringList pageState(const QWidget& page)
{
    // The lines of two windows can be compared one by one because both windows build their
    // controls in the same order.
    QStringList state;
    for (const QWidget* w : page.findChildren<QWidget*>()) {
        // Qt's own parts of a control are laid out when first shown.
        if (w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // isHidden is used and not isVisible: a control on a tab that is not in front is invisible
        // without having been hidden, and the tab in front must not affect the result.
        QString line = QStringLiteral("%1 %2 %3,%4 %5x%6 hidden=%7 enabled=%8")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                           .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                           .arg(w->isHidden()).arg(w->isEnabled());
        // The checks below are separate ifs, so a control gets the texts of every kind it matches,
        // and one of no listed kind keeps just the common part.
        if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            line += QStringLiteral(" text=%1 max=%2").arg(edit->text()).arg(edit->maxLength());
        // QAbstractButton covers push buttons, check boxes and radio buttons alike. A button
        // without the "Kind" property gives an empty text there.
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            line += QStringLiteral(" text=%1 checked=%2 kind=%3")
                        .arg(button->text()).arg(button->isChecked()).arg(button->property("Kind").toString());
        if (const auto* label = qobject_cast<const QLabel*>(w))
            line += QStringLiteral(" text=%1").arg(label->text());
        if (const auto* group = qobject_cast<const QGroupBox*>(w))
            line += QStringLiteral(" title=%1").arg(group->title());
        if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            // With no current row this is -1, so a selection left behind shows up even when the
            // rows are equal. The combo box below works the same way.
            line += QStringLiteral(" current=%1 rows=").arg(list->currentRow());
            for (int i = 0; i < list->count(); ++i)
                line += list->item(i)->text() + QLatin1Char('|');
        }
        if (const auto* box = qobject_cast<const QComboBox*>(w)) {
            line += QStringLiteral(" current=%1 entries=").arg(box->currentIndex());
            for (int i = 0; i < box->count(); ++i)
                line += box->itemText(i) + QLatin1Char('|');
        }
        if (const auto* bar = qobject_cast<const QProgressBar*>(w))
            line += QStringLiteral(" range=%1..%2 value=%3").arg(bar->minimum()).arg(bar->maximum()).arg(bar->value());
        state << line;
    }
    return state;
}

// The folders the pop-up menu offers, as they are shown.
QStringList offeredFolders(const ulv::MainWindow& tools)
{
    QStringList folders;
    // The menu also holds folder entries that are not in use; these are hidden, so visibility
    // decides what counts as offered. The path is taken from the action's data, where it stands in
    // full.
    for (const QAction* action : findControl<QMenu>(tools, "PopupMenu1")->actions())
        if (action->objectName().startsWith("RecentFolder") && action->isVisible())
            folders << action->data().toString();
    return folders;
}

// The result has links and relative parts resolved, so it can be compared with
// QDir::currentPath(). canonicalFilePath gives an empty text for a path that does not exist, so
// the folder must be created before this is called.
QString fullPath(const fs::path& folder)
{
    return QFileInfo(QString::fromStdString(folder.string())).canonicalFilePath();
}

} // namespace

// Most tests here make their own window, so that files and settings can be prepared before it is
// built. Messages, errors and questions about unsaved work end up in the recorder, where the tests
// compare them; links and folder choices go through a ChooserRecorder.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        // Settings are cleared before any window exists, because a window takes its page, size,
        // recent folders and addresses from them. They are cleared again in cleanup so that
        // nothing outlasts the test.
        editorSettings().clear();
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        // The recorder and folder are freed here, after the windows: those are locals of the test
        // functions and are already gone.
        recorder.reset();
        dir.reset();
        editorSettings().clear();
    }

    void startsWithItsCaptionPagesAndStatusBar()
    {
        ulv::MainWindow tools;
        showEditor(tools);
        // The "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it as it was
        // set, whether or not the mark is showing.
        QCOMPARE(tools.windowTitle(), QStringLiteral("QEL | Tools - Ulv — %1[*]").arg(QDir::current().dirName()));
        QVERIFY(!tools.isWindowModified());
        // The pages have the room they are laid out for, below the menu bar.
        QCOMPARE(tools.width(), 776);
        QCOMPARE(tools.centralWidget()->size(), QSize(776, 536));
        // The pages take 536 of the 556 pixels, which leaves 20 for what is below them. The height
        // of the menu bar depends on font and style, so it is read and not written as a number.
        QCOMPARE(tools.height(), 556 + tools.menuBar()->height());
        QVERIFY(tools.minimumSize() != tools.maximumSize());
        QStringList tabs;
        for (int i = 0; i < findControl<QTabWidget>(tools, "PageControl1")->count(); ++i)
            tabs << findControl<QTabWidget>(tools, "PageControl1")->tabText(i);
        QCOMPARE(tabs, QStringList({"Criaturas", "Spawns", "Itemlist", "SkillList", "Tabela"}));
        // With the settings cleared there is no remembered page, so this is the page of a first
        // start.
        QCOMPARE(findControl<QTabWidget>(tools, "PageControl1")->currentWidget(), findControl<QWidget>(tools, "ItemPage"));
        QVERIFY(tools.focusWidget() == findControl<QTabWidget>(tools, "PageControl1") || findControl<QTabWidget>(tools, "PageControl1")->isAncestorOf(tools.focusWidget()));
        QCOMPARE(findControl<QLabel>(tools, "StatusPanel1")->text(), QStringLiteral("https://www.example.com/"));
        QCOMPARE(findControl<QLabel>(tools, "StatusPanel2")->text(), QStringLiteral("Acesse o fórum para duvidas ou sugestões.!"));
        QVERIFY(findControl<QLabel>(tools, "StatusPanel1")->isVisible() && findControl<QLabel>(tools, "StatusPanel2")->isVisible());
        // The slot dialog is built together with the window and stays hidden until an item slot is
        // pressed.
        QVERIFY(findControl<ulv::ItemSlotDialog>(tools, "Item") && findControl<ulv::ItemSlotDialog>(tools, "Item")->isHidden());
        QVERIFY(!openCreature(tools) && !openSpawn(tools) && !openItem(tools));
    }

    void menuOpensEachAddress_data()
    {
        // Columns are fetched by these names and types in menuOpensEachAddress, which runs once
        // for each row below.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("address");
        // The four forum rows differ in the number added at the end; the web site row has an
        // address of its own.
        const QString forum = "https://forum.example.com/index.php?showforum=";
        QTest::newRow("releases") << "Releases1" << "Releases" << forum + "38";
        QTest::newRow("suggestions") << "Sugestes1" << "Sugestões" << forum + "39";
        QTest::newRow("questions") << "Duvidas1" << "Duvidas" << forum + "40";
        QTest::newRow("errors") << "report" << "Reportar Erro.!" << forum + "41";
        QTest::newRow("web site") << "WebSite1" << "Web Site" << "https://www.example.com/";
    }
    void menuOpensEachAddress()
    {
        QFETCH(QString, action);
        QFETCH(QString, caption);
        QFETCH(QString, address);
        ulv::MainWindow tools;
        ChooserRecorder choosers;
        // This is a reference to the recorder's own list, so it shows the address that trigger()
        // adds further down.
        const QList<QUrl>& opened = choosers.addresses;
        // The search starts at the pop-up menu because the menu bar has entries with the same
        // captions.
        QAction* item = findControl<QMenu>(tools, "PopupMenu1")->findChild<QAction*>(action);
        QVERIFY(item);
        QCOMPARE(item->text(), caption);
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(!item->isChecked());
        // Comparing the whole list also shows that one trigger opens one address and not two.
        QCOMPARE(opened, QList<QUrl>({QUrl(address)}));
    }

    void menuItemsComeInOrder()
    {
        ulv::MainWindow tools;
        QStringList captions;
        // Entries for recent folders exist but are hidden while there are none, so they are left
        // out of the captions.
        for (QAction* action : findControl<QMenu>(tools, "PopupMenu1")->actions())
            if (action->isVisible())
                captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // The folder entries follow the links; no folder was opened yet.
        QCOMPARE(captions, QStringList({"Releases", "Sugestões", "Duvidas", "Reportar Erro.!", "Web Site", "-",
                                        "Abrir pasta…"}));
        QCOMPARE(findControl<QAction>(tools, "OpenFolder")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    }

    // "Abrir pasta…" works in the chosen folder as a fresh start would: no
    // record open, every page as a new window shows it, every store empty.
    // A folder that cannot be entered is said and changes nothing.
    void openFolderForgetsWhatWasLoaded()
    {
        writeCreature("troll", creatureFile("troll"));
        WorkDir::write("NPCGener.txt", spawnEntry(0, {{"MaxNumMob", 10}, {"Leader", "Orc_Chefe"}, {"StartX", 2100}}));
        WorkDir::write("itemlist.csv", "7,Espada,1609.2,10.1.2.0.0,3,1500,6,0,4,EF_B,2\r\n");
        WorkDir::write("ItemEffect.h", "#define EF_B 2\r\n");
        WorkDir::write("outro/npc/orc", creatureFile("orc"));
        // The path is resolved after the creature file is written, since that write is what
        // creates the folder.
        const QString other = fullPath(dir->path() / "outro");

        // This window is never touched. It serves as the pattern that the used window is compared
        // with after the switch.
        ulv::MainWindow fresh;
        showEditor(fresh);
        ulv::MainWindow tools;
        showEditor(tools);
        QCOMPARE(findControl<QStatusBar>(tools, "StatusBar1")->toolTip(), "Pasta de trabalho: " + fullPath(dir->path()));

        // From here on each page is given something to forget: an open record, a search text, a
        // changed option or an open dialog.
        findControl<QPushButton>(tools, "Button29")->click();
        doubleClickRow(findControl<QListWidget>(tools, "ListBox1"), 0);
        findControl<QPushButton>(tools, "NewMob")->click();
        findControl<QLineEdit>(tools, "SearchMob")->setText("troll");
        findControl<QLineEdit>(tools, "Edit36")->setText("3");
        // The click returns while the dialog is still open, so the steps after it go on with the
        // dialog showing.
        findControl<QPushButton>(tools, "Invent_1")->click();
        findControl<QPushButton>(tools, "LoaderSpawn")->click();
        doubleClickRow(findControl<QListWidget>(tools, "ListBoxSpawn"), 0);
        findControl<QLineEdit>(tools, "SearchSpawnX")->setText("5");
        findControl<QPushButton>(tools, "item_LoaderItemList")->click();
        findControl<QPushButton>(tools, "item_IO_ButtonOk")->click();
        doubleClickRow(findControl<QListWidget>(tools, "item_ListBox"), 0);
        findControl<QPushButton>(tools, "item_pos_BitBtn03")->click();
        findControl<QCheckBox>(tools, "item_class_1")->setChecked(true);
        // This second load is left unconfirmed: the options below are changed without pressing Ok,
        // so the switch also has to put them back.
        findControl<QPushButton>(tools, "item_LoaderItemList")->click();
        findControl<QRadioButton>(tools, "item_IO_Radio7xx")->setChecked(true);
        findControl<QLineEdit>(tools, "item_IO_EditDir")->setText("./outra.csv");
        // Without this check the comparisons after the switch could pass merely because nothing
        // had been opened.
        QVERIFY(openCreature(tools) && openSpawn(tools) && openItem(tools));
        QVERIFY(findControl<ulv::ItemSlotDialog>(tools, "Item")->isVisible());

        QStringList asked;
        ChooserRecorder choosers;
        // The function stands in for the folder chooser: it notes the folder the chooser would
        // start in and answers with a relative name, which the window resolves against the working
        // folder.
        choosers.onServerFolder = [&](const QString& start) {
            asked << start;
            return QStringLiteral("outro");
        };
        // The changed position is the only work not written; it is dropped.
        recorder->saveAnswers = {ulv::SaveAnswer::discard};
        findControl<QAction>(tools, "OpenFolder")->trigger();
        // One question is expected although three records are open, so open records without
        // changes are not asked about.
        QCOMPARE(recorder->saveQuestions, QStringList({"A lista de itens tem alterações não salvas."}));
        QCOMPARE(asked, QStringList({fullPath(dir->path())}));
        QCOMPARE(QDir::currentPath(), other);
        // The folder the window started in is not in the list; a folder gets there by being
        // opened.
        QCOMPARE(ulv::recentFolders(), QStringList({other}));
        QCOMPARE(findControl<QStatusBar>(tools, "StatusBar1")->toolTip(), "Pasta de trabalho: " + other);
        QVERIFY(!openCreature(tools) && !openSpawn(tools) && !openItem(tools));
        QVERIFY(findControl<ulv::ItemSlotDialog>(tools, "Item")->isHidden());
        QVERIFY(tools.creatures().records().empty() && tools.creatures().names().empty());
        QVERIFY(tools.spawns().entries().empty());
        QVERIFY(tools.items().items().empty());
        QVERIFY(tools.effects().names().empty());
        // The working folder belongs to the whole process, so the untouched window is in the new
        // folder as well. It has loaded nothing, so its pages still look like those of a new
        // window.
        for (const char* page : {"CreaturePage", "SpawnPage", "ItemPage", "SkillListPage"})
            QCOMPARE(pageState(*findControl<QWidget>(tools, page)), pageState(*findControl<QWidget>(fresh, page)));

        // Loading again must read from the new folder, where the creature is "orc" and not
        // "troll".
        findControl<QPushButton>(tools, "Button29")->click();
        QCOMPARE(findControl<QListWidget>(tools, "ListBox1")->item(0)->text(), QStringLiteral("orc"));
        // The first name does not exist and the second is a creature file, which gives the two
        // different messages below. Both are relative to the folder just opened.
        for (const QString& bad : {QStringLiteral("nada"), QStringLiteral("npc/orc")}) {
            QVERIFY(!tools.openFolder(bad));
            QCOMPARE(QDir::currentPath(), other);
        }
        QCOMPARE(recorder->messages, QStringList({"Pasta não encontrada: " + other + "/nada",
                                                  "Não é uma pasta: " + other + "/npc/orc"}));
        // The list filled before the two failed attempts is still there, so a refusal comes before
        // anything is cleared.
        QCOMPARE(findControl<QListWidget>(tools, "ListBox1")->count(), 1);
        QCOMPARE(ulv::recentFolders(), QStringList({other}));
        QVERIFY(recorder->errors.isEmpty());
    }

    // The menu offers the last five folders, most recent first, each once;
    // Ctrl+O asks like the menu does, and giving up changes nothing.
    void recentFoldersAreTheLastFive()
    {
        ulv::MainWindow tools;
        showEditor(tools);
        QStringList opened;
        QString answer;
        ChooserRecorder choosers;
        // The answer is captured by reference, so assigning to it in the loop decides what the
        // next choice returns.
        choosers.onServerFolder = [&](const QString&) { return answer; };
        for (int i = 1; i <= 7; ++i) {
            const fs::path folder = dir->path() / ("f" + std::to_string(i));
            fs::create_directory(folder);
            answer = QString::fromStdString(folder.string());
            // The newest folder goes to the front: after the loop opened[0] is f7 and opened[6] is
            // f1, so mid(0, 5) is f7 down to f3.
            opened.prepend(fullPath(folder));
            // The last folder is opened with the key and the others through the menu entry, so
            // both ways are tried in one run.
            if (i == 7)
                QTest::keyClick(&tools, Qt::Key_O, Qt::ControlModifier);
            else
                findControl<QAction>(tools, "OpenFolder")->trigger();
        }
        QCOMPARE(QDir::currentPath(), opened.first());
        QCOMPARE(offeredFolders(tools), opened.mid(0, 5));
        QCOMPARE(ulv::recentFolders(), opened.mid(0, 5));

        // An empty answer is what a cancelled chooser gives.
        answer.clear();
        findControl<QAction>(tools, "OpenFolder")->trigger();
        QCOMPARE(QDir::currentPath(), opened.first());

        // An entry of the menu: that folder comes first, the others move down.
        QAction* third = findControl<QAction>(tools, "RecentFolder3");
        // The entries count from 1 and the list from 0, so RecentFolder3 belongs to opened[2],
        // which is f5. Once it is chosen the order is f5, f7, f6, f4, f3.
        QCOMPARE(third->data().toString(), opened[2]);
        third->trigger();
        QCOMPARE(QDir::currentPath(), opened[2]);
        QCOMPARE(offeredFolders(tools), QStringList({opened[2], opened[0], opened[1], opened[3], opened[4]}));
        QVERIFY(recorder->messages.isEmpty());
    }

    void addressesComeFromTheSettings()
    {
        {
            ulv::MainWindow first; // writes the defaults so the file shows every key
        }
        // The first window is already destroyed at this point, so the value comes from the stored
        // settings and not from a live window.
        QCOMPARE(editorSettings().value("links/report").toString(),
                 QStringLiteral("https://forum.example.com/index.php?showforum=41"));
        // The change has to come before the next window is made, as that window is the one
        // expected to use it, both for the menu entry and for the status bar text.
        editorSettings().setValue("links/website", "https://ulv.example.org/");
        ulv::MainWindow tools;
        ChooserRecorder choosers;
        const QList<QUrl>& opened = choosers.addresses;
        findControl<QAction>(tools, "WebSite1")->trigger();
        QCOMPARE(opened, QList<QUrl>({QUrl("https://ulv.example.org/")}));
        QCOMPARE(findControl<QLabel>(tools, "StatusPanel1")->text(), QStringLiteral("https://ulv.example.org/"));
    }

    void rightClickOffersTheMenu_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("offered");
        // The pages differ on purpose: the spawn page offers the menu, the item and skill pages do
        // not.
        QTest::newRow("status bar") << "StatusBar1" << true;
        QTest::newRow("page control") << "PageControl1" << true;
        QTest::newRow("creature list group") << "Box_MobList" << true;
        QTest::newRow("equipment group") << "Box_Equip" << true;
        QTest::newRow("spawn page") << "SpawnPage" << true;
        QTest::newRow("item page") << "ItemPage" << false;
        QTest::newRow("skill page") << "SkillListPage" << false;
    }
    void rightClickOffersTheMenu()
    {
        QFETCH(QString, where);
        QFETCH(bool, offered);
        ulv::MainWindow tools;
        showEditor(tools);
        QWidget* target = tools.findChild<QWidget*>(where);
        QVERIFY(target);
        // The event needs the same point twice, within the control and on the screen, where the
        // menu is placed.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        // Qt passes an ignored context menu event on to the parent, so the menu may be shown by a
        // widget further out than the target.
        QApplication::sendEvent(target, &event);
        QCOMPARE(findControl<QMenu>(tools, "PopupMenu1")->isVisible(), offered);
        // An open pop-up takes the mouse and keyboard for itself, so it is closed before the
        // window goes. Hiding it when it was not offered does nothing.
        findControl<QMenu>(tools, "PopupMenu1")->hide();
    }

    void guardShowsTheErrorAndEndsOnlyTheHandler()
    {
        QPushButton button;
        QStringList steps;
        // strToInt throws on "12a", which leaves the handler before "after" is added. The guard
        // catches the exception and shows its text as an error, and click() returns normally.
        ulv::connectGuarded(&button, &QPushButton::clicked, &button, [&] {
            steps << "before";
            ulv::strToInt("12a");
            steps << "after";
        });
        button.click();
        QCOMPARE(steps, QStringList({"before"}));
        QCOMPARE(recorder->errors, QStringList({"'12a' is not a valid integer value"}));

        QPushButton other;
        // An exception of another type is treated the same way, and its what() text is shown as it
        // is.
        ulv::connectGuarded(&other, &QPushButton::clicked, &other, [] { throw std::runtime_error("disk"); });
        other.click();
        QCOMPARE(recorder->errors.last(), QStringLiteral("disk"));
        QVERIFY(recorder->messages.isEmpty());
    }

    // A list's double click acts on its selected row wherever it lands in
    // the list, below the last row too; with no row selected it does nothing.
    void doubleClickBelowTheRowsActsOnTheSelectedRow_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("shown");
        QTest::newRow("creatures") << "ListBox1" << "a";
        // The spawn and item rows expect a message, the other two expect a text in a control; the
        // lambda below picks the right one.
        QTest::newRow("spawns") << "ListBoxSpawn" << "Spawn: 0 - ( 2096, 2096 )[AAAAAAAAAAAAAAAA] não identificado.";
        QTest::newRow("items") << "item_ListBox" << "0Item: 1760 - alma_do_unicormio não identificado.";
        QTest::newRow("adds") << "item_ListBoxAdds" << "EF_A";
    }
    void doubleClickBelowTheRowsActsOnTheSelectedRow()
    {
        QFETCH(QString, list);
        QFETCH(QString, shown);
        ulv::MainWindow tools;
        showEditor(tools);
        // The spawn list and the item list keep their placeholder rows.
        if (list == "ListBox1") {
            // The file can be written after the window is shown, because the list is read when the
            // button is clicked.
            writeCreature("a", creatureFile("a"));
            findControl<QPushButton>(tools, "Button29")->click();
        } else if (list == "item_ListBoxAdds") {
            WorkDir::write("itemlist.csv", "1,Espada,0,0,0,0,0,0,0,EF_A,5\r\n");
            WorkDir::write("ItemEffect.h", "#define EF_A 1\r\n");
            findControl<QPushButton>(tools, "item_LoaderItemList")->click();
            findControl<QPushButton>(tools, "item_IO_ButtonOk")->click();
            // The list of effects is filled by opening an item, so the item is opened first. The
            // effect list itself still has no selected row.
            doubleClickRow(findControl<QListWidget>(tools, "item_ListBox"), 0);
            QVERIFY(openItem(tools));
        }
        auto* box = tools.findChild<QListWidget*>(list);
        QWidget* page = box;
        // indexOf gives -1 for anything that is not itself a page, so the loop climbs from the
        // list to the page that holds it. Every list named in the data sits inside such a page,
        // which is what ends the loop.
        while (findControl<QTabWidget>(tools, "PageControl1")->indexOf(page) < 0)
            page = page->parentWidget();
        findControl<QTabWidget>(tools, "PageControl1")->setCurrentWidget(page);
        const auto what = [&] {
            if (list == "ListBox1")
                return findControl<QLineEdit>(tools, "EditMobName")->text();
            if (list == "item_ListBoxAdds")
                return findControl<QLabel>(tools, "item_Label77")->text();
            // Messages are joined, so a row acted on twice would give a longer text than the
            // expected one.
            return recorder->messages.join('|');
        };
        const QString before = what();

        // Three steps, checked one after the other: a double click with no row selected does
        // nothing, a single click selects row 0 without opening it, and the same double click then
        // acts on that row.
        doubleClickBelowTheRows(box);
        QCOMPARE(what(), before);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(0)).center());
        QCOMPARE(what(), before);
        doubleClickBelowTheRows(box);
        QCOMPARE(what(), shown);
        QVERIFY(recorder->errors.isEmpty());
    }

    // The real boxes: the title as caption, one OK button, and the text as
    // it is, markup included.
    void messageBoxesShowPlainText_data()
    {
        QTest::addColumn<bool>("error");
        QTest::newRow("message") << false;
        QTest::newRow("error") << true;
    }
    void messageBoxesShowPlainText()
    {
        QFETCH(bool, error);
        const QString text = "'<b>7</b>' is not a valid integer value";
        // Without a sink the real message boxes appear. The previous sink is kept so that it can
        // be put back.
        ulv::MessageSink* sink = ulv::setMessageSink(nullptr);
        QString shownText, caption;
        // The starting value differs from the expected one, so the test fails if no box was ever
        // seen.
        Qt::TextFormat format = Qt::AutoText;
        qsizetype buttons = 0;
        QTimer closer;
        // The box blocks the call that shows it, so it has to be read and closed from a timer
        // running in the box's own event loop. Until the box is up there is no active modal widget
        // and the timer simply tries again.
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                closer.stop();
                // The values are copied out because the box may be gone once the call returns.
                shownText = box->text();
                format = box->textFormat();
                caption = box->windowTitle();
                buttons = box->buttons().size();
                box->accept();
            }
        });
        closer.start(10);
        error ? ulv::showError(text) : ulv::showMessage(text);
        // The sink goes back before the comparisons, since a failing QCOMPARE leaves the function
        // at once and later tests would then open real boxes.
        ulv::setMessageSink(sink);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shownText, text);
        QCOMPARE(caption, QStringLiteral("Tools-Ulv"));
        QCOMPARE(buttons, qsizetype(1));
    }

    // Closing with work not written asks first; dropping it writes nothing.
    void closingWritesNothing()
    {
        writeCreature("troll", creatureFile("troll"));
        auto tools = openEditor();
        findControl<QPushButton>(*tools, "Button29")->click();
        doubleClickRow(findControl<QListWidget>(*tools, "ListBox1"), 0);
        findControl<QLineEdit>(*tools, "EditMobRace")->setText("42");
        findControl<QPushButton>(*tools, "Invent_1")->click();
        findControl<QLineEdit>(*tools, "itemid")->setText("7");
        // This saves the slot into the creature in memory, not to its file, which is what makes
        // the window ask on closing.
        findControl<QPushButton>(*tools, "Save")->click();
        // The snapshot is taken after the edits, so the comparison covers just what closing does.
        const auto before = snapshot();

        // The answer has to be in place before close(), which asks during the call.
        recorder->saveAnswers = {ulv::SaveAnswer::discard};
        QVERIFY(tools->close());
        QCOMPARE(recorder->saveQuestions, QStringList({"As alterações de troll não foram salvas."}));
        // The window is destroyed before the second snapshot, so a file written on destruction
        // would be noticed too.
        tools.reset();
        QCOMPARE(snapshot(), before);
        QVERIFY(recorder->messages.isEmpty());
    }

    void skillListPageShowsItsControls()
    {
        ulv::MainWindow tools;
        // The table mixes buttons, labels and an edit. They share a "text" property, so one loop
        // can check them all through QObject.
        const struct {
            const char* name;
            const char* text;
        } controls[] = {
            {"Button14", "Loader"}, {"Label89", "0"}, {"Button16", "Salvar"}, {"Button17", "Confirmar"},
            {"Button19", "Limpar"}, {"RadioButton1", "6.xx"}, {"RadioButton2", "7.xx"}, {"RadioButton3", "7.??"},
            {"RadioButton4", ".Csv"}, {"RadioButton5", ".Bin"}, {"RadioButton6", ".XmL"}, {"Button7", "Ok"},
            {"Edit6", "./itemlist"}, {"Label84", "Dir"},
        };
        for (const auto& c : controls) {
            QObject* control = findControl<QWidget>(tools, "SkillListPage")->findChild<QObject*>(c.name);
            QVERIFY2(control, c.name);
            QCOMPARE(control->property("text").toString(), QString::fromUtf8(c.text));
        }
        QCOMPARE(findControl<QGroupBox>(tools, "GroupBox25")->title(), QStringLiteral("Lista das skills"));
        QCOMPARE(findControl<QGroupBox>(tools, "GroupBox28")->title(), QStringLiteral("Skill"));
        QCOMPARE(findControl<QGroupBox>(tools, "SkillList_Conf_IOBox")->title(), QStringLiteral("IO-Mode"));
        // The window is never shown in this test, so isVisible would be false for every control;
        // isHidden tells which ones were hidden themselves.
        QVERIFY(findControl<QGroupBox>(tools, "SkillList_Conf_IOBox")->isHidden());
        QVERIFY(findControl<QLineEdit>(tools, "Edit6")->isHidden());
        QCOMPARE(findControl<QListWidget>(tools, "ListBox4")->count(), 1);
        QCOMPARE(findControl<QListWidget>(tools, "ListBox4")->item(0)->text(), QStringLiteral("1760 - alma_do_unicormio"));
    }
};

// This makes a main function that creates the application and runs the tests. The moc file is
// included after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
