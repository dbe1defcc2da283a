// Where-used on the creature and item pages: the spawn entries that name the
// open creature, the creatures that carry the open item, a double click that
// opens one on its own page (asking about unsaved work as its list does),
// and lists that follow edits and Loads on any page.

#include "app/MainWindow.h"
#include "creatures/Creatures.h"
#include "spawns/Spawns.h"

#include "EditorWindow.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <memory>

using namespace ulv;

namespace {

// Orc is entry 0's follower and entry 2's leader; Troll names no creature file.
const std::string kSpawns = spawnEntry(0, {{"Leader", "Orc_Chefe"}, {"Follower", "Orc"}}) +
                            spawnEntry(1, {{"Leader", "Troll"}}) +
                            spawnEntry(2, {{"Leader", "Orc"}, {"Follower", "Orc"}});

const char* const kItems = "7,Espada\r\n"
                           "3,Escudo\r\n";

// A creature file with item `item` in the given places.
std::string carrying(const char* name, std::initializer_list<std::pair<std::size_t, int>> filled)
{
    std::string bytes = creatureFile(name, Fill{0});
    for (const auto& [offset, item] : filled) {
        const auto value = static_cast<std::int16_t>(item);
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
    return bytes;
}

constexpr std::size_t equip(std::size_t slot)
{
    return offsetof(Mob, equip) + slot * sizeof(ItemSlot);
}
constexpr std::size_t inventory(std::size_t slot)
{
    return offsetof(Mob, inventory) + slot * sizeof(ItemSlot);
}

QStringList rowsOf(const QListWidget* list)
{
    QStringList rows;
    for (int row = 0; row < list->count(); ++row)
        rows << list->item(row)->text();
    return rows;
}

} // namespace

class WhereUsedTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<MainWindow> tools;

    QListWidget* list(const char* name) const { return findControl<QListWidget>(*tools, name); }
    QLineEdit* field(const char* name) const { return findControl<QLineEdit>(*tools, name); }
    QPushButton* button(const char* name) const { return findControl<QPushButton>(*tools, name); }
    QString currentPage() const
    {
        return findControl<QTabWidget>(*tools, "PageControl1")->currentWidget()->objectName();
    }
    QStringList creatureUses() const { return rowsOf(list("ListWhereUsedCreature")); }
    QStringList itemCarriers() const { return rowsOf(list("ListWhereUsedItem")); }

    void open(const char* listName, const QString& text)
    {
        const QList<QListWidgetItem*> found = list(listName)->findItems(text, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        doubleClickRow(list(listName), list(listName)->row(found.front()));
    }
    void openCreatureRow(const QString& name) { open("ListBox1", name); }
    void openItemRow(const QString& text) { open("item_ListBox", text); }

    void loadAll()
    {
        button("Button29")->click();
        showPage(*tools, "SpawnPage");
        button("LoaderSpawn")->click();
        showPage(*tools, "ItemPage");
        button("item_LoaderItemList")->click();
        findControl<QRadioButton>(*tools, "item_IO_RadioCsv")->setChecked(true);
        field("item_IO_EditDir")->setText("./itemlist.csv");
        button("item_IO_ButtonOk")->click();
        showPage(*tools, "CreaturePage");
    }
    // What an edit left for the lists is shown once its handler is over.
    static void settle() { QCoreApplication::processEvents(); }

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        dir = std::make_unique<WorkDir>();
        writeCreature("Orc", carrying("Orc", {{equip(3), 7}, {inventory(5), 7}, {inventory(6), 3}}));
        writeCreature("Orc_Chefe", carrying("Orc_Chefe", {{inventory(0), 7}}));
        writeCreature("Urso", carrying("Urso", {}));
        WorkDir::write("NPCGener.txt", kSpawns);
        WorkDir::write("itemlist.csv", kItems);
        WorkDir::write("ItemEffect.h", "#define EF_A 1\r\n");
        recorder = std::make_unique<MessageRecorder>();
        tools = openEditor("CreaturePage");
        loadAll();
    }
    void cleanup()
    {
        tools.reset();
        recorder.reset();
        dir.reset();
    }

    void theCreaturePageListsTheEntriesNamingTheOpenCreature()
    {
        struct Case {
            const char* creature;
            QStringList rows;
        };
        const Case cases[] = {
            {"Orc", {"Spawn 0 (seguidor)", "Spawn 2 (líder)", "Spawn 2 (seguidor)"}},
            {"Orc_Chefe", {"Spawn 0 (líder)"}},
            {"Urso", {}},
        };
        for (const auto& c : cases) {
            openCreatureRow(c.creature);
            QCOMPARE(creatureUses(), c.rows);
        }
    }

    void aDoubleClickOpensTheEntryOnTheSpawnPage()
    {
        openCreatureRow("Orc");
        doubleClickRow(list("ListWhereUsedCreature"), 1);
        QCOMPARE(currentPage(), QStringLiteral("SpawnPage"));
        QCOMPARE(openSpawn(*tools), tools->spawns().find(2));
        QCOMPARE(list("ListBoxSpawn")->currentRow(), 2);
        QCOMPARE(field("EditLeader")->text(), QStringLiteral("Orc"));
    }

