// Work the user did and has not written: the question before it is dropped
// (leaving a creature, Load, another folder, closing) and each answer, the
// marks of changed creatures, "Salvar todos" with typed edits, the signs of
// a save in the status bar, the question before a spawn save drops entries
// and the one before a creature goes for good where no trash can take it.

#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "creatures/Creatures.h"
#include "items/Items.h"
#include "spawns/Spawns.h"

#include "ChooserRecorder.h"
#include "EditorWindow.h"
#include "SpawnListText.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

// Entry 0 starts with MaxNumMob 10. The cases lean on that value: typing 20 is a change, and
// typing 20 and then 10 again is none. A new start value here has to be followed there.
const std::string kSpawnList = spawnEntry(0, {{"MinuteGenerate", 5}, {"MaxNumMob", 10}, {"StartX", 2100}, {"StartY", 2100}});
// Two entries and two items, for the cases that open one after the other.
const std::string kTwoSpawns =
    kSpawnList + spawnEntry(1, {{"MinuteGenerate", 5}, {"MaxNumMob", 11}, {"StartX", 2200}, {"StartY", 2200}});
// The sixth column is the one the cases read as item_gold: 1500 for Espada, 250 for Escudo. 999
// occurs in neither line, so finding ",999," in a saved list proves that the typed value was
// written. The first line is the same one that writeFolder puts in the folder, and its EF_B needs
// the define in ItemEffect.h.
const char* const kTwoItems = "7,Espada,1609.2,10.1.2.0.0,3,1500,6,0,4,EF_B,2\r\n"
                              "3,Escudo,.5,.4,9,250,0,12,12\r\n"; // type 9: beyond the type box

QPushButton* button(const MainWindow& tools, const char* name)
{
    return findControl<QPushButton>(tools, name);
}

// setText replaces the whole text in one step. In Qt it emits textChanged but not textEdited, so
// it reaches code that listens to the first signal or compares the field's text, and not code that
// waits for real key strokes.
void type(const MainWindow& tools, const char* edit, const QString& text)
{
    findControl<QLineEdit>(tools, edit)->setText(text);
}

QListWidget* list(const MainWindow& tools, const char* name)
{
    return findControl<QListWidget>(tools, name);
}

// The compare is on the full text and the first match wins. Cases look rows up by name because
// adding a creature can move the others, so a row number kept from before "Novo" may point at
// another creature.
int rowOf(const MainWindow& tools, const char* listName, const QString& text)
{
    QListWidget* rows = list(tools, listName);
    for (int row = 0; row < rows->count(); ++row)
        if (rows->item(row)->text() == text)
            return row;
    qFatal("no row %s", qPrintable(text));
    // Not reached, as qFatal ends the program. It is here so that the function has a return value
    // on each path.
    return -1;
}

void openCreatureNamed(const MainWindow& tools, const QString& name)
{
    doubleClickRow(list(tools, "ListBox1"), rowOf(tools, "ListBox1", name));
}

// The name in Mob is a fixed-size char field that may be full to its end with no terminator, so
// strnlen bounds the read by the field's size. With no creature open the result is an empty
// string, which equals none of the names the cases compare it with.
QString openName(const MainWindow& tools)
{
    const Mob* open = openCreature(tools);
    return open ? QString::fromLatin1(open->name, static_cast<int>(::strnlen(open->name, sizeof open->name)))
                : QString();
}

// "Novo" twice, with a name.
void newCreature(const MainWindow& tools, const QString& name)
{
    // The name goes in between the two clicks, and the second one makes the creature. The "Novo"
    // case runs this whole sequence with unsaved work and expects one question from the two clicks
    // together, after "Cancelar" too.
    button(tools, "NewMob")->click();
    type(tools, "NameOnUseMob", name);
    button(tools, "NewMob")->click();
}

// The item slot Invent_1 of the open creature set to `item` through the dialog.
void editFirstSlot(const MainWindow& tools, const QString& item)
{
    // The dialog's "Save" puts the item into the creature in memory, not in its file. The creature
    // then counts as changed, yet opening another one afterwards asks nothing: the "a recent
    // folder" case edits Kobold this way, moves on to Ladrao_Vermelho, and still expects a single
    // question at the end.
    button(tools, "Invent_1")->click();
    type(tools, "itemid", item);
    button(tools, "Save")->click();
}

// Loads the two spawn entries and opens the first.
void openFirstOfTwoSpawns(MainWindow& tools)
{
    // Replaces the one-entry file that init wrote, so the write has to come before the load
    // button. When this returns, entry 0 is open with nothing typed, and row 1 is there to leave
    // for.
    WorkDir::write("NPCGener.txt", kTwoSpawns);
    showPage(tools, "SpawnPage");
    button(tools, "LoaderSpawn")->click();
    doubleClickRow(list(tools, "ListBoxSpawn"), 0);
}

// Loads the two items and opens the first.
void openFirstOfTwoItems(MainWindow& tools)
{
    // Loading the item list takes two clicks: the first button brings up the input/output box and
    // its Ok does the load. As with the spawns, the file is replaced before the load, and the
    // first item is left open and untouched.
    WorkDir::write("itemlist.csv", kTwoItems);
    showPage(tools, "ItemPage");
    button(tools, "item_LoaderItemList")->click();
    button(tools, "item_IO_ButtonOk")->click();
    doubleClickRow(list(tools, "item_ListBox"), 0);
}

// Selects `row` and presses Enter on the list.
void enterOnRow(const MainWindow& tools, const char* listName, int row)
{
    // setCurrentRow moves the selection before the key is pressed, while the page still has the
    // old entry open. After "Cancelar" the page therefore has to bring the row back, which
    // spawnTyped and itemTyped check through currentRow() == 0.
    QListWidget* rows = list(tools, listName);
    rows->setCurrentRow(row);
    QTest::keyClick(rows, Qt::Key_Return);
}

// Reads the file again, so it tells what was written and not what the window holds in memory.
int goldOnDisk(const char* creature)
{
    return mobFromImage(readCreature(creature)).gold;
}

// rfind with position 0 can match at the start of the name alone, so this is a prefix test. The
// bracket matters: the loaded "itemlist.csv" itself does not count, just a file whose name goes on
// with "[" after it. The search covers the current folder.
bool savedItemList()
{
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().rfind("itemlist.csv[", 0) == 0)
            return true;
    return false;
}

