// The keyboard beside the mouse: Enter on each list opens its entry as the
// double click does, Enter and Escape in the item page's input/output box,
// Ctrl+S on each page's "Salvar" and Ctrl+F on its search field.

#include "app/MainWindow.h"
#include "creatures/Creatures.h"
#include "items/Effects.h"
#include "items/Items.h"
#include "spawns/Spawns.h"

#include "EditorWindow.h"
#include "SpawnListText.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

const char* const kItems = "7,Espada,1609.2,10.1.2.0.0,3,1500,6,0,4,EF_B,2,EF_A,1\r\n"
                           "3,Escudo,.5,.4,9,250,0,12,12\r\n";
const char* const kEffects = "#define EF_A 1\r\n#define EF_B 2\r\n";
const std::string kSpawns =
    spawnEntry(0, {{"MinuteGenerate", 5}, {"MaxNumMob", 10}, {"Leader", "Orc"}, {"StartX", 2100}, {"StartY", 2050}}) +
    spawnEntry(1, {{"MinuteGenerate", 7}, {"MaxNumMob", 3}, {"Leader", "Troll"}, {"StartX", 300}, {"StartY", 400}});

// Finds the first row whose whole text equals text, or gives -1, which setCurrentRow takes as no
// current row.
int rowOf(const QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list->row(found.first());
}