    void theItemPageListsTheCreaturesCarryingTheOpenItem()
    {
        showPage(*tools, "ItemPage");
        openItemRow(list("item_ListBox")->item(0)->text());
        QCOMPARE(openItem(*tools)->number, 7);
        QCOMPARE(itemCarriers(), QStringList({"Orc (equip. 3)", "Orc (inv. 6)", "Orc_Chefe (inv. 1)"}));
        QCOMPARE(list("ListWhereUsedItem")->item(0)->toolTip(), QStringLiteral("Orc, equipamento 3"));
        QCOMPARE(list("ListWhereUsedItem")->item(2)->toolTip(), QStringLiteral("Orc_Chefe, inventário 1"));
        openItemRow(list("item_ListBox")->item(1)->text());
        QCOMPARE(itemCarriers(), QStringList({"Orc (inv. 7)"}));

        doubleClickRow(list("ListWhereUsedItem"), 0);
        QCOMPARE(currentPage(), QStringLiteral("CreaturePage"));
        QCOMPARE(openCreature(*tools), tools->creatures().find("Orc"));
        QCOMPARE(list("ListBox1")->currentItem()->text(), QStringLiteral("Orc"));
    }

    // The spawn page's typed edits are asked about as a double click on its
    // own list asks; "Cancelar" keeps the entry open.
    void openingAnEntryAsksAboutTypedEdits()
    {
        showPage(*tools, "SpawnPage");
        doubleClickRow(list("ListBoxSpawn"), 1);
        field("EditLeader")->setText("Dragao");
        showPage(*tools, "CreaturePage");
        openCreatureRow("Orc_Chefe");
        doubleClickRow(list("ListWhereUsedCreature"), 0);
        QCOMPARE(recorder->saveQuestions.size(), 1);
        QCOMPARE(openSpawn(*tools), tools->spawns().find(1));
        QCOMPARE(field("EditLeader")->text(), QStringLiteral("Dragao"));
    }

    void theListsFollowEditsAndLoads()
    {
        // A spawn "Confirmar" names Urso.
        showPage(*tools, "SpawnPage");
        doubleClickRow(list("ListBoxSpawn"), 1);
        field("EditLeader")->setText("Urso");
        button("Confirm")->click();
        showPage(*tools, "CreaturePage");
        openCreatureRow("Urso");
        QCOMPARE(creatureUses(), QStringList({"Spawn 1 (líder)"}));

        // Its undo, from the window's history, takes the row away again.
        showPage(*tools, "SpawnPage");
        findControl<QAction>(*tools, "ActionUndo")->trigger();
        showPage(*tools, "CreaturePage");
        settle();
        QCOMPARE(creatureUses(), QStringList());

        // An item put into a slot of the open creature, in memory only.
        button("Invent_2")->click();
        field("itemid")->setText("3");
        button("Save")->click();
        showPage(*tools, "ItemPage");
        openItemRow(list("item_ListBox")->item(1)->text());
        QCOMPARE(itemCarriers(), QStringList({"Orc (inv. 7)", "Urso (inv. 2)"}));

        // A change made while the creature page stays in front (as the
        // window's own actions may make one) shows at once.
        showPage(*tools, "SpawnPage");
        doubleClickRow(list("ListBoxSpawn"), 1);
        field("EditLeader")->setText("Orc");
        showPage(*tools, "CreaturePage");
        openCreatureRow("Orc");
        button("Confirm")->click();
        settle();
        QCOMPARE(creatureUses(),
                 QStringList({"Spawn 0 (seguidor)", "Spawn 1 (líder)", "Spawn 2 (líder)", "Spawn 2 (seguidor)"}));

        // A Load of another spawn list on its page.
        WorkDir::write("NPCGener.txt", spawnEntry(0, {{"Leader", "Urso"}, {"Follower", "Urso"}}));
        showPage(*tools, "SpawnPage");
        recorder->saveAnswers << SaveAnswer::discard;
        button("LoaderSpawn")->click();
        showPage(*tools, "CreaturePage");
        settle();
        QCOMPARE(creatureUses(), QStringList()); // Orc is named no more
        openCreatureRow("Urso");
        QCOMPARE(creatureUses(), QStringList({"Spawn 0 (líder)", "Spawn 0 (seguidor)"}));

        // The list read again from disk (another program changed it) while
        // the creature page stays in front.
        WorkDir::write("NPCGener.txt", spawnEntry(0, {{"Leader", "Orc"}}) + spawnEntry(1, {{"Follower", "Urso"}}));
        QVERIFY(findControl<SpawnPage>(*tools, "SpawnPage")->reloadFromDisk({}, false));
        settle();
        QCOMPARE(creatureUses(), QStringList({"Spawn 1 (seguidor)"}));
    }
};

QTEST_MAIN(WhereUsedTest)
#include "WhereUsedTest.moc"
