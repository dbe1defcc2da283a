// The pages' histories: each action that changes records in memory, undone
// and redone, leaves the records, the list and the unsaved marks as they
// were before and after it; an undo never writes (a change already written
// comes back unsaved); the undo of "Deletar" takes the file back from the
// trash; Load and another folder clear the history; the keys reach the shown
// page's history once.

#include "app/MainWindow.h"
#include "creatures/Creatures.h"
#include "items/ItemFields.h"
#include "items/Items.h"
#include "spawns/Spawns.h"

#include "EditorWindow.h"
#include "LinuxOnly.h"
#include "SpawnListText.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

// The start point's Range and Wait as a save writes them, so that a save
// stores nothing back into the entry.
const std::string kSpawnList = spawnEntry(0, {{"MinuteGenerate", 5},
                                              {"MaxNumMob", 10},
                                              {"StartX", 2100},
                                              {"StartY", 2100},
                                              {"StartRange", 8},
                                              {"StartWait", 10}});
const char* const kItemList = "7,Espada,1609.2,10.1.2.0.0,3,1500,6,0,4,EF_B,2\r\n"
                              "3,Escudo,.5,.4,9,250,0,12,12\r\n";

QPushButton* button(const MainWindow& tools, const char* name)
{
    return findControl<QPushButton>(tools, name);
}

void type(const MainWindow& tools, const char* edit, const QString& text)
{
    findControl<QLineEdit>(tools, edit)->setText(text);
}

QListWidget* list(const MainWindow& tools, const char* name)
{
    return findControl<QListWidget>(tools, name);
}

QStringList rowTexts(const QListWidget* rows)
{
    QStringList texts;
    for (int row = 0; row < rows->count(); ++row)
        texts << rows->item(row)->text();
    return texts;
}

QUndoStack& history(const MainWindow& tools, const char* page)
{
    return findControl<EditorPage>(tools, page)->undoStack();
}

// Undo and redo as the window's actions do them; a notice the step leaves
// for after it comes out too.
void undo(const MainWindow& tools)
{
    findControl<QAction>(tools, "ActionUndo")->trigger();
    QCoreApplication::processEvents();
}

void redo(const MainWindow& tools)
{
    findControl<QAction>(tools, "ActionRedo")->trigger();
    QCoreApplication::processEvents();
}

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = WorkDir::read(entry.path());
    return files;
}

// What the creature page holds: the records, the rows, the rows marked as
// changed and not written, the files.
struct CreatureState {
    std::map<std::string, std::string> records;
    QStringList rows;
    std::set<QString> marked;
    std::map<std::string, std::string> files;
};

CreatureState creatureState(const MainWindow& tools)
{
    CreatureState state;
    for (const auto& [key, record] : const_cast<MainWindow&>(tools).creatures().records())
        state.records[key] = imageOf(*record);
    const QListWidget* rows = list(tools, "ListBox1");
    state.rows = rowTexts(rows);
    for (int row = 0; row < rows->count(); ++row)
        if (rows->item(row)->data(Qt::FontRole).isValid())
            state.marked.insert(rows->item(row)->text());
    state.files = filesIn("npc");
    return state;
}

// What the spawn or item page holds: the records as bytes, the rows, whether
// the list is unsaved, the fields' texts.
struct ListState {
    std::vector<std::string> records;
    QStringList rows;
    bool unsaved = false;
    QStringList fields;
    std::map<std::string, std::string> files;
};

QStringList fieldTexts(const QWidget& page)
{
    QStringList texts;
    for (const QLineEdit* edit : page.findChildren<QLineEdit*>())
        texts << edit->objectName() + "=" + edit->text();
    for (const QComboBox* box : page.findChildren<QComboBox*>())
        texts << box->objectName() + "=" + QString::number(box->currentIndex());
    return texts;
}

ListState spawnState(const MainWindow& tools)
{
    ListState state;
    for (const auto& [number, spawn] : const_cast<MainWindow&>(tools).spawns().entries())
        state.records.emplace_back(reinterpret_cast<const char*>(spawn.get()), sizeof(Spawn));
    state.rows = rowTexts(list(tools, "ListBoxSpawn"));
    const auto* page = findControl<EditorPage>(tools, "SpawnPage");
    state.unsaved = page->unsavedWork().any();
    state.fields = fieldTexts(*page);
    state.files = filesIn(".");
    return state;
}