// Sends the main Return key straight to the widget, whether or not it has the focus. A case that
// is about focus has to set or check it itself.
void pressEnter(QWidget* widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<ulv::MainWindow> tools;

    // Loading takes two steps: the first button only opens the input/output box, and its OK button
    // does the loading. The path in the box is left as the window set it.
    void loadItems()
    {
        findControl<QPushButton>(*tools, "item_LoaderItemList")->click();
        findControl<QPushButton>(*tools, "item_IO_ButtonOk")->click();
    }

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        writeCreature("Orc", creatureFile("Orc"));
        writeCreature("Troll", creatureFile("Troll"));
        WorkDir::write("NPCGener.txt", kSpawns);
        WorkDir::write("itemlist.csv", kItems);
        WorkDir::write("ItemEffect.h", kEffects);
        tools = openEditor();
    }
    void cleanup()
    {
        tools.reset();
        recorder.reset();
        dir.reset();
    }

    // Enter opens the selected entry of each list, as a double click on it does.
    void enterOpensTheSelectedEntry()
    {
        findControl<QPushButton>(*tools, "Button29")->click();
        findControl<QListWidget>(*tools, "ListBox1")->setCurrentRow(rowOf(findControl<QListWidget>(*tools, "ListBox1"), "Orc"));
        pressEnter(findControl<QListWidget>(*tools, "ListBox1"));
        QVERIFY(openCreature(*tools));
        QCOMPARE(openCreature(*tools), tools->creatures().find("Orc"));
        QCOMPARE(findControl<QLineEdit>(*tools, "EditMobName")->text(), QStringLiteral("Orc"));

        showPage(*tools, "SpawnPage");
        findControl<QPushButton>(*tools, "LoaderSpawn")->click();
        findControl<QListWidget>(*tools, "ListBoxSpawn")->setCurrentRow(1);
        pressEnter(findControl<QListWidget>(*tools, "ListBoxSpawn"));
        QCOMPARE(openSpawn(*tools), tools->spawns().find(1));
        QCOMPARE(findControl<QLineEdit>(*tools, "EditLeader")->text(), QStringLiteral("Troll"));

        showPage(*tools, "ItemPage");
        loadItems();
        findControl<QListWidget>(*tools, "item_ListBox")->setCurrentRow(1);
        pressEnter(findControl<QListWidget>(*tools, "item_ListBox"));
        QCOMPARE(openItem(*tools), tools->items().find(1));
        QCOMPARE(findControl<QLineEdit>(*tools, "item_name")->text(), QStringLiteral("Escudo"));

        findControl<QListWidget>(*tools, "item_ListBox")->setCurrentRow(0);
        pressEnter(findControl<QListWidget>(*tools, "item_ListBox"));
        findControl<QListWidget>(*tools, "item_ListBoxAdds")->setCurrentRow(1);
        pressEnter(findControl<QListWidget>(*tools, "item_ListBoxAdds"));
        QCOMPARE(findControl<QLabel>(*tools, "item_Label77")->text(), QStringLiteral("EF_B"));
        QCOMPARE(findControl<QLineEdit>(*tools, "item_Mvalue")->text(), QStringLiteral("2"));
        QVERIFY(recorder->messages.isEmpty());
    }

    // Enter runs the very handler of the double click: its message included,
    // and nothing without a selected row.
    void enterRunsTheDoubleClickHandler()
    {
        // The creature list has not been loaded, so this is its only row, and no creature stands
        // behind it. That makes the double click's handler answer with its message, which shows
        // whether Enter reached it.
        findControl<QListWidget>(*tools, "ListBox1")->addItem("Fantasma");
        findControl<QListWidget>(*tools, "ListBox1")->clearSelection();
        pressEnter(findControl<QListWidget>(*tools, "ListBox1"));
        // With no row selected, Enter must not even give the message about an unknown creature.
        QVERIFY(recorder->messages.isEmpty());
        findControl<QListWidget>(*tools, "ListBox1")->setCurrentRow(0);
        pressEnter(findControl<QListWidget>(*tools, "ListBox1"));
        QCOMPARE(recorder->messages, QStringList({"Criatura: Fantasma não identificada."}));
        QVERIFY(!openCreature(*tools));
    }

    void enterAndEscapeAnswerTheInputOutputBox()
    {
        QGroupBox* box = findControl<QGroupBox>(*tools, "Itemlist_Conf_IOBox");
        findControl<QPushButton>(*tools, "item_LoaderItemList")->click();
        // isHidden() reports the box's own state; isVisible() would also depend on its parents
        // being shown.
        QVERIFY(!box->isHidden());
        QCOMPARE(QApplication::focusWidget(), findControl<QLineEdit>(*tools, "item_IO_EditDir"));

        // Escape cancels from any control of the box; nothing is loaded.
        QTest::keyClick(findControl<QRadioButton>(*tools, "item_IO_Radio7xx"), Qt::Key_Escape);
        QVERIFY(box->isHidden());
        // The list holds one row before any load, while the file has two items. A count of 1
        // therefore means nothing was loaded, and the 2 further down means the load took place.
        QCOMPARE(findControl<QListWidget>(*tools, "item_ListBox")->count(), 1);
        QVERIFY(findControl<QGroupBox>(*tools, "item_GroupBox9")->isEnabled());

        // Enter with an empty path says so and keeps the box open.
        findControl<QPushButton>(*tools, "item_LoaderItemList")->click();
        findControl<QLineEdit>(*tools, "item_IO_EditDir")->clear();
        pressEnter(findControl<QLineEdit>(*tools, "item_IO_EditDir"));
        QCOMPARE(recorder->messages, QStringList({"forneça um directorio valido."}));
        QVERIFY(!box->isHidden());

        // Enter on the focused "Cancel" cancels; elsewhere it loads.
        findControl<QPushButton>(*tools, "item_IO_ButtonCancel")->setFocus();
        pressEnter(findControl<QPushButton>(*tools, "item_IO_ButtonCancel"));
        QVERIFY(box->isHidden());
        QCOMPARE(findControl<QListWidget>(*tools, "item_ListBox")->count(), 1);

        findControl<QPushButton>(*tools, "item_LoaderItemList")->click();
        // Typed key by key, so the slash, the dots and the letters must pass through the box's key
        // handling and end up in the field unchanged.
        QTest::keyClicks(findControl<QLineEdit>(*tools, "item_IO_EditDir"), "./itemlist.csv");
        QCOMPARE(findControl<QLineEdit>(*tools, "item_IO_EditDir")->text(), QStringLiteral("./itemlist.csv"));
        pressEnter(findControl<QLineEdit>(*tools, "item_IO_EditDir"));
        QVERIFY(box->isHidden());
        QCOMPARE(findControl<QListWidget>(*tools, "item_ListBox")->count(), 2);
        QCOMPARE(findControl<QPushButton>(*tools, "item_LoaderItemList")->text(), QStringLiteral("ReLoader"));
        // The list has the keyboard: Enter opens its first item.
        QCOMPARE(QApplication::focusWidget(), findControl<QListWidget>(*tools, "item_ListBox"));
        findControl<QListWidget>(*tools, "item_ListBox")->setCurrentRow(0);
        // The key goes to whatever has the focus, so this works only if loading moved the focus to
        // the list.
        pressEnter(QApplication::focusWidget());
        QCOMPARE(openItem(*tools), tools->items().find(0));
        // Still just the message about the empty path; cancelling, loading and opening added none.
        QCOMPARE(recorder->messages.size(), 1);
    }

    void ctrlSPressesTheShownPagesSalvar()
    {
        findControl<QPushButton>(*tools, "LoaderSpawn")->click();
        const struct {
            QWidget* page;
            QAbstractButton* save;
        } pages[] = {
            {findControl<QWidget>(*tools, "CreaturePage"), findControl<QPushButton>(*tools, "SaveMob")},
            {findControl<QWidget>(*tools, "SpawnPage"), findControl<QPushButton>(*tools, "SaveSpawn")},
            {findControl<QWidget>(*tools, "ItemPage"), findControl<QPushButton>(*tools, "item_SaveItemList")},
            {findControl<QWidget>(*tools, "SkillListPage"), findControl<QPushButton>(*tools, "Button16")},
        };
        for (const auto& p : pages) {
            findControl<QTabWidget>(*tools, "PageControl1")->setCurrentWidget(p.page);
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (const auto& other : pages)
                spies.push_back(std::make_unique<QSignalSpy>(other.save, &QAbstractButton::clicked));
            QTest::keyClick(tools.get(), Qt::Key_S, Qt::ControlModifier);
            for (std::size_t i = 0; i < std::size(pages); ++i)
                QCOMPARE(spies[i]->count(), pages[i].save == p.save ? 1 : 0);
        }

        // The creature page's "Salvar" writes the open creature.
        showPage(*tools, "CreaturePage");
        findControl<QPushButton>(*tools, "Button29")->click();
        findControl<QLineEdit>(*tools, "SearchMob")->setText("Troll");
        findControl<QPushButton>(*tools, "Button1")->click();
        findControl<QLineEdit>(*tools, "EditMobGold")->setText("4321");
        QTest::keyClick(findControl<QLineEdit>(*tools, "EditMobGold"), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(mobFromImage(readCreature("Troll")).gold, 4321);

        // While the input/output box is open, "Salvar" is off and so is Ctrl+S.
        showPage(*tools, "ItemPage");
        findControl<QPushButton>(*tools, "item_LoaderItemList")->click();
        QSignalSpy itemSave(findControl<QPushButton>(*tools, "item_SaveItemList"), &QAbstractButton::clicked);
        QTest::keyClick(findControl<QLineEdit>(*tools, "item_IO_EditDir"), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(itemSave.count(), 0);
        QCOMPARE(recorder->messages, QStringList({"Saved 2 spawns.!"})); // from the spawn page's "Salvar"
        QVERIFY(recorder->errors.isEmpty());
    }

    void ctrlFPutsTheCursorInTheSearchField()
    {
        const struct {
            QWidget* page;
            int searchTab;
            QLineEdit* field;
        } pages[] = {
            {findControl<QWidget>(*tools, "CreaturePage"), 0, findControl<QLineEdit>(*tools, "SearchMob")},
            {findControl<QWidget>(*tools, "SpawnPage"), 0, findControl<QLineEdit>(*tools, "SearchSpawnId")},
            {findControl<QWidget>(*tools, "SpawnPage"), 1, findControl<QLineEdit>(*tools, "SearchSpawnX")},
            {findControl<QWidget>(*tools, "SpawnPage"), 3, findControl<QLineEdit>(*tools, "SearchSpawnFollower")},
            {findControl<QWidget>(*tools, "ItemPage"), 0, findControl<QLineEdit>(*tools, "item_Editfind")},
        };
        for (const auto& p : pages) {
            findControl<QTabWidget>(*tools, "PageControl1")->setCurrentWidget(p.page);
            findControl<QTabWidget>(*tools, "SpawnSearchPages")->setCurrentIndex(p.searchTab);
            findControl<QTabWidget>(*tools, "PageControl1")->setFocus();
            QTest::keyClick(tools.get(), Qt::Key_F, Qt::ControlModifier);
            QCOMPARE(QApplication::focusWidget(), p.field);
        }
        // Typing then replaces the whole search text.
        showPage(*tools, "CreaturePage");
        findControl<QLineEdit>(*tools, "SearchMob")->setText("Orc");
        findControl<QTabWidget>(*tools, "PageControl1")->setFocus();
        QTest::keyClick(tools.get(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "Troll");
        QCOMPARE(findControl<QLineEdit>(*tools, "SearchMob")->text(), QStringLiteral("Troll"));
    }
};

// Supplies main() with a QApplication. The .moc include that follows belongs to the Q_OBJECT class
// defined in this .cpp file.
QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