// Gives the button's text for the failure messages. Cancel leaves the switch by its break and
// takes the last return, so the function has a value on each path.
QString answerName(SaveAnswer answer)
{
    switch (answer) {
    case SaveAnswer::save:
        return QStringLiteral("Salvar");
    case SaveAnswer::discard:
        return QStringLiteral("Descartar");
    case SaveAnswer::cancel:
        break;
    }
    return QStringLiteral("Cancelar");
}

} // namespace

// Qt Test calls init before and cleanup after each test slot. The slots that walk a table call the
// two themselves for each round as well, so that a round starts from new files, a new window and
// an empty recorder, and a failure in one row is not the trace of the row before.
class UnsavedWorkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    // Takes the place of the message boxes. A case queues its answers in it before the action and
    // then reads which questions, messages and errors came. The queue for
    // Salvar/Descartar/Cancelar (saveAnswers) is separate from the one for yes/no questions
    // (answers).
    std::unique_ptr<MessageRecorder> recorder;
    // Replaced by each init, so a reference to the window must not outlive a round. This is why
    // the table's functions are handed the window as an argument, and why those that capture
    // `this` read `tools` when they are called.
    std::unique_ptr<MainWindow> tools;
    // The work folder as an absolute path without symbolic links. Opening another server folder
    // changes the current folder, and from then on a relative "npc/Kobold" would be looked up
    // under "outro". Resolving the links also lets it be compared with fs::current_path().
    fs::path workFolder;

    // The folders every case starts from: Kobold and Ladrao_Vermelho (all
    // zero), one spawn entry, one item and its effect, and another server
    // folder beside them.
    void writeFolder()
    {
        // Creatures filled with zero have gold 0, so a typed 290205 differs from the start value,
        // and one added in memory gives exactly 1.
        writeCreature("Kobold", creatureFile("Kobold", Fill{0}));
        writeCreature("Ladrao_Vermelho", creatureFile("Ladrao_Vermelho", Fill{0}));
        WorkDir::write("NPCGener.txt", kSpawnList);
        WorkDir::write("itemlist.csv", "7,Espada,1609.2,10.1.2.0.0,3,1500,6,0,4,EF_B,2\r\n");
        WorkDir::write("ItemEffect.h", "#define EF_B 2\r\n");
        WorkDir::write("outro/npc/Orc", creatureFile("Orc", Fill{0}));
    }