std::string itemBytes(const Item& item)
{
    std::string bytes = std::to_string(item.number) + "|" + item.name;
    for (const ItemField& field : kItemFields)
        if (!field.isText())
            bytes += "|" + std::to_string(field.get(item));
    for (const auto& [name, value] : item.adds)
        bytes += "|" + name + "=" + std::to_string(value);
    return bytes;
}

ListState itemState(const MainWindow& tools)
{
    ListState state;
    for (const auto& [key, item] : const_cast<MainWindow&>(tools).items().items())
        state.records.push_back(itemBytes(item));
    state.rows = rowTexts(list(tools, "item_ListBox"));
    const auto* page = findControl<EditorPage>(tools, "ItemPage");
    state.unsaved = page->unsavedWork().any();
    state.fields = fieldTexts(*page);
    state.files = filesIn(".");
    return state;
}

} // namespace

class UndoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<MainWindow> tools;

    // A fresh folder and window: Kobold and Orc (all zero), one spawn entry,
    // two items and two effect names.
    void start()
    {
        tools.reset();
        recorder.reset();
        dir.reset();
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        writeCreature("Kobold", creatureFile("Kobold", Fill{0}));
        writeCreature("Orc", creatureFile("Orc", Fill{0}));
        WorkDir::write("NPCGener.txt", kSpawnList);
        WorkDir::write("itemlist.csv", kItemList);
        WorkDir::write("ItemEffect.h", "#define EF_B 2\r\n#define EF_C 3\r\n");
        WorkDir::write("outro/npc/Orc", creatureFile("Orc", Fill{0}));
        tools = openEditor("CreaturePage");
    }

    void loadCreaturesAndOpenKobold()
    {
        showPage(*tools, "CreaturePage");
        button(*tools, "Button29")->click();
        doubleClickRow(list(*tools, "ListBox1"), 0);
    }

    void loadSpawnsAndOpenFirst()
    {
        showPage(*tools, "SpawnPage");
        button(*tools, "LoaderSpawn")->click();
        doubleClickRow(list(*tools, "ListBoxSpawn"), 0);
    }

    void loadItemsAndOpenEspada()
    {
        showPage(*tools, "ItemPage");
        button(*tools, "item_LoaderItemList")->click();
        button(*tools, "item_IO_ButtonOk")->click();
        doubleClickRow(list(*tools, "item_ListBox"), 0);
    }

    // The spawn and item pages' cases: the step's name, the state before,
    // after the action, after its undo and after its redo.
    template <typename State>
    void checkListSteps(const char* what, const char* page, const QString& text, bool unsavedAfterUndo,
                        const std::function<void()>& act, State (*stateOf)(const MainWindow&), bool fieldsToo,
                        bool rowsAfterRedo = true)
    {
        const State before = stateOf(*tools);
        act();
        recorder->messages.clear(); // "Saved 1 spawns.!"
        const State after = stateOf(*tools);
        QVERIFY2(before.records != after.records || before.fields != after.fields, what);
        QCOMPARE(history(*tools, page).undoText(), text);

        undo(*tools);
        const State undone = stateOf(*tools);
        QVERIFY2(undone.records == before.records, what);
        QVERIFY2(undone.rows == before.rows, what);
        QVERIFY2(undone.unsaved == unsavedAfterUndo, what);
        QVERIFY2(undone.files == after.files, what); // an undo writes nothing
        if (fieldsToo)
            QCOMPARE(undone.fields, before.fields);

        redo(*tools);
        const State redone = stateOf(*tools);
        QVERIFY2(redone.records == after.records, what);
        QVERIFY2(!rowsAfterRedo || redone.rows == after.rows, what);
        QVERIFY2(redone.unsaved == after.unsaved, what);
        QVERIFY2(redone.files == after.files, what);
        if (fieldsToo)
            QVERIFY2(redone.fields == after.fields, what);
        QVERIFY2(recorder->messages.isEmpty() && recorder->errors.isEmpty(), what);
    }

