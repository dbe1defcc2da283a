// Finding entries on the three editing pages: the filter above each list,
// "Procurar" (exact first, then without regard to case), Enter in a search
// field, the spawn page's search tabs, the item page's "Procurar" and "Novo",
// and what the status bar says when nothing is found.

#include "app/MainWindow.h"
#include "creatures/Creatures.h"
#include "items/Items.h"
#include "ui/ItemPage.h"
#include "spawns/Spawns.h"

#include "ChooserRecorder.h"
#include "EditorWindow.h"
#include "LinuxOnly.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <QAction>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>

#include <memory>

using namespace ulv;

namespace {

// Creatures in folder order: two that differ only in case, and a name with accents.
const char* const kCreatures[] = {"A\xE7\xE3o", "Kobold", "Kobold_Rei", "LOBO", "Lobo", "Urso"};

// What a Windows build cannot hold of these files, for the rows that need
// it: LOBO and Lobo are one file there, as Windows names do not differ by
// case. Null for the other rows.
const char* whatWindowsCannotHold()
{
    const QByteArrayView row(QTest::currentDataTag());
    if (row == "either case" || row == "exact before another case" || row == "first in another case")
        return "Windows names do not differ by case: LOBO and Lobo are one file";
    return nullptr;
}

// Entries 0 and 2 start at the same place; entry 2's leader differs from
// entry 0's only in case, and its follower has accents.
const std::string kSpawns =
    spawnEntry(0, {{"Leader", "Orc_Chefe"}, {"Follower", "Orc"}, {"StartX", 2100}, {"StartY", 2050}}) +
    spawnEntry(1, {{"Leader", "Troll"}, {"StartX", 300}, {"StartY", 400}}) +
    spawnEntry(2, {{"Leader", "orc_chefe"}, {"Follower", "A\xE7\xE3o"}, {"StartX", 2100}, {"StartY", 2050}});

const char* const kItems = "7,Espada\r\n"
                           "3,Escudo\r\n"
                           "9,Po\xE7\xE3o\r\n"
                           "12,espada_longa\r\n";

// The texts of the rows the filter shows.
QStringList shownRows(const QListWidget* list)
{
    QStringList rows;
    for (int row = 0; row < list->count(); ++row)
        if (!list->isRowHidden(row))
            rows << list->item(row)->text();
    return rows;
}

} // namespace

class SearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<MainWindow> tools;

    QListWidget* list(const char* name) const { return findControl<QListWidget>(*tools, name); }
    QLineEdit* field(const char* name) const { return findControl<QLineEdit>(*tools, name); }
    QPushButton* button(const char* name) const { return findControl<QPushButton>(*tools, name); }
    QString status() const { return findControl<QStatusBar>(*tools, "StatusBar1")->currentMessage(); }
    int rowOf(const char* listName, const QString& text) const
    {
        const QList<QListWidgetItem*> found = list(listName)->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? -1 : list(listName)->row(found.front());
    }
    Mob* creature(const char* name) const { return tools->creatures().find(name); }
    // The status bar says `expected`; with nothing expected, it says no search found nothing.
    void checkStatus(const QString& expected) const
    {
        if (expected.isEmpty())
            QVERIFY2(!status().startsWith(QStringLiteral("Nenhum")), qPrintable(status()));
        else
            QCOMPARE(status(), expected);
    }

    // Every page loaded, the creature page shown.
    void loadAll()
    {
        button("Button29")->click();
        button("LoaderSpawn")->click();
        button("item_LoaderItemList")->click();
        findControl<QRadioButton>(*tools, "item_IO_RadioCsv")->setChecked(true);
        field("item_IO_EditDir")->setText("./itemlist.csv");
        button("item_IO_ButtonOk")->click();
        showPage(*tools, "CreaturePage");
    }
    void searchCreature(const QString& text)
    {
        field("SearchMob")->setText(text);
        button("Button1")->click();
    }

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        dir = std::make_unique<WorkDir>();
        for (const char* name : kCreatures)
            writeCreature(name, creatureFile(name));
        WorkDir::write("NPCGener.txt", kSpawns);
        WorkDir::write("itemlist.csv", kItems);
        WorkDir::write("ItemEffect.h", "#define EF_A 1\r\n");
        recorder = std::make_unique<MessageRecorder>();
        tools = openEditor("CreaturePage");
    }
    void cleanup()
    {
        tools.reset();
        recorder.reset();
        dir.reset();
    }

    // Typing narrows the list to the rows whose text holds the typed text,
    // whatever its case and accents.
    void filterShowsTheRowsHoldingTheText_data()
    {
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("filterName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        const struct {
            const char* row;
            const char* list;
            const char* filter;
            const char* typed;
            QStringList shown;
        } rows[] = {
            {"part of a name", "ListBox1", "EditFilterCreatures", "kob", {"Kobold", "Kobold_Rei"}},
            {"either case", "ListBox1", "EditFilterCreatures", "lobo", {"LOBO", "Lobo"}},
            {"without accents", "ListBox1", "EditFilterCreatures", "acao", {"Ação"}},
            {"accents typed", "ListBox1", "EditFilterCreatures", "AÇÃ", {"Ação"}},
            {"nothing holds it", "ListBox1", "EditFilterCreatures", "zz", {}},
            {"a spawn's leader",
             "ListBoxSpawn",
             "EditFilterSpawns",
             "ORC_",
             {"0|( 2100, 2050 )|[Orc_Chefe, Orc]", "2|( 2100, 2050 )|[orc_chefe, Ação]"}},
            {"a spawn's place", "ListBoxSpawn", "EditFilterSpawns", "300", {"1|( 300, 400 )|[Troll, ]"}},
            {"an item's name", "item_ListBox", "EditFilterItems", "espada", {"7 - [Espada]", "12 - [espada_longa]"}},
            {"an item's number", "item_ListBox", "EditFilterItems", "9 -", {"9 - [Poção]"}},
            {"an item without accents", "item_ListBox", "EditFilterItems", "pocao", {"9 - [Poção]"}},
        };
        for (const auto& r : rows)
            QTest::newRow(r.row) << QString(r.list) << QString(r.filter) << QString::fromUtf8(r.typed) << r.shown;
    }
    void filterShowsTheRowsHoldingTheText()
    {
        QFETCH(QString, listName);
        QFETCH(QString, filterName);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        if (const char* why = whatWindowsCannotHold())
            ULV_LINUX_ONLY_QTEST(why);
        loadAll();
        QListWidget* rows = list(qPrintable(listName));
        const QStringList all = shownRows(rows);
        QLineEdit* filter = field(qPrintable(filterName));
        QCOMPARE(filter->parentWidget(), rows->parentWidget());
        QCOMPARE(filter->geometry().bottom() < rows->geometry().top(), true);
        QTest::keyClicks(filter, typed);
        QCOMPARE(shownRows(rows), shown);
        // Emptied, the filter shows every row again.
        filter->clear();
        QCOMPARE(shownRows(rows), all);
    }

    // With the filter set, the rows keep their entries: a double click, Enter
    // on the list and Enter in the filter open the entry shown; a selected row
    // that goes out of sight is let go.
    void filteredRowsOpenTheirOwnEntries()
    {
        loadAll();
        QListWidget* creatures = list("ListBox1");
        QTest::keyClicks(field("EditFilterCreatures"), "rei");
        doubleClickRow(creatures, rowOf("ListBox1", "Kobold_Rei"));
        QCOMPARE(openCreature(*tools), creature("Kobold_Rei"));

        field("EditFilterCreatures")->setText("urs");
        QCOMPARE(ulv::selectedRow(creatures), -1);
        QTest::keyClick(creatures, Qt::Key_Return);
        QCOMPARE(openCreature(*tools), creature("Kobold_Rei"));
        QTest::keyClick(field("EditFilterCreatures"), Qt::Key_Return);
        QCOMPARE(openCreature(*tools), creature("Urso"));

        showPage(*tools, "SpawnPage");
        QTest::keyClicks(field("EditFilterSpawns"), "troll");
        QTest::keyClick(field("EditFilterSpawns"), Qt::Key_Return);
        QCOMPARE(openSpawn(*tools), tools->spawns().find(1));

        showPage(*tools, "ItemPage");
        QTest::keyClicks(field("EditFilterItems"), "escudo");
        QTest::keyClick(field("EditFilterItems"), Qt::Key_Down);
        QCOMPARE(ulv::selectedRow(list("item_ListBox")), 1);
        QTest::keyClick(list("item_ListBox"), Qt::Key_Return);
        QCOMPARE(openItem(*tools), tools->items().find(1));
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());
    }

    // Rows that come while the filter is set are matched as they come; a row
    // the page selects while the filter hides it (a new creature) empties the
    // filter, so that the open entry is in sight; the unsaved marks stay.
    void filterFollowsTheRowsOfTheList()
    {
        QTest::keyClicks(field("EditFilterCreatures"), "kob");
        button("Button29")->click();
        QCOMPARE(shownRows(list("ListBox1")), QStringList({"Kobold", "Kobold_Rei"}));

        button("NewMob")->click();
        field("NameOnUseMob")->setText("Zebra");
        button("NewMob")->click();
        QCOMPARE(field("EditFilterCreatures")->text(), QString());
        QCOMPARE(shownRows(list("ListBox1")).size(), list("ListBox1")->count());
        QCOMPARE(openCreature(*tools), creature("Zebra"));

        QListWidgetItem* zebra = list("ListBox1")->item(rowOf("ListBox1", "Zebra"));
        QVERIFY(zebra->font().bold() && zebra->font().italic());
        QTest::keyClicks(field("EditFilterCreatures"), "zeb");
        QCOMPARE(shownRows(list("ListBox1")), QStringList({"Zebra"}));
        QVERIFY(zebra->font().bold() && zebra->font().italic());

        // "Confirmar" refills the spawn list; the filter goes on.
        showPage(*tools, "SpawnPage");
        button("LoaderSpawn")->click();
        QTest::keyClicks(field("EditFilterSpawns"), "orc");
        doubleClickRow(list("ListBoxSpawn"), 2);
        button("Confirm")->click();
        QCOMPARE(shownRows(list("ListBoxSpawn")).size(), 2);
    }

    // Another folder starts the pages afresh, their filters too.
    void anotherFolderEmptiesTheFilters()
    {
        loadAll();
        for (const char* name : {"EditFilterCreatures", "EditFilterSpawns", "EditFilterItems"})
            field(name)->setText("zz");
        WorkDir::write("outro/NPCGener.txt", kSpawns);
        ChooserRecorder choosers;
        choosers.onServerFolder = [](const QString&) { return QStringLiteral("outro"); };
        findControl<QAction>(*tools, "OpenFolder")->trigger();
        for (const char* name : {"EditFilterCreatures", "EditFilterSpawns", "EditFilterItems"})
            QCOMPARE(field(name)->text(), QString());
        QCOMPARE(shownRows(list("ListBoxSpawn")), QStringList({"0 - ( 2096, 2096 )[AAAAAAAAAAAAAAAA]"}));
        QCOMPARE(shownRows(list("item_ListBox")), QStringList({"1760 - alma_do_unicormio"}));
    }

    // "Procurar" opens the entry of exactly the text; without one, the first
    // that differs from it only in case; without that, the status bar says so.
    void procurarFindsExactlyThenWithoutCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened"); // empty: none
        const struct {
            const char* row;
            const char* typed;
            const char* opened;
        } rows[] = {
            {"exact", "Kobold", "Kobold"},
            {"other case", "urso", "Urso"},
            {"exact before another case", "Lobo", "Lobo"},
            {"first in another case", "lobo", "LOBO"},
            {"accents are not case", "Acao", ""},
            {"part of a name", "Kob", ""},
        };
        for (const auto& r : rows)
            QTest::newRow(r.row) << QString(r.typed) << QString(r.opened);
    }
    void procurarFindsExactlyThenWithoutCase()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        if (const char* why = whatWindowsCannotHold())
            ULV_LINUX_ONLY_QTEST(why);
        loadAll();
        searchCreature(typed);
        if (opened.isEmpty()) {
            QVERIFY(!openCreature(*tools));
            QCOMPARE(status(), QStringLiteral("Nenhuma criatura com \"%1\".").arg(typed));
        } else {
            QCOMPARE(openCreature(*tools), creature(qPrintable(opened)));
            QCOMPARE(ulv::selectedRow(list("ListBox1")), rowOf("ListBox1", opened));
            QCOMPARE(field("EditMobName")->text(), opened);
        }
        QVERIFY(recorder->messages.isEmpty());
    }

    // Enter in each search field presses its own "procurar".
    void enterPressesTheFieldsSearchButton_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("buttonName");
        const struct {
            const char* row;
            const char* page;
            const char* field;
            const char* button;
        } rows[] = {
            {"creatures", "CreaturePage", "SearchMob", "Button1"},
            {"spawn id", "SpawnPage", "SearchSpawnId", "SearchSpawnIdButton"},
            {"spawn x", "SpawnPage", "SearchSpawnX", "SearchSpawnPosButton"},
            {"spawn y", "SpawnPage", "SearchSpawnY", "SearchSpawnPosButton"},
            {"spawn leader", "SpawnPage", "SearchSpawnLeader", "SearchSpawnLeaderButton"},
            {"spawn follower", "SpawnPage", "SearchSpawnFollower", "SearchSpawnFollowerButton"},
            {"items", "ItemPage", "item_Editfind", "item_findButton"},
        };
        for (const auto& r : rows)
            QTest::newRow(r.row) << QString(r.page) << QString(r.field) << QString(r.button);
    }
    void enterPressesTheFieldsSearchButton()
    {
        QFETCH(QString, page);
        QFETCH(QString, fieldName);
        QFETCH(QString, buttonName);
        showPage(*tools, page);
        QWidget* tab = field(qPrintable(fieldName))->parentWidget();
        if (auto* tabs = tools->findChild<QTabWidget*>("SpawnSearchPages"); tabs && tabs->indexOf(tab) >= 0)
            tabs->setCurrentWidget(tab);
        QSignalSpy clicks(button(qPrintable(buttonName)), &QAbstractButton::clicked);
        QTest::keyClick(field(qPrintable(fieldName)), Qt::Key_Return);
        QCOMPARE(clicks.count(), 1);
    }

    // As typed: "urso" and Enter open Urso; the note of a search that found
    // nothing goes with the next one that finds.
    void enterInTheCreatureSearchOpensIt()
    {
        loadAll();
        QTest::keyClicks(field("SearchMob"), "ursinho");
        QTest::keyClick(field("SearchMob"), Qt::Key_Return);
        QCOMPARE(status(), QStringLiteral("Nenhuma criatura com \"ursinho\"."));
        field("SearchMob")->clear();
        QTest::keyClicks(field("SearchMob"), "urso");
        QTest::keyClick(field("SearchMob"), Qt::Key_Return);
        QCOMPARE(openCreature(*tools), creature("Urso"));
        QCOMPARE(status(), QString());
    }

    // Each search tab finds by its caption: the id, the start position, the
    // leader, the follower; entries found one per click, in turn.
    void spawnTabsFindTheirEntries_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("opened"); // one per click; -1: none
        QTest::addColumn<QString>("status");    // after the last click
        const struct {
            const char* row;
            const char* field;
            const char* button;
            const char* typed;
            QList<int> opened;
            const char* status;
        } rows[] = {
            {"id", "SearchSpawnId", "SearchSpawnIdButton", "2", {2, 2}, ""},
            {"id not there", "SearchSpawnId", "SearchSpawnIdButton", "9", {-1}, "Nenhum spawn com o id 9."},
            {"id not a number", "SearchSpawnId", "SearchSpawnIdButton", "0a", {-1}, "\"0a\" não é um número."},
            {"place, in turn", "SearchSpawnX", "SearchSpawnPosButton", "2100", {0, 2, 0}, ""},
            {"place not there", "SearchSpawnX", "SearchSpawnPosButton", "1", {-1}, "Nenhum spawn começa em (1, 2050)."},
            {"leader exact", "SearchSpawnLeader", "SearchSpawnLeaderButton", "orc_chefe", {2, 2}, ""},
            {"leader in another case", "SearchSpawnLeader", "SearchSpawnLeaderButton", "ORC_CHEFE", {0, 2}, ""},
            {"follower with accents", "SearchSpawnFollower", "SearchSpawnFollowerButton", "ação", {2}, ""},
            {"leader not there",
             "SearchSpawnLeader",
             "SearchSpawnLeaderButton",
             "Orc",
             {-1},
             "Nenhum spawn com o líder \"Orc\"."},
        };
        for (const auto& r : rows)
            QTest::newRow(r.row) << QString(r.field) << QString(r.button) << QString::fromUtf8(r.typed) << r.opened
                                 << QString::fromUtf8(r.status);
    }
    void spawnTabsFindTheirEntries()
    {
        QFETCH(QString, fieldName);
        QFETCH(QString, buttonName);
        QFETCH(QString, typed);
        QFETCH(QList<int>, opened);
        QFETCH(QString, status);
        loadAll();
        showPage(*tools, "SpawnPage");
        field("SearchSpawnY")->setText("2050");
        field(qPrintable(fieldName))->setText(typed);
        for (int number : opened) {
            button(qPrintable(buttonName))->click();
            QCOMPARE(openSpawn(*tools), number < 0 ? nullptr : tools->spawns().find(number));
            if (number >= 0)
                QCOMPARE(ulv::selectedRow(list("ListBoxSpawn")), number);
        }
        checkStatus(status);
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());
    }

    // A number finds an item by its number, any other text by its name:
    // exactly, then without regard to case.
    void itemProcurarFindsByNumberOrName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("opened"); // the key; -1: none
        QTest::addColumn<QString>("status");
        const struct {
            const char* row;
            const char* typed;
            int opened;
            const char* status;
        } rows[] = {
            {"number", "3", 1, ""},
            {"number not there", "0", -1, "Nenhum item com o número 0."},
            {"name", "espada_longa", 3, ""},
            {"name in another case", "ESPADA", 0, ""},
            {"name with accents", "Poção", 2, ""},
            {"name not there", "Lança", -1, "Nenhum item com \"Lança\"."},
        };
        for (const auto& r : rows)
            QTest::newRow(r.row) << QString::fromUtf8(r.typed) << r.opened << QString::fromUtf8(r.status);
    }
    void itemProcurarFindsByNumberOrName()
    {
        QFETCH(QString, typed);
        QFETCH(int, opened);
        QFETCH(QString, status);
        loadAll();
        showPage(*tools, "ItemPage");
        field("item_Editfind")->setText(typed);
        button("item_findButton")->click();
        QCOMPARE(openItem(*tools), opened < 0 ? nullptr : tools->items().find(opened));
        if (opened >= 0) {
            QCOMPARE(ulv::selectedRow(list("item_ListBox")), opened);
            QCOMPARE(field("item_name")->text(), QString::fromLatin1(tools->items().find(opened)->name.c_str()));
        }
        checkStatus(status);
    }

    // "Novo" adds an item with the next free number at the end of the list,
    // open and not yet written.
    void itemNovoTakesTheNextFreeNumber_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("added");
        const struct {
            const char* row;
            const char* list;
            const char* added;
        } rows[] = {
            {"after the highest", kItems, "13 - []"},
            {"an empty list", "", "1 - []"},
            {"the highest is the largest", "2147483647,Max\r\n1,Um\r\n3,Tres\r\n", "2 - []"},
        };
        for (const auto& r : rows)
            QTest::newRow(r.row) << QString::fromLatin1(r.list) << QString(r.added);
    }
    void itemNovoTakesTheNextFreeNumber()
    {
        QFETCH(QString, list);
        QFETCH(QString, added);
        WorkDir::write("itemlist.csv", list.toLatin1().toStdString());
        loadAll();
        showPage(*tools, "ItemPage");
        const int before = this->list("item_ListBox")->count();
        QVERIFY(!findControl<ItemPage>(*tools, "ItemPage")->unsavedWork().any());
        button("item_NewItem")->click();
        QListWidget* rows = this->list("item_ListBox");
        QCOMPARE(rows->count(), static_cast<int>(tools->items().items().size()));
        QCOMPARE(rows->count(), before + 1);
        QCOMPARE(rows->item(rows->count() - 1)->text(), added);
        QCOMPARE(ulv::selectedRow(rows), rows->count() - 1);
        QCOMPARE(openItem(*tools), tools->items().find(rows->count() - 1));
        QCOMPARE(findControl<QLabel>(*tools, "item_LabelStatusLoader")->text(), QString::number(rows->count()));
        QVERIFY(findControl<ItemPage>(*tools, "ItemPage")->unsavedWork().any());
    }

    void itemNovoWantsAList()
    {
        showPage(*tools, "ItemPage");
        button("item_NewItem")->click();
        QCOMPARE(list("item_ListBox")->count(), 1);
        QVERIFY(!openItem(*tools));
        QCOMPARE(status(), QStringLiteral("Carregue uma lista de itens antes de criar um item."));
    }

    // An entry found by a search opens as a double click opens it: typed
    // edits of the open entry are asked about first, and "Cancelar" keeps it.
    void searchesAskBeforeTypedEditsGo()
    {
        loadAll();
        searchCreature("Kobold");
        field("EditMobGold")->setText("4321");
        searchCreature("urso");
        QCOMPARE(recorder->saveQuestions, QStringList({"As alterações de Kobold não foram salvas."}));
        QCOMPARE(openCreature(*tools), creature("Kobold"));
        QCOMPARE(ulv::selectedRow(list("ListBox1")), rowOf("ListBox1", "Kobold"));

        showPage(*tools, "SpawnPage");
        field("SearchSpawnId")->setText("1");
        button("SearchSpawnIdButton")->click();
        field("EditMaxNumMob")->setText("77");
        field("SearchSpawnId")->setText("2");
        button("SearchSpawnIdButton")->click();
        QCOMPARE(recorder->saveQuestions.size(), 2);
        QCOMPARE(recorder->saveQuestions.last(), QStringLiteral("As alterações de Spawn 1 não foram salvas."));
        QCOMPARE(openSpawn(*tools), tools->spawns().find(1));

        showPage(*tools, "ItemPage");
        field("item_Editfind")->setText("Escudo");
        button("item_findButton")->click();
        field("item_gold")->setText("5");
        field("item_Editfind")->setText("Espada");
        button("item_findButton")->click();
        button("item_NewItem")->click();
        QCOMPARE(recorder->saveQuestions.mid(2), QStringList({"As alterações de Escudo não foram salvas.",
                                                              "As alterações de Escudo não foram salvas."}));
        QCOMPARE(openItem(*tools), tools->items().find(1));
        QCOMPARE(tools->items().items().size(), std::size_t{4});

        // "Descartar" lets the search open what it found.
        recorder->saveAnswers = {SaveAnswer::discard};
        button("item_findButton")->click();
        QCOMPARE(openItem(*tools), tools->items().find(0));
    }
};

QTEST_MAIN(SearchTest)
#include "SearchTest.moc"