private slots:
    // Qt Test runs this once, ahead of the first init, so the settings are switched before a
    // window is opened.
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        // The order matters: the folder comes first because writeFolder uses relative names, the
        // recorder comes before the window so that what is said during start-up is caught, and the
        // window is opened last, on a folder that is already filled.
        dir = std::make_unique<WorkDir>();
        workFolder = fs::canonical(dir->path());
        recorder = std::make_unique<MessageRecorder>();
        writeFolder();
        tools = openEditor("CreaturePage");
    }
    void cleanup()
    {
        // Undone in reverse: the window goes while the recorder and the folder it works in still
        // exist. Clearing the settings keeps what one round stored from reaching the next. A
        // failed check returns from the test slot at once, but Qt Test still calls this
        // afterwards.
        tools.reset();
        recorder.reset();
        editorSettings().clear();
        dir.reset();
    }

    // Each way of dropping work, with each answer, and with nothing unsaved.
    // Salvar writes and goes on, Descartar goes on without writing, Cancelar
    // stays with the work kept; with nothing unsaved nothing is asked.
    void eachWayOfDroppingWorkAsksFirst()
    {
        // One row of the table. The loop runs it once for each answer and once more without
        // `change`, so `act` has to work both with and without unsaved work.
        struct Case {
            const char* what;
            // Must raise no question of its own, since the recorder's list is compared as a whole
            // after `act`.
            std::function<void(MainWindow&)> load;   // what is loaded before, nothing changed
            std::function<void(MainWindow&)> change; // the unsaved work
            // The exact text. It depends on the kind of work: edits typed in the fields name the
            // open record ("As alterações de Spawn 0..."), while changes already taken into memory
            // name the creature or the list ("A lista de spawns tem...").
            QString question;
            std::function<void(MainWindow&)> act;
            std::function<bool(MainWindow&)> acted;  // whether the action went on
            // Has to be false after "Descartar" and "Cancelar" as well as true after "Salvar". In
            // the rows that go from one spawn or item to another, "Salvar" does no more than
            // confirm the entry, so those rows check the record in memory instead of a file.
            std::function<bool()> written;       // whether the work is in its file
            std::function<bool(MainWindow&)> kept;   // after Cancelar: the work is still there
        };
        // Button29 is the creature page's Load. Opening Kobold after it fills the fields, which
        // typeGold then changes.
        const auto loadAndOpenKobold = [](MainWindow& w) {
            button(w, "Button29")->click();
            openCreatureNamed(w, "Kobold");
        };
        const auto typeGold = [](MainWindow& w) { type(w, "EditMobGold", "290205"); };
        const auto goldTyped = [](MainWindow& w) {
            return openName(w) == "Kobold" && findControl<QLineEdit>(w, "EditMobGold")->text() == "290205";
        };
        // Uses the absolute path because some rows end with "outro" as the current folder, where
        // there is no npc/Kobold to read.
        const auto goldWritten = [this] { return mobFromImage(WorkDir::read(workFolder / "npc/Kobold")).gold == 290205; };
        const QString kobold = QStringLiteral("As alterações de Kobold não foram salvas.");
        const auto inOther = [this] { return fs::current_path() == workFolder / "outro"; };

        const QString spawn0 = QStringLiteral("As alterações de Spawn 0 não foram salvas.");
        // Changes a number and a name, so that a "Cancelar" that kept one field and lost the other
        // would be noticed.
        const auto typeSpawn = [](MainWindow& w) {
            type(w, "EditMaxNumMob", "20");
            type(w, "EditFollower", "Kobold");
        };
        // Staying means three things at once: the open record is still entry 0, both fields still
        // hold the typed text, and the list's selected row agrees with the open record. A page
        // that refused to leave but let the selection move to row 1 would fail here.
        const auto spawnTyped = [](MainWindow& w) {
            return openSpawn(w) == w.spawns().find(0) && findControl<QLineEdit>(w, "EditMaxNumMob")->text() == "20" &&
                   findControl<QLineEdit>(w, "EditFollower")->text() == "Kobold" &&
                   list(w, "ListBoxSpawn")->currentRow() == 0;
        };
        const auto secondSpawnOpen = [](MainWindow& w) {
            return openSpawn(w) == w.spawns().find(1) && findControl<QLineEdit>(w, "EditMaxNumMob")->text() == "11" &&
                   list(w, "ListBoxSpawn")->currentRow() == 1;
        };
        // Reads the record and not the fields, so it turns true just when the typed values were
        // taken over by the confirm. Follower is a fixed-size char field, hence the strnlen before
        // it is made into a string.
        const auto spawnConfirmed = [this] {
            const Spawn* first = tools->spawns().find(0);
            return first && first->MaxNumMob == 20 && std::string(first->Follower, ::strnlen(first->Follower, sizeof first->Follower)) == "Kobold";
        };
        // The entries start with MaxNumMob 10 and 11, so "MaxNumMob:\t20" can come from nothing
        // but the typed edit. The parameter `list` hides the helper function of that name inside
        // this lambda.
        const auto spawnWrittenIn = [](const fs::path& list) {
            const std::string text = WorkDir::read(list);
            return text.find("MaxNumMob:\t20") != std::string::npos && text.find("Kobold") != std::string::npos;
        };
        const auto spawnWritten = [spawnWrittenIn] { return spawnWrittenIn("NPCGener.txt"); };
        // For the row that opens another folder: by the time it is checked, the relative name
        // would mean the file in "outro", while the edit belongs in the folder that was left.
        const auto spawnWrittenThere = [this, spawnWrittenIn] { return spawnWrittenIn(workFolder / "NPCGener.txt"); };

        const QString espada = QStringLiteral("As alterações de Espada não foram salvas.");
        const auto typeItemGold = [](MainWindow& w) { type(w, "item_gold", "999"); };
        // find takes the position in the list, not the number in the first column: Espada's line
        // starts with 7, and it is find(0) and row 0.
        const auto itemTyped = [](MainWindow& w) {
            return openItem(w) == w.items().find(0) && findControl<QLineEdit>(w, "item_gold")->text() == "999" &&
                   list(w, "item_ListBox")->currentRow() == 0;
        };
        const auto secondItemOpen = [](MainWindow& w) {
            return openItem(w) == w.items().find(1) && findControl<QLineEdit>(w, "item_gold")->text() == "250" &&
                   list(w, "item_ListBox")->currentRow() == 1;
        };
        const auto itemConfirmed = [this] { return tools->items().find(0) && tools->items().find(0)->gold == 999; };
        // The commas around 999 make it a whole column, so 1999 or 9990 would not pass. The first
        // saved list found decides, which is enough because each round starts in a new folder with
        // none in it.
        const auto itemWritten = [] {
            for (const auto& entry : fs::directory_iterator("."))
                if (entry.path().filename().string().rfind("itemlist.csv[", 0) == 0)
                    return WorkDir::read(entry.path()).find(",999,") != std::string::npos;
            return false;
        };
        const Case cases[] = {
            {"opening another creature", loadAndOpenKobold, typeGold, kobold,
             [](MainWindow& w) { openCreatureNamed(w, "Ladrao_Vermelho"); },
             [](MainWindow& w) { return openName(w) == "Ladrao_Vermelho"; }, goldWritten, goldTyped},
            {"a search that opens another", loadAndOpenKobold, typeGold, kobold,
             [](MainWindow& w) {
                 // The search opens the creature it finds, so it is a way of leaving Kobold just
                 // as a double click is, and it has to ask the same question.
                 type(w, "SearchMob", "Ladrao_Vermelho");
                 button(w, "Button1")->click();
             },
             [](MainWindow& w) { return openName(w) == "Ladrao_Vermelho"; }, goldWritten, goldTyped},
            {"Novo", loadAndOpenKobold, typeGold, kobold, [](MainWindow& w) { newCreature(w, "Goblin"); },
             [](MainWindow& w) { return openName(w) == "Goblin"; }, goldWritten, goldTyped},
            {"creature Load, typed edits", loadAndOpenKobold, typeGold, kobold,
             [](MainWindow& w) { button(w, "Button29")->click(); },
             [](MainWindow& w) { return !openCreature(w); }, goldWritten, goldTyped},
            {"creature Load, a creature made by Novo", loadAndOpenKobold,
             [](MainWindow& w) { newCreature(w, "Goblin"); }, "Goblin tem alterações não salvas.",
             [](MainWindow& w) { button(w, "Button29")->click(); },
             [](MainWindow& w) { return !openCreature(w); }, [] { return fs::exists("npc/Goblin"); },
             [](MainWindow& w) { return w.creatures().find("Goblin") != nullptr; }},
            {"spawn Load after Confirmar",
             [](MainWindow& w) {
                 button(w, "LoaderSpawn")->click();
                 doubleClickRow(list(w, "ListBoxSpawn"), 0);
             },
             [](MainWindow& w) {
                 // Confirm takes the 40 into the list in memory and leaves no typed edit behind.
                 // The question on Load is then about the list and no longer about Spawn 0, and
                 // "Salvar" has to write the file.
                 type(w, "EditMaxNumMob", "40");
                 button(w, "Confirm")->click();
             },
             "A lista de spawns tem alterações não salvas.", [](MainWindow& w) { button(w, "LoaderSpawn")->click(); },
             [](MainWindow& w) { return !openSpawn(w); },
             [] { return WorkDir::read("NPCGener.txt").find("MaxNumMob:\t40") != std::string::npos; },
             [](MainWindow& w) { return openSpawn(w) && openSpawn(w)->MaxNumMob == 40; }},
            {"item list Ok after a position",
             [](MainWindow& w) {
                 button(w, "item_LoaderItemList")->click();
                 button(w, "item_IO_ButtonOk")->click();
                 doubleClickRow(list(w, "item_ListBox"), 0);
             },
             [](MainWindow& w) { button(w, "item_pos_BitBtn03")->click(); },
             "A lista de itens tem alterações não salvas.",
             [](MainWindow& w) {
                 button(w, "item_LoaderItemList")->click();
                 button(w, "item_IO_ButtonOk")->click();
             },
             [](MainWindow& w) { return !openItem(w); }, savedItemList,
             [](MainWindow& w) { return openItem(w) != nullptr; }},
            {"Abrir pasta…",
             [loadAndOpenKobold](MainWindow& w) {
                 loadAndOpenKobold(w);
                 button(w, "LoaderSpawn")->click();
                 doubleClickRow(list(w, "ListBoxSpawn"), 0);
             },
             [typeGold](MainWindow& w) {
                 // Two kinds of work at once: gold typed for Kobold and a spawn entry confirmed in
                 // memory. One question has to name both, and the check for a single question
                 // would fail if the pages asked one after the other.
                 typeGold(w);
                 type(w, "EditMaxNumMob", "40");
                 button(w, "Confirm")->click();
             },
             "Kobold e a lista de spawns têm alterações não salvas.",
             [](MainWindow& w) {
                 // Answers the folder chooser while this lambda runs, so it has to be alive during
                 // trigger(). "outro" is relative to the folder that is still open at that moment.
                 ChooserRecorder choosers;
                 choosers.onServerFolder = [](const QString&) { return QStringLiteral("outro"); };
                 findControl<QAction>(w, "OpenFolder")->trigger();
             },
             [inOther](MainWindow&) { return inOther(); }, goldWritten, goldTyped},
            {"a recent folder",
             [this, loadAndOpenKobold](MainWindow& w) {
                 addRecentFolder(QString::fromStdString((workFolder / "outro").string()));
                 loadAndOpenKobold(w);
             },
             [](MainWindow& w) {
                 // Leaves three changed creatures: Kobold with item 7, Ladrao_Vermelho with item 8
                 // and the new Goblin. Here the question gives their number and no longer a name.
                 editFirstSlot(w, "7");
                 openCreatureNamed(w, "Ladrao_Vermelho");
                 editFirstSlot(w, "8");
                 newCreature(w, "Goblin");
             },
             "3 criaturas têm alterações não salvas.",
             [](MainWindow& w) {
                 auto* menu = findControl<QMenu>(w, "PopupMenu1");
                 // The menu is never really shown, so its signal is emitted by hand. Whatever the
                 // window does when the menu opens, such as bringing the recent folders up to
                 // date, is then done before RecentFolder1 is looked up.
                 emit menu->aboutToShow();
                 findControl<QAction>(w, "RecentFolder1")->trigger();
             },
             [inOther](MainWindow&) { return inOther(); },
             [this] {
                 // Checks two of the three creatures, one new and one changed, under the absolute
                 // path, since the window has moved to "outro" by then.
                 return fs::exists(workFolder / "npc/Goblin") &&
                        mobFromImage(WorkDir::read(workFolder / "npc/Kobold")).inventory[0].item == 7;
             },
             [](MainWindow& w) { return w.creatures().find("Goblin") && w.creatures().find("Kobold")->inventory[0].item == 7; }},
            {"closing the window", loadAndOpenKobold, typeGold, kobold, [](MainWindow& w) { w.close(); },
             [](MainWindow& w) { return !w.isVisible(); }, goldWritten, goldTyped},

            // Typed and not confirmed on the spawn page: leaving the entry
            // confirms it on Salvar; leaving the list writes it too.
            {"another spawn entry", openFirstOfTwoSpawns, typeSpawn, spawn0,
             [](MainWindow& w) { doubleClickRow(list(w, "ListBoxSpawn"), 1); }, secondSpawnOpen, spawnConfirmed,
             spawnTyped},
            {"Enter on another spawn entry", openFirstOfTwoSpawns, typeSpawn, spawn0,
             [](MainWindow& w) { enterOnRow(w, "ListBoxSpawn", 1); }, secondSpawnOpen, spawnConfirmed, spawnTyped},
            {"spawn Novo", openFirstOfTwoSpawns, typeSpawn, spawn0, [](MainWindow& w) { button(w, "NewSpawn")->click(); },
             [](MainWindow& w) { return openSpawn(w) && openSpawn(w) != w.spawns().find(0); }, spawnConfirmed,
             spawnTyped},
            {"spawn Load, typed edits", openFirstOfTwoSpawns, typeSpawn, spawn0,
             [](MainWindow& w) { button(w, "LoaderSpawn")->click(); }, [](MainWindow& w) { return !openSpawn(w); },
             spawnWritten, spawnTyped},
            {"Abrir pasta…, typed spawn edits", openFirstOfTwoSpawns, typeSpawn, spawn0,
             [](MainWindow& w) {
                 ChooserRecorder choosers;
                 choosers.onServerFolder = [](const QString&) { return QStringLiteral("outro"); };
                 findControl<QAction>(w, "OpenFolder")->trigger();
             },
             [inOther](MainWindow&) { return inOther(); }, spawnWrittenThere, spawnTyped},
            {"closing the window, typed spawn edits", openFirstOfTwoSpawns, typeSpawn, spawn0,
             [](MainWindow& w) { w.close(); }, [](MainWindow& w) { return !w.isVisible(); }, spawnWritten, spawnTyped},

            // The same on the item page, where "Ok" in the input/output box is its Load.
            {"another item", openFirstOfTwoItems, typeItemGold, espada,
             [](MainWindow& w) { doubleClickRow(list(w, "item_ListBox"), 1); }, secondItemOpen, itemConfirmed,
             itemTyped},
            {"Enter on another item", openFirstOfTwoItems, typeItemGold, espada,
             [](MainWindow& w) { enterOnRow(w, "item_ListBox", 1); }, secondItemOpen, itemConfirmed, itemTyped},
            {"item list Ok, typed edits", openFirstOfTwoItems, typeItemGold, espada,
             [](MainWindow& w) {
                 // The same two clicks as the first load. The question is expected once for the
                 // pair, and after "Cancelar" the item has to be open still with 999 in its field.
                 button(w, "item_LoaderItemList")->click();
                 button(w, "item_IO_ButtonOk")->click();
             },
             [](MainWindow& w) { return !openItem(w); }, itemWritten, itemTyped},
            {"closing the window, typed item edits", openFirstOfTwoItems, typeItemGold, espada,
             [](MainWindow& w) { w.close(); }, [](MainWindow& w) { return !w.isVisible(); }, itemWritten, itemTyped},
        };

        for (const Case& c : cases) {
            for (const auto answer : {SaveAnswer::save, SaveAnswer::discard, SaveAnswer::cancel}) {
                // The whole table runs inside one test slot, so a failure could not be told apart
                // without the row and the answer in its text, as in "spawn Novo / Cancelar".
                const QByteArray context = QByteArray(c.what) + " / " + answerName(answer).toUtf8();
                // Starts the round anew. This also drops the window that Qt Test's own init
                // opened, or the one the previous round left behind, perhaps closed or in another
                // folder.
                cleanup();
                init();
                c.load(*tools);
                c.change(*tools);
                // Queued after load and change, and just one answer: these two steps are meant to
                // ask nothing, and the action is meant to ask once.
                recorder->saveAnswers = {answer};
                c.act(*tools);
                // Comparing the whole list checks three things together: that a question came,
                // that it had the right text, and that no second one followed, for instance first
                // about the typed edits and then about the same creature as changed.
                QVERIFY2(recorder->saveQuestions == QStringList({c.question}),
                         context + ": " + recorder->saveQuestions.join(" | ").toUtf8());
                // Checks both directions: the action must have gone on after "Salvar" and
                // "Descartar", and must not have after "Cancelar".
                QVERIFY2(c.acted(*tools) == (answer != SaveAnswer::cancel), context);
                QVERIFY2(c.written() == (answer == SaveAnswer::save), context);
                if (answer == SaveAnswer::cancel)
                    QVERIFY2(c.kept(*tools), context);
                // Looks at errors and not at messages, because a spawn save that goes well also
                // speaks, with "Saved 5 spawns.!" or the like. In the round with nothing unsaved
                // below nothing is written, so there the messages have to be empty too.
                QVERIFY2(recorder->errors.isEmpty(), context + ": " + recorder->errors.join(" | ").toUtf8());
            }
            // The same row without its change. A question here would mean that loading or opening
            // alone is taken for work.
            const QByteArray context = QByteArray(c.what) + " / nothing unsaved";
            cleanup();
            init();
            c.load(*tools);
            c.act(*tools);
            QVERIFY2(recorder->saveQuestions.isEmpty(), context + ": " + recorder->saveQuestions.join(" | ").toUtf8());
            QVERIFY2(c.acted(*tools), context);
            QVERIFY2(recorder->messages.isEmpty(), context + ": " + recorder->messages.join(" | ").toUtf8());
        }
    }

    // "Salvar" to the question runs "Confirmar" with its checks: when they
    // refuse what is typed, the page stays on the entry with it, and nothing
    // is written.
    void salvarThatCannotConfirmStays()
    {
        // Each row types one value that the confirm refuses and then tries to leave, for another
        // entry or by closing. `said` is the single text the user gets to see for it.
        struct Case {
            const char* what;
            std::function<void(MainWindow&)> open;
            const char* edit;
            QString typed;
            std::function<void(MainWindow&)> leave;
            QString said; // the error or message
            std::function<bool(MainWindow&)> stayed;
        };
        // It is enough to know which record is open: had the refusal been passed over, entry 1
        // would be open by now. The rows that close the window also ask whether it is still
        // visible.
        const auto spawnStayed = [](MainWindow& w) { return openSpawn(w) == w.spawns().find(0); };
        const auto itemStayed = [](MainWindow& w) { return openItem(w) == w.items().find(0); };
        const Case cases[] = {
            {"spawn, no number, another entry", openFirstOfTwoSpawns, "EditMaxNumMob", "abc",
             [](MainWindow& w) { doubleClickRow(list(w, "ListBoxSpawn"), 1); }, "'abc' is not a valid integer value",
             spawnStayed},
            {"spawn, no number, closing", openFirstOfTwoSpawns, "EditMaxNumMob", "abc", [](MainWindow& w) { w.close(); },
             "'abc' is not a valid integer value", [](MainWindow& w) { return w.isVisible() && openSpawn(w); }},
            {"item, no number, another item", openFirstOfTwoItems, "item_gold", "abc",
             [](MainWindow& w) { doubleClickRow(list(w, "item_ListBox"), 1); }, "'abc' is not a valid integer value",
             itemStayed},
            {"item, a name that splits columns, another item", openFirstOfTwoItems, "item_name", "a b",
             [](MainWindow& w) { doubleClickRow(list(w, "item_ListBox"), 1); }, "Nome de item inválido: a b.",
             itemStayed},
            {"item, a name that splits columns, closing", openFirstOfTwoItems, "item_name", "a,b",
             [](MainWindow& w) { w.close(); }, "Nome de item inválido: a,b.",
             [](MainWindow& w) { return w.isVisible() && openItem(w); }},
        };
        for (const Case& c : cases) {
            cleanup();
            init();
            c.open(*tools);
            // Read after `open`, which may have replaced the file with the two-entry one. Read any
            // earlier, it would differ from the file at the end though nothing had been saved.
            const std::string spawnsBefore = WorkDir::read("NPCGener.txt");
            type(*tools, c.edit, c.typed);
            recorder->saveAnswers = {SaveAnswer::save};
            c.leave(*tools);
            QVERIFY2(recorder->saveQuestions.size() == 1, c.what);
            // The refusal may come as an error or as a message, so the two lists are joined.
            // Exactly one text may be in them; a refusal followed by a report of success would
            // fail.
            QVERIFY2((recorder->errors + recorder->messages) == QStringList({c.said}),
                     QByteArray(c.what) + ": " + (recorder->errors + recorder->messages).join(" | ").toUtf8());
            QVERIFY2(c.stayed(*tools), c.what);
            // The refused text has to stay in its field as typed, "abc" for example, so that the
            // user can correct it instead of starting again.
            QVERIFY2(findControl<QLineEdit>(*tools, c.edit)->text() == c.typed, c.what);
            // Both files are checked in each row: the spawn list has to be the same byte for byte,
            // and no saved item list may have appeared.
            QVERIFY2(WorkDir::read("NPCGener.txt") == spawnsBefore && !savedItemList(), c.what);
        }
    }

    // What the page puts in its fields itself is no typed work: what
    // "Limpar" leaves, a value typed back to what it was, a type box that
    // keeps its entry for a type beyond it. Nothing is asked then.
    void whatThePageShowsItselfIsNotTyped()
    {
        // `change` does something that alters the fields or reads them anew without leaving user
        // work in them, and `left` proves that the page then moved on. The silence alone would not
        // show that.
        const struct {
            const char* what;
            std::function<void(MainWindow&)> open;
            std::function<void(MainWindow&)> change;
            std::function<void(MainWindow&)> leave;
            std::function<bool(MainWindow&)> left;
        } cases[] = {
            {"spawn Limpar", openFirstOfTwoSpawns, [](MainWindow& w) { button(w, "ClearSpawn")->click(); },
             [](MainWindow& w) { doubleClickRow(list(w, "ListBoxSpawn"), 1); },
             [](MainWindow& w) { return openSpawn(w) == w.spawns().find(1); }},
            {"spawn value typed back", openFirstOfTwoSpawns,
             [](MainWindow& w) {
                 // 20 differs from the 10 in the entry, and the second call restores it. A page
                 // that just noted that a field had been touched would ask here; one that compares
                 // the text with what it showed does not.
                 type(w, "EditMaxNumMob", "20");
                 type(w, "EditMaxNumMob", "10");
             },
             [](MainWindow& w) { button(w, "LoaderSpawn")->click(); }, [](MainWindow& w) { return !openSpawn(w); }},
            {"item Limpar", openFirstOfTwoItems, [](MainWindow& w) { button(w, "item_ClearItem")->click(); },
             [](MainWindow& w) { doubleClickRow(list(w, "item_ListBox"), 1); },
             [](MainWindow& w) { return openItem(w) == w.items().find(1); }},
            {"item of type 9", openFirstOfTwoItems, [](MainWindow& w) { doubleClickRow(list(w, "item_ListBox"), 1); },
             [](MainWindow& w) { doubleClickRow(list(w, "item_ListBox"), 0); },
             [](MainWindow& w) { return openItem(w) == w.items().find(0); }},
        };
        // No answer is queued in these rounds, as none should be needed.
        for (const auto& c : cases) {
            cleanup();
            init();
            c.open(*tools);
            c.change(*tools);
            c.leave(*tools);
            QVERIFY2(recorder->saveQuestions.isEmpty(), QByteArray(c.what) + ": " + recorder->saveQuestions.join(" | ").toUtf8());
            QVERIFY2(c.left(*tools), c.what);
            QVERIFY2(recorder->errors.isEmpty(), c.what);
        }
    }

    // The real question: its three buttons, "Salvar" by default, Escape for
    // "Cancelar", each giving its answer.
    void theQuestionHasSalvarDescartarCancelar()
    {
        // With the sink set to null askToSave shows its real box. The recorder's sink is kept and
        // put back at the end of the test.
        MessageSink* sink = setMessageSink(nullptr);
        // The tags are there on purpose. Under Qt's automatic format this text would be taken for
        // rich text and the tags would vanish; a name shown in the question has to appear as it
        // is, so the format must be plain text.
        const QString text = QStringLiteral("As alterações de <b>Kobold</b> não foram salvas.");
        const struct {
            const char* press; // the button's text, or "Esc"
            SaveAnswer answer;
        } presses[] = {{"Salvar", SaveAnswer::save}, {"Descartar", SaveAnswer::discard},
                       {"Cancelar", SaveAnswer::cancel}, {"Esc", SaveAnswer::cancel}};
        for (const auto& press : presses) {
            QStringList buttons;
            QString shown, caption, byDefault;
            Qt::TextFormat format = Qt::AutoText;
            // askToSave does not return until its box is answered, so the answer has to come from
            // inside the box's own event loop. The timer is started before the call and fires
            // there.
            QTimer answerer;
            connect(&answerer, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                // Null when no modal widget is up yet, or when it is not a message box. The timer
                // keeps running and looks again 10 ms later.
                if (!box)
                    return;
                // Stopped before a button is pressed, so that no further tick acts on a box that
                // is already closing.
                answerer.stop();
                for (QAbstractButton* button : box->buttons())
                    buttons << button->text();
                // What the box shows is copied out and compared after the call. A failed QCOMPARE
                // in here would return from the lambda alone and leave the box open, with the test
                // waiting on it.
                shown = box->text();
                format = box->textFormat();
                caption = box->windowTitle();
                byDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
                if (QByteArray(press.press) == "Esc") {
                    QTest::keyClick(box, Qt::Key_Escape);
                    return;
                }
                // Buttons are found by their text, so this also ties each caption to its answer:
                // pressing "Descartar" has to make askToSave return discard.
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == QLatin1String(press.press))
                        button->click();
            });
            answerer.start(10);
            const SaveAnswer answer = askToSave(text);
            QCOMPARE(answer, press.answer);
            // The order in which the box lists its buttons is not what is tested, so the names are
            // sorted first.
            buttons.sort();
            QCOMPARE(buttons, QStringList({"Cancelar", "Descartar", "Salvar"}));
            QCOMPARE(shown, text);
            QCOMPARE(format, Qt::PlainText);
            QCOMPARE(caption, QStringLiteral("Tools-Ulv"));
            QCOMPARE(byDefault, QStringLiteral("Salvar"));
        }
        setMessageSink(sink);
    }

    // A yes/no question: "Sim" and "Não", Enter and Escape both for "Não"
    // (a "Sim" is given on purpose).
    void theYesNoQuestionsKeys()
    {
        MessageSink* sink = setMessageSink(nullptr);
        // There is no row that answers true: both keys have to give false, which for Enter means
        // that "Não" is the default button.
        const struct {
            Qt::Key key;
            bool answer;
        } presses[] = {{Qt::Key_Return, false}, {Qt::Key_Escape, false}};
        for (const auto& press : presses) {
            QStringList buttons;
            QTimer answerer;
            connect(&answerer, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                answerer.stop();
                for (QAbstractButton* button : box->buttons())
                    buttons << button->text();
                // The key goes to the box as a whole and not to a button, so the box itself
                // decides what Enter and Escape stand for.
                QTest::keyClick(box, press.key);
            });
            answerer.start(10);
            QCOMPARE(askYesNo(QStringLiteral("Gravar mesmo assim?")), press.answer);
            buttons.sort();
            QCOMPARE(buttons, QStringList({"Não", "Sim"}));
        }
        setMessageSink(sink);
    }

    // "Salvar todos" takes what the open creature's fields hold, as "Salvar"
    // does, and says what it wrote; "Salvar" says which creature it wrote.
    void savesTakeTypedEditsAndSayWhatTheyWrote()
    {
        button(*tools, "Button29")->click();
        openCreatureNamed(*tools, "Kobold");
        type(*tools, "EditMobGold", "290205");
        button(*tools, "SaveAllMobs")->click();
        QCOMPARE(goldOnDisk("Kobold"), 290205);
        QCOMPARE(tools->statusBar()->currentMessage(), QStringLiteral("1 criatura gravada (1 sem alteração)."));

        type(*tools, "EditMob_Exp", "1530972");
        button(*tools, "SaveMob")->click();
        QCOMPARE(mobFromImage(readCreature("Kobold")).exp, 1530972);
        QCOMPARE(tools->statusBar()->currentMessage(), QStringLiteral("Kobold gravado."));

        // Nothing has changed since the last save, so both creatures are counted as unchanged. It
        // also shows that "Salvar" left no trace of the typed exp as unsaved work.
        button(*tools, "SaveAllMobs")->click();
        QCOMPARE(tools->statusBar()->currentMessage(), QStringLiteral("0 criaturas gravadas (2 sem alteração)."));
        QVERIFY(tools->windowTitle().startsWith(QStringLiteral("QEL | Tools - Ulv")));
        QVERIFY(!tools->isWindowModified());
        QVERIFY(recorder->messages.isEmpty());
        QVERIFY(recorder->saveQuestions.isEmpty());
    }

    // A creature changed in memory keeps its row's text, in another font, and
    // is counted in the status bar until it is written.
    void changedCreaturesAreMarkedAndCounted()
    {
        button(*tools, "Button29")->click();
        QListWidget* rows = list(*tools, "ListBox1");
        auto* count = findControl<QLabel>(*tools, "StatusUnsaved");
        // Taken before anything is changed, as the measure for an unmarked row. Later rows must
        // equal it exactly, so a mark that was taken off just in part would be seen.
        const QFont plain = rows->item(0)->font();
        QVERIFY(count->isHidden());

        openCreatureNamed(*tools, "Kobold");
        // The two ways of getting a changed creature: an edit of a loaded one and a new one.
        // Neither is in its file yet, so the count is 2.
        editFirstSlot(*tools, "7");
        newCreature(*tools, "Goblin");
        // Looked up after Goblin was added, since its row can shift the ones below it.
        const int kobold = rowOf(*tools, "ListBox1", "Kobold");
        const int goblin = rowOf(*tools, "ListBox1", "Goblin");
        const int ladrao = rowOf(*tools, "ListBox1", "Ladrao_Vermelho");
        QVERIFY(rows->item(kobold)->font().bold() && rows->item(kobold)->font().italic());
        QVERIFY(rows->item(goblin)->font().bold());
        QCOMPARE(rows->item(ladrao)->font(), plain);
        // The mark has to be in the font alone. Rows are found by their text, here and in
        // openCreatureNamed, and a star added to the name would break that.
        QCOMPARE(rows->item(kobold)->text(), QStringLiteral("Kobold"));
        QVERIFY(!count->isHidden());
        QCOMPARE(count->text(), QStringLiteral("2 criaturas não salvas"));

        button(*tools, "SaveMob")->click(); // Goblin, the open one
        QCOMPARE(rows->item(goblin)->font(), plain);
        QCOMPARE(count->text(), QStringLiteral("1 criatura não salva"));
        // Kobold is not the open creature any more, but it is still the changed one. Of the three
        // creatures it alone is written, which gives the "1 ... (2 sem alteração)" below.
        button(*tools, "SaveAllMobs")->click();
        QCOMPARE(rows->item(kobold)->font(), plain);
        QVERIFY(count->isHidden());
        QCOMPARE(tools->statusBar()->currentMessage(), QStringLiteral("1 criatura gravada (2 sem alteração)."));
    }

    // A record changed through its pointer with no word to the store is still
    // found before work would be dropped: Load asks about it.
    void anUntoldChangeIsAskedAboutBeforeLoad()
    {
        button(*tools, "Button29")->click();
        // find returns a pointer into the store's own record, so this changes the gold from 0 to 1
        // without a field, a button or a notice to the store. Load can find it only by comparing
        // the records themselves.
        tools->creatures().find("Ladrao_Vermelho")->gold += 1;
        button(*tools, "Button29")->click();
        QCOMPARE(recorder->saveQuestions, QStringList({"Ladrao_Vermelho tem alterações não salvas."}));
        // The file still says 0, so a Load that had dropped the change would give 0 here.
        QCOMPARE(tools->creatures().find("Ladrao_Vermelho")->gold, 1);
    }

    // A save that would leave entries out of the file names them and their
    // reasons first; "Não" writes nothing, "Sim" writes the others.
    void spawnSaveAsksBeforeDroppingEntries()
    {
        std::string text = kSpawnList;
        // Together with entry 0 this makes seven, numbered like their rows. Entry 5 gets StartX 0
        // and fails the save test from the start; entry 2 is spoiled through the page below.
        for (int n = 1; n <= 6; ++n)
            text += spawnEntry(n, {{"MinuteGenerate", 5}, {"MaxNumMob", 10}, {"StartX", n == 5 ? 0 : 100}, {"StartY", 100}});
        WorkDir::write("NPCGener.txt", text);
        showPage(*tools, "SpawnPage");
        button(*tools, "LoaderSpawn")->click();
        doubleClickRow(list(*tools, "ListBoxSpawn"), 2);
        // Confirm accepts these two values; it is the save that refuses them. Entry 2 then has two
        // reasons, which the question has to list on one line, separated by a semicolon.
        type(*tools, "EditMinuteGenerate", "0");
        type(*tools, "EditStartY", "5000");
        button(*tools, "Confirm")->click();

        // Seven entries less #2 and #5 leave the five of the last line. The numbers are the
        // entries' own, not a count of the failures.
        const QString question = QStringLiteral("2 entradas não passam no teste de salvar e não seriam gravadas:\n"
                                                "#2: MinuteGenerate é 0; StartY é 5000 (fora de 1..4095)\n"
                                                "#5: StartX é 0 (fora de 1..4095)\n"
                                                "Gravar as outras 5 mesmo assim?");
        const std::string before = WorkDir::read("NPCGener.txt");
        // First "Não": the file has to keep its bytes and no "Saved" message may come, so the
        // question must be asked before the file is opened for writing.
        recorder->answers = {false};
        button(*tools, "SaveSpawn")->click();
        QCOMPARE(recorder->questions, QStringList({question}));
        QCOMPARE(WorkDir::read("NPCGener.txt"), before);
        QVERIFY(recorder->messages.isEmpty());

        recorder->answers = {true};
        // Nothing was corrected in between, so the same question has to come again, and this time
        // the other five are written.
        button(*tools, "SaveSpawn")->click();
        QCOMPARE(recorder->questions, QStringList({question, question}));
        QCOMPARE(recorder->messages, QStringList({"Saved 5 spawns.!"}));
        QCOMPARE(tools->statusBar()->currentMessage(), QStringLiteral("./NPCGener.txt gravado."));

        // Every entry passing: no question.
        doubleClickRow(list(*tools, "ListBoxSpawn"), 2);
        // The entries left out of the file are still in the list, so they can be opened and
        // corrected. With 3, 50 and 7 in place of the failing values, both pass.
        type(*tools, "EditMinuteGenerate", "3");
        type(*tools, "EditStartY", "50");
        button(*tools, "Confirm")->click();
        doubleClickRow(list(*tools, "ListBoxSpawn"), 5);
        type(*tools, "EditStartX", "7");
        button(*tools, "Confirm")->click();
        button(*tools, "SaveSpawn")->click();
        // Still the two questions from before, so this save asked nothing, and all seven entries
        // were written.
        QCOMPARE(recorder->questions.size(), 2);
        QCOMPARE(recorder->messages.last(), QStringLiteral("Saved 7 spawns.!"));
    }

    // Where no trash can take the file (another file system whose top folder
    // the user cannot write), "Deletar" asks before the file goes for good.
    void deleteAsksWhereNoTrashCanTakeTheFile()
    {
        // The desktop's data on another file system, so that its trash is
        // not the file's; the file's own file system is the one of "/".
        struct stat data {}, work {}, top {};
        // The case needs two file systems: one for the desktop's data and another for the work
        // folder. With the same device number the home trash could take the file by a plain
        // rename, and no question would be due.
        if (::stat("/dev/shm", &data) != 0 || ::stat(".", &work) != 0 || data.st_dev == work.st_dev)
            QSKIP("no second file system for the desktop's data");
        // Outside the home trash, the desktop's trash rules allow one in the top folder of the
        // file's own file system. The work folder therefore has to be on that of "/", and "/" must
        // not be writable for the user who deletes. Root could write there in any case, so for
        // root just the write bit for others counts.
        if (::stat("/", &top) != 0 || top.st_dev != work.st_dev || (top.st_mode & S_IWOTH) ||
            (::geteuid() != 0 && ::access("/", W_OK) == 0))
            QSKIP("the working folder's file system takes a trash of the user's");
        // symlink_status looks at the name itself, so a link that leads nowhere counts as present
        // too.
        if (fs::exists(fs::symlink_status("/.Trash")) || fs::exists(fs::symlink_status("/.Trash-" + std::to_string(::getuid()))))
            QSKIP("the top folder has a trash");
        ::setenv("XDG_DATA_HOME", "/dev/shm/ulv-test-no-such-folder/data", 1);
        // Deleting a file needs write permission on its folder. When the test runs as root, the
        // deletions are done by another user, who could not remove npc/Kobold without this.
        fs::permissions("npc", fs::perms::all);
        // Root could make a trash in "/": the deletions run as an ordinary user.
        const uid_t root = ::geteuid();
        // Changes the effective user alone. The real user stays root, which is what allows the way
        // back after the body. When the test is not run by root, the body simply runs as it is.
        const auto asUser = [root](const std::function<void()>& body) {
            if (root == 0 && ::seteuid(65534) != 0)
                QFAIL("cannot act as an ordinary user");
            body();
            // Ends the program, because the rest of the tests, and the removal of the work folder,
            // would otherwise run as the wrong user.
            if (root == 0 && ::seteuid(0) != 0)
                qFatal("cannot act as root again");
        };

        button(*tools, "Button29")->click();
        openCreatureNamed(*tools, "Kobold");
        const QString question = QStringLiteral("Não há lixeira para esta pasta: deletar Kobold para sempre?");
        recorder->answers = {false};
        // After "Não" nothing may have moved: the file is there, Kobold is still open and its row
        // is still the first.
        asUser([&] { button(*tools, "DeleteMob")->click(); });
        QCOMPARE(recorder->questions, QStringList({question}));
        QVERIFY(fs::exists("npc/Kobold"));
        QCOMPARE(openName(*tools), QStringLiteral("Kobold"));
        QCOMPARE(rowOf(*tools, "ListBox1", "Kobold"), 0);

        recorder->answers = {true};
        // The question is asked anew for the second try. After "Sim" the file is gone, no creature
        // is open, and of the two rows Ladrao_Vermelho remains.
        asUser([&] { button(*tools, "DeleteMob")->click(); });
        QCOMPARE(recorder->questions, QStringList({question, question}));
        QVERIFY(!fs::exists("npc/Kobold"));
        QVERIFY(!openCreature(*tools));
        QCOMPARE(list(*tools, "ListBox1")->count(), 1);
        QCOMPARE(tools->statusBar()->currentMessage(), QStringLiteral("Kobold deletado."));
        QVERIFY(recorder->messages.isEmpty());
    }
};

// Supplies main with a QApplication and runs the private slots. The class with Q_OBJECT is defined
// in a .cpp, so moc's output for it has to be included here, after the class.
QTEST_MAIN(UnsavedWorkTest)
#include "UnsavedWorkTest.moc"