private slots:
    void initTestCase() { useOwnSettings(); }
    void cleanup()
    {
        tools.reset();
        recorder.reset();
        dir.reset();
    }

    // Each creature action as a step: undone, the records, rows and marks
    // are as before it (a change already written is marked, as its file
    // holds the change) and no file changed; redone, all is as after it.
    void creatureStepsUndoAndRedo()
    {
        struct Case {
            const char* what;
            std::function<void(MainWindow&)> act;
            QString text;
            std::set<QString> markedAfterUndo;
        };
        const Case cases[] = {
            {"Salvar of one field, written",
             [](MainWindow& w) {
                 type(w, "EditMobGold", "99");
                 button(w, "SaveMob")->click();
             },
             "gold de Kobold: 0 → 99",
             {"Kobold"}},
            {"Salvar of three fields, written",
             [](MainWindow& w) {
                 type(w, "EditMobGold", "99");
                 type(w, "EditMob_Exp", "5");
                 type(w, "EditMobLevel", "3");
                 button(w, "SaveMob")->click();
             },
             "Kobold: 3 campos",
             {"Kobold"}},
            {"Salvar under a new name: the old file and the new one stay",
             [](MainWindow& w) {
                 type(w, "EditMobName", "Kobold_Novo");
                 button(w, "SaveMob")->click();
             },
             "name de Kobold: Kobold → Kobold_Novo",
             {}},
            {"Salvar todos with a typed field",
             [](MainWindow& w) {
                 type(w, "EditMobGold", "7");
                 button(w, "SaveAllMobs")->click();
             },
             "gold de Kobold: 0 → 7",
             {"Kobold"}},
            {"an item slot from the dialog, not written",
             [](MainWindow& w) {
                 button(w, "Invent_1")->click();
                 type(w, "itemid", "1201");
                 button(w, "Save")->click();
             },
             "inventory[0].item de Kobold: 0 → 1201",
             {}},
            {"Novo, not written",
             [](MainWindow& w) {
                 button(w, "NewMob")->click();
                 type(w, "NameOnUseMob", "Troll_Novo");
                 button(w, "NewMob")->click();
             },
             "Novo: Troll_Novo",
             {}},
            {"a bad number stops Salvar after the name: the name is a step",
             [](MainWindow& w) {
                 type(w, "EditMobName", "Kobold2");
                 type(w, "EditMobRace", "x");
                 button(w, "SaveMob")->click();
             },
             "name de Kobold: Kobold → Kobold2",
             {}},
        };
        for (const Case& c : cases) {
            start();
            loadCreaturesAndOpenKobold();
            const CreatureState before = creatureState(*tools);
            c.act(*tools);
            recorder->errors.clear();
            const CreatureState after = creatureState(*tools);
            QVERIFY2(after.records != before.records, c.what);
            QCOMPARE(history(*tools, "CreaturePage").undoText(), c.text);

            undo(*tools);
            const CreatureState undone = creatureState(*tools);
            QVERIFY2(undone.records == before.records, c.what);
            QVERIFY2(undone.rows == before.rows, c.what);
            QVERIFY2(undone.marked == c.markedAfterUndo, c.what);
            QVERIFY2(undone.files == after.files, c.what);
            QVERIFY2(openCreature(*tools) == tools->creatures().find("Kobold"), c.what);

            redo(*tools);
            const CreatureState redone = creatureState(*tools);
            QVERIFY2(redone.records == after.records, c.what);
            QVERIFY2(redone.rows == after.rows, c.what);
            QVERIFY2(redone.marked == after.marked, c.what);
            QVERIFY2(redone.files == after.files, c.what);
            QVERIFY2(recorder->messages.isEmpty() && recorder->errors.isEmpty(), c.what);
        }
    }

    // The fields of the open creature as an undo shows them; typed edits
    // stay where they are.
    void undoShowsTheRecordUnlessFieldsAreTyped()
    {
        start();
        loadCreaturesAndOpenKobold();
        type(*tools, "EditMobGold", "99");
        button(*tools, "SaveMob")->click();
        undo(*tools);
        QCOMPARE(findControl<QLineEdit>(*tools, "EditMobGold")->text(), QStringLiteral("0"));

        redo(*tools);
        type(*tools, "EditMob_Exp", "55");
        undo(*tools);
        QCOMPARE(tools->creatures().find("Kobold")->gold, 0);
        QCOMPARE(findControl<QLineEdit>(*tools, "EditMob_Exp")->text(), QStringLiteral("55"));
        QCOMPARE(findControl<QLineEdit>(*tools, "EditMobGold")->text(), QStringLiteral("99"));
    }

    // "Deletar" undone takes the file back from the trash, with its bytes,
    // and the row back to its place; redone, the file goes to the trash
    // again. With the trash emptied meanwhile the creature comes back in
    // memory only, unsaved, and the page says so.
    void undoOfDeleteRestoresTheFileFromTheTrash()
    {
        ULV_LINUX_ONLY_QTEST("the file comes back through the Recycle Bin itself on Windows");
        start();
        writeCreature("Kobold", creatureFile("Kobold", Random{7}));
        loadCreaturesAndOpenKobold();
        const std::string bytes = readCreature("Kobold");
        const CreatureState before = creatureState(*tools);
        button(*tools, "DeleteMob")->click();
        QVERIFY(!fs::exists("npc/Kobold"));
        QVERIFY(fs::exists(dir->trash() / "files/Kobold"));
        QCOMPARE(history(*tools, "CreaturePage").undoText(), QStringLiteral("Deletar Kobold"));

        undo(*tools);
        QCOMPARE(readCreature("Kobold"), bytes);
        QVERIFY(!fs::exists(dir->trash() / "files/Kobold"));
        QVERIFY(!fs::exists(dir->trash() / "info/Kobold.trashinfo"));
        const CreatureState undone = creatureState(*tools);
        QVERIFY(undone.records == before.records);
        QCOMPARE(undone.rows, before.rows);
        QVERIFY(undone.marked.empty());
        QCOMPARE(openCreature(*tools), tools->creatures().find("Kobold"));
        QVERIFY(recorder->messages.isEmpty());

        redo(*tools);
        QVERIFY(!fs::exists("npc/Kobold"));
        QCOMPARE(WorkDir::read(dir->trash() / "files/Kobold"), bytes);
        QVERIFY(!tools->creatures().find("Kobold"));
        QCOMPARE(rowTexts(list(*tools, "ListBox1")), QStringList({"Orc"}));

        fs::remove_all(dir->trash());
        undo(*tools);
        QCOMPARE(recorder->messages,
                 QStringList({"O arquivo de Kobold não está mais na lixeira: Kobold volta só na memória."}));
        QVERIFY(!fs::exists("npc/Kobold"));
        QVERIFY(tools->creatures().find("Kobold"));
        QVERIFY(creatureState(*tools).marked == std::set<QString>({"Kobold"}));
        QCOMPARE(rowTexts(list(*tools, "ListBox1")), before.rows);
    }

    // A file put at the deleted creature's place meanwhile is never
    // replaced: the one in the trash stays there, and the page says so.
    void undoOfDeleteReplacesNoFileThatCameMeanwhile()
    {
        ULV_LINUX_ONLY_QTEST("the freedesktop trash; Windows sends the file to its Recycle Bin");
        start();
        loadCreaturesAndOpenKobold();
        button(*tools, "DeleteMob")->click();
        const std::string other = creatureFile("Kobold", Fill{9});
        writeCreature("Kobold", other);
        undo(*tools);
        QCOMPARE(readCreature("Kobold"), other);
        QVERIFY(fs::exists(dir->trash() / "files/Kobold"));
        QCOMPARE(
            recorder->messages,
            QStringList({"Já há outro arquivo Kobold na pasta: o da lixeira fica lá, e Kobold volta só na memória."}));
        QCOMPARE(tools->creatures().find("Kobold")->gold, 0);
    }

    // A creature deleted that was changed and not written comes back with
    // its change, marked.
    void undoOfDeleteKeepsTheUnsavedChange()
    {
        ULV_LINUX_ONLY_QTEST("the file comes back through the Recycle Bin itself on Windows");
        start();
        loadCreaturesAndOpenKobold();
        button(*tools, "Invent_1")->click();
        type(*tools, "itemid", "1201");
        button(*tools, "Save")->click();
        button(*tools, "DeleteMob")->click();
        undo(*tools);
        QCOMPARE(tools->creatures().find("Kobold")->inventory[0].item, 1201);
        QCOMPARE(readCreature("Kobold"), creatureFile("Kobold", Fill{0}));
        QVERIFY(creatureState(*tools).marked == std::set<QString>({"Kobold"}));
    }

    void spawnStepsUndoAndRedo()
    {
        struct Case {
            const char* what;
            std::function<void(MainWindow&)> act;
            QString text;
            bool unsavedAfterUndo;
            bool fieldsToo;
            bool rowsAfterRedo = true; // "Novo" shows "???" for the names until a refill shows them
        };
        const Case cases[] = {
            {"Confirmar",
             [](MainWindow& w) {
                 type(w, "EditMaxNumMob", "12");
                 button(w, "Confirm")->click();
             },
             "MaxNumMob de Spawn 0: 10 → 12", false, true},
            {"Confirmar, written by Salvar",
             [](MainWindow& w) {
                 type(w, "EditMaxNumMob", "12");
                 button(w, "Confirm")->click();
                 button(w, "SaveSpawn")->click();
             },
             "MaxNumMob de Spawn 0: 10 → 12", true, true},
            {"Novo", [](MainWindow& w) { button(w, "NewSpawn")->click(); }, "Novo: Spawn 1", false, false, false},
            {"Limpar", [](MainWindow& w) { button(w, "ClearSpawn")->click(); }, "Limpar Spawn 0", false, true},
        };
        for (const Case& c : cases) {
            start();
            loadSpawnsAndOpenFirst();
            checkListSteps(
                c.what, "SpawnPage", c.text, c.unsavedAfterUndo, [&] { c.act(*tools); }, spawnState, c.fieldsToo,
                c.rowsAfterRedo);
        }
    }

    void itemStepsUndoAndRedo()
    {
        struct Case {
            const char* what;
            std::function<void(MainWindow&)> act;
            QString text;
            bool unsavedAfterUndo;
        };
        const auto chooseAdd = [](MainWindow& w) {
            auto* adds = list(w, "item_ListBoxAdds");
            adds->setCurrentRow(0);
        };
        const Case cases[] = {
            {"Confirmar",
             [](MainWindow& w) {
                 type(w, "item_gold", "99");
                 button(w, "item_SaveItem")->click();
             },
             "gold de Espada: 1500 → 99", false},
            {"Confirmar, written by Salvar",
             [](MainWindow& w) {
                 type(w, "item_gold", "99");
                 button(w, "item_SaveItem")->click();
                 button(w, "item_SaveItemList")->click();
             },
             "gold de Espada: 1500 → 99", true},
            {"an add inserted",
             [](MainWindow& w) {
                 findControl<QComboBox>(w, "item_addslist_ComboBox1")->setCurrentIndex(1);
                 type(w, "item_Avalue", "5");
                 button(w, "item_insertAdd")->click();
             },
             "Adicionar EF_C (5) a Espada", false},
            {"an add changed",
             [chooseAdd](MainWindow& w) {
                 chooseAdd(w);
                 type(w, "item_Mvalue", "9");
                 button(w, "Button6")->click();
             },
             "EF_B de Espada: 2 → 9", false},
            {"an add deleted",
             [chooseAdd](MainWindow& w) {
                 chooseAdd(w);
                 button(w, "item_deleteAdd")->click();
             },
             "Deletar EF_B de Espada", false},
            {"a position turned on", [](MainWindow& w) { button(w, "item_pos_BitBtn03")->click(); },
             "Posição 3 de Espada: ligada", false},
            {"Limpar", [](MainWindow& w) { button(w, "item_ClearItem")->click(); }, "Limpar Espada", false},
        };
        for (const Case& c : cases) {
            start();
            loadItemsAndOpenEspada();
            // "Modificar" shows the add chosen by a double click; the fields
            // compare as the page shows them apart from it.
            checkListSteps(
                c.what, "ItemPage", c.text, c.unsavedAfterUndo, [&] { c.act(*tools); }, itemState, false);
            QCOMPARE(openItem(*tools), tools->items().find(0));
        }
        start();
        loadItemsAndOpenEspada();
        const ListState before = itemState(*tools);
        button(*tools, "item_ClearItem")->click();
        undo(*tools);
        QCOMPARE(itemState(*tools).fields, before.fields);
    }

    // "Novo" after a change that was written and one that was not: its undo
    // leaves the list unsaved, so that leaving it still asks.
    void undoAfterNovoKeepsTheListUnsaved()
    {
        start();
        loadItemsAndOpenEspada();
        type(*tools, "item_gold", "99");
        button(*tools, "item_SaveItem")->click();
        button(*tools, "item_SaveItemList")->click();
        recorder->messages.clear();
        type(*tools, "item_gold", "98");
        button(*tools, "item_SaveItem")->click();
        button(*tools, "item_NewItem")->click();
        undo(*tools);
        QVERIFY(itemState(*tools).unsaved);
    }

    // "Novo" on the item page is a step: undone, the new item leaves the
    // store and the list, the item open before it is shown again and the
    // list is as unsaved as it was before; redone, the new item is back and
    // open. No file is written either way.
    void itemNovoUndoneAndRedone()
    {
        struct Case {
            const char* what;
            std::function<void(MainWindow&)> before; // after the load
            int openBefore;                          // the item open before "Novo", -1 for none
            bool unsavedBefore;
        };
        const Case cases[] = {
            {"Espada open, the list as read", [](MainWindow& w) { doubleClickRow(list(w, "item_ListBox"), 0); }, 0,
             false},
            {"nothing open", [](MainWindow&) {}, -1, false},
            {"Escudo open, after a Confirmar",
             [](MainWindow& w) {
                 doubleClickRow(list(w, "item_ListBox"), 1);
                 type(w, "item_gold", "99");
                 button(w, "item_SaveItem")->click();
             },
             1, true},
            {"Escudo open, after a Confirmar written by Salvar",
             [](MainWindow& w) {
                 doubleClickRow(list(w, "item_ListBox"), 1);
                 type(w, "item_gold", "99");
                 button(w, "item_SaveItem")->click();
                 button(w, "item_SaveItemList")->click();
             },
             1, false},
        };
        for (const Case& c : cases) {
            start();
            showPage(*tools, "ItemPage");
            button(*tools, "item_LoaderItemList")->click();
            button(*tools, "item_IO_ButtonOk")->click();
            c.before(*tools);
            recorder->messages.clear();
            const ListState before = itemState(*tools);
            QVERIFY2(before.unsaved == c.unsavedBefore, c.what);

            button(*tools, "item_NewItem")->click();
            const ListState after = itemState(*tools);
            QCOMPARE(history(*tools, "ItemPage").undoText(), QStringLiteral("Novo: Item 8"));
            QVERIFY2(after.records.size() == before.records.size() + 1, c.what);
            QVERIFY2(openItem(*tools) == tools->items().find(2), c.what);
            QVERIFY2(after.unsaved, c.what);

            undo(*tools);
            const ListState undone = itemState(*tools);
            QVERIFY2(undone.records == before.records, c.what);
            QVERIFY2(undone.rows == before.rows, c.what);
            // "Modificar"'s value belongs to the add last chosen, and "Novo"
            // emptied it: with no item open before, nothing gives it back.
            const auto withoutModifyValue = [](QStringList fields) {
                fields.removeIf([](const QString& f) { return f.startsWith(QLatin1String("item_Mvalue=")); });
                return fields;
            };
            QVERIFY2(withoutModifyValue(undone.fields) == withoutModifyValue(before.fields), c.what);
            QVERIFY2(undone.unsaved == c.unsavedBefore, c.what);
            QVERIFY2(undone.files == after.files, c.what);
            QVERIFY2(openItem(*tools) == (c.openBefore < 0 ? nullptr : tools->items().find(c.openBefore)), c.what);
            QVERIFY2(list(*tools, "item_ListBox")->currentRow() == c.openBefore, c.what);

            redo(*tools);
            const ListState redone = itemState(*tools);
            QVERIFY2(redone.records == after.records, c.what);
            QVERIFY2(redone.rows == after.rows, c.what);
            QVERIFY2(redone.fields == after.fields, c.what);
            QVERIFY2(redone.unsaved, c.what);
            QVERIFY2(redone.files == after.files, c.what);
            QVERIFY2(openItem(*tools) == tools->items().find(2), c.what);
            QVERIFY2(list(*tools, "item_ListBox")->currentRow() == 2, c.what);
            QVERIFY2(recorder->messages.isEmpty() && recorder->errors.isEmpty(), c.what);
        }

        // The steps on the new item go and come back with it, in turn.
        start();
        loadItemsAndOpenEspada();
        button(*tools, "item_NewItem")->click();
        type(*tools, "item_name", "Arco");
        button(*tools, "item_SaveItem")->click();
        QCOMPARE(history(*tools, "ItemPage").undoText(), QStringLiteral("name de Item 8:  → Arco"));
        undo(*tools);
        undo(*tools);
        QCOMPARE(tools->items().items().size(), std::size_t{2});
        QCOMPARE(openItem(*tools), tools->items().find(0));
        redo(*tools);
        redo(*tools);
        QCOMPARE(tools->items().find(2)->name, std::string("Arco"));
        QCOMPARE(tools->items().find(2)->number, 8);
        QCOMPARE(openItem(*tools), tools->items().find(2));
        QCOMPARE(list(*tools, "item_ListBox")->item(2)->text(), QStringLiteral("8 - [Arco]"));
    }

    // Load, on each page, and another folder start the history afresh, after
    // the question about unsaved work; "Cancelar" keeps it.
    void loadAndAnotherFolderClearTheHistory()
    {
        start();
        loadCreaturesAndOpenKobold();
        type(*tools, "EditMobGold", "99");
        button(*tools, "SaveMob")->click();
        button(*tools, "Invent_1")->click();
        type(*tools, "itemid", "5");
        button(*tools, "Save")->click();
        QCOMPARE(history(*tools, "CreaturePage").count(), 2);
        button(*tools, "Button29")->click(); // asked, and "Cancelar"
        QCOMPARE(recorder->saveQuestions.size(), 1);
        QCOMPARE(history(*tools, "CreaturePage").count(), 2);
        recorder->saveAnswers = {SaveAnswer::discard};
        button(*tools, "Button29")->click();
        QCOMPARE(history(*tools, "CreaturePage").count(), 0);

        loadSpawnsAndOpenFirst();
        button(*tools, "NewSpawn")->click();
        recorder->saveAnswers = {SaveAnswer::discard};
        button(*tools, "LoaderSpawn")->click();
        QCOMPARE(history(*tools, "SpawnPage").count(), 0);
        QVERIFY(!findControl<EditorPage>(*tools, "SpawnPage")->unsavedWork().any());

        loadItemsAndOpenEspada();
        button(*tools, "item_pos_BitBtn03")->click();
        recorder->saveAnswers = {SaveAnswer::discard};
        button(*tools, "item_LoaderItemList")->click();
        button(*tools, "item_IO_ButtonOk")->click();
        QCOMPARE(history(*tools, "ItemPage").count(), 0);

        doubleClickRow(list(*tools, "item_ListBox"), 0);
        button(*tools, "item_pos_BitBtn03")->click();
        recorder->saveAnswers = {SaveAnswer::discard};
        QVERIFY(tools->openFolder(QString::fromStdString((dir->path() / "outro").string())));
        QCOMPARE(history(*tools, "ItemPage").count(), 0);
    }

    // Ctrl+Z undoes one step of the shown page's history, Ctrl+Shift+Z and
    // Ctrl+Y redo one; the other pages' histories are left alone.
    void keysActOnTheShownPageOnce()
    {
        start();
        loadCreaturesAndOpenKobold();
        for (const char* gold : {"1", "2", "3"}) {
            type(*tools, "EditMobGold", gold);
            button(*tools, "SaveMob")->click();
        }
        loadSpawnsAndOpenFirst();
        button(*tools, "NewSpawn")->click();
        showPage(*tools, "CreaturePage");
        tools->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tools.get()));
        QListWidget* rows = list(*tools, "ListBox1");
        rows->setFocus();
        QUndoStack& creatures = history(*tools, "CreaturePage");

        QTest::keyClick(rows, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(creatures.index(), 2);
        QCOMPARE(tools->creatures().find("Kobold")->gold, 2);
        QTest::keyClick(rows, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(creatures.index(), 1);
        QTest::keyClick(rows, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(creatures.index(), 2);
        QTest::keyClick(rows, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(creatures.index(), 3);
        QCOMPARE(tools->creatures().find("Kobold")->gold, 3);
        QCOMPARE(history(*tools, "SpawnPage").index(), 1);
    }
};

QTEST_MAIN(UndoTest)
#include "UndoTest.moc"
