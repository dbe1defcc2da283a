// Typed numbers against the width of their fields, on every page and in the
// item-slot dialog: a number that fits the field in neither reading of its
// bytes is refused with the field's label and range and changes nothing; a
// value read from a file is shown whole (its start, its whole text as a
// tooltip where the edit is narrower) and written back as it was.

#include "app/MainWindow.h"
#include "creatures/Creatures.h"
#include "items/Items.h"
#include "spawns/Spawns.h"
#include "ui/ItemSlotDialog.h"

#include "EditorWindow.h"
#include "SpawnListText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <climits>
#include <cstring>
#include <memory>

using namespace ulv;

namespace {

// A creature whose numbers sit at the ends of their ranges and whose
// "Skill list" has the longest text its edit shows.
std::string extremeCreature()
{
    Mob m = mobFromImage(creatureFile("mob", Fill{0x80}));
    m.gold = INT32_MAX;
    m.exp = INT32_MIN;
    m.learn = -1032915379;
    m.quest = -32768;
    m.regenHp = 255;
    m.statusCopy.special[0] = 255;
    m.statusCopy.maxHp = 32767;
    m.statusCopy.attackSpeed = -128;
    m.inventory[0] = {-32768, -128, 127, -1, 0, 1, -128};
    return imageOf(m);
}

const char* const kEffects = "#define EF_A 1\r\n#define EF_B 2\r\n";
// Every number the item page shows at an end of its range, most longer than
// their edits' lengths.
const char* const kItems = "2147483647,Espada,-32768.32767,-32768.-32768.32767.-1.-32768,3,-2147483648,-1,-32768,4,"
                           "EF_A,-32768\r\n";
const std::string kSpawns = spawnEntry(0, {{"MinuteGenerate", INT_MIN},
                                           {"MaxNumMob", INT_MAX},
                                           {"MinGroup", -2147483647},
                                           {"MaxGroup", 1000000},
                                           {"Leader", "Mercador_Errante"},
                                           {"Follower", "Guarda"},
                                           {"RouteType", -1},
                                           {"Formation", 2147483647},
                                           {"StartX", 4046},
                                           {"StartY", 4009},
                                           {"StartRange", -2147483648LL},
                                           {"StartWait", 2147483647}});

// Whether the edit shows its whole value: its start is in view (the cursor at
// 0), and either the text fits the edit or its tooltip holds the whole text.
bool showsWhole(const QLineEdit& edit)
{
    if (edit.cursorPosition() != 0)
        return false;
    if (!edit.toolTip().isEmpty())
        return edit.toolTip() == edit.text();
    return edit.fontMetrics().horizontalAdvance(edit.text()) <= edit.contentsRect().width();
}

} // namespace

class FieldRangeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<MainWindow> tools;

    QLineEdit* edit(const QObject& root, const char* name) const { return findControl<QLineEdit>(root, name); }
    void click(const QObject& root, const char* name) const { findControl<QPushButton>(root, name)->click(); }

    void openCreature()
    {
        writeCreature("mob", extremeCreature());
        showPage(*tools, "CreaturePage");
        click(*tools, "Button29");
        doubleClickRow(findControl<QListWidget>(*tools, "ListBox1"), 0);
        QVERIFY(::openCreature(*tools));
    }
    void openItem()
    {
        WorkDir::write("itemlist.csv", kItems);
        WorkDir::write("ItemEffect.h", kEffects);
        showPage(*tools, "ItemPage");
        click(*tools, "item_LoaderItemList");
        click(*tools, "item_IO_ButtonOk");
        findControl<QListWidget>(*tools, "item_ListBox")->setCurrentRow(0);
        QTest::keyClick(findControl<QListWidget>(*tools, "item_ListBox"), Qt::Key_Return);
        QVERIFY(::openItem(*tools));
    }
    void openSpawn()
    {
        WorkDir::write("NPCGener.txt", kSpawns);
        showPage(*tools, "SpawnPage");
        click(*tools, "LoaderSpawn");
        doubleClickRow(findControl<QListWidget>(*tools, "ListBoxSpawn"), 0);
        QVERIFY(::openSpawn(*tools));
    }
    // Every number edit under `root` shows its value whole.
    void checkShownWhole(const QWidget& root, const QStringList& names)
    {
        for (const QString& name : names) {
            const QLineEdit* e = findControl<QLineEdit>(root, name);
            QVERIFY2(showsWhole(*e), qPrintable(name + ": " + e->text() + " / " + e->toolTip()));
        }
    }

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        tools = openEditor();
    }
    void cleanup()
    {
        tools.reset();
        recorder.reset();
        dir.reset();
    }

    // A number beyond both readings of its field's bytes is refused like a
    // text that is no number, and nothing of the record changes; the ends of
    // both readings are taken.
    void numberBeyondItsFieldIsRefused_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("a byte") << "EditMobATTSPEED" << "99999999"
            << "Velocidades: 99999999 não cabe no campo (-128..255)";
        QTest::newRow("past a byte's unsigned end") << "EditMobRace" << "256"
            << "Raça: 256 não cabe no campo (-128..255)";
        QTest::newRow("past a byte's signed end") << "EditMobRegenHP" << "-129"
            << "HP Regen MP: -129 não cabe no campo (-128..255)";
        QTest::newRow("16 bits") << "EditMobLevel" << "70000"
            << "level: 70000 não cabe no campo (-32768..65535)";
        QTest::newRow("16 bits, hex") << "EditMobQuest" << "$10000"
            << "quest: $10000 não cabe no campo (-32768..65535)";
        QTest::newRow("16 bits, its own label") << "EditMobHP" << "65536"
            << "HP: 65536 não cabe no campo (-32768..65535)";
        QTest::newRow("a skill") << "EditMobRegister4" << "-200"
            << "Skills: -200 não cabe no campo (-128..255)";
        QTest::newRow("the last field") << "EditMobResist4" << "1000"
            << "Gelo: 1000 não cabe no campo (-128..255)";
    }
    void numberBeyondItsFieldIsRefused()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, error);
        openCreature();
        const std::string before = imageOf(*::openCreature(*tools));
        edit(*tools, "EditMobName")->setText(QStringLiteral("novo"));
        edit(*tools, "EditMobGold")->setText(QStringLiteral("5"));
        findControl<QLineEdit>(*tools, control)->setText(text);
        click(*tools, "SaveMob");

        QCOMPARE(recorder->errors, QStringList({error}));
        QCOMPARE(imageOf(*::openCreature(*tools)), before);
        QCOMPARE(readCreature("mob"), extremeCreature());
        QCOMPARE(findControl<QLineEdit>(*tools, control)->text(), text);
    }

    // Both readings of the bytes fit: -1 in an unsigned byte is 255, 255 in
    // a signed one is -1, 65535 in 16 signed bits is -1.
    void eitherReadingOfTheBytesFits()
    {
        openCreature();
        edit(*tools, "EditMobRegenHP")->setText(QStringLiteral("-1"));
        edit(*tools, "EditMobATTSPEED")->setText(QStringLiteral("255"));
        edit(*tools, "EditMobLevel")->setText(QStringLiteral("65535"));
        edit(*tools, "EditMobRace")->setText(QStringLiteral("-128"));
        click(*tools, "SaveMob");
        QVERIFY(recorder->errors.isEmpty());
        const Mob saved = mobFromImage(readCreature("mob"));
        QCOMPARE(int(saved.regenHp), 255);
        QCOMPARE(int(saved.status.attackSpeed), -1);
        QCOMPARE(int(saved.status.level), -1);
        QCOMPARE(int(saved.race), -128);
    }

    // The refusal comes before any field is stored, wherever the field is;
    // a text that is no number before it stops the read first, as before.
    void theFirstFaultInOrderDecides()
    {
        openCreature();
        const std::string before = imageOf(*::openCreature(*tools));
        edit(*tools, "EditMobName")->setText(QStringLiteral("novo"));
        edit(*tools, "EditMobRace")->setText(QStringLiteral("7"));
        edit(*tools, "EditMobGold")->setText(QStringLiteral("x"));
        edit(*tools, "EditMobResist4")->setText(QStringLiteral("1000"));
        click(*tools, "SaveMob");
        QCOMPARE(recorder->errors, QStringList({"'x' is not a valid integer value"}));
        QCOMPARE(int(::openCreature(*tools)->race), 7);

        recorder->errors.clear();
        edit(*tools, "EditMobGold")->setText(QStringLiteral("9"));
        edit(*tools, "EditMobRace")->setText(QStringLiteral("8"));
        click(*tools, "SaveMob");
        QCOMPARE(recorder->errors, QStringList({"Gelo: 1000 não cabe no campo (-128..255)"}));
        QCOMPARE(int(::openCreature(*tools)->race), 7);
        QCOMPARE(::openCreature(*tools)->gold, mobFromImage(before).gold);
    }

    void itemPageRefusesANumberBeyondItsField()
    {
        openItem();
        const Item before = *::openItem(*tools);
        edit(*tools, "item_name")->setText(QStringLiteral("Outra"));
        edit(*tools, "item_gold")->setText(QStringLiteral("5"));
        edit(*tools, "item_req_cons")->setText(QStringLiteral("-32769"));
        click(*tools, "item_SaveItem");
        QCOMPARE(recorder->errors, QStringList({"Cons: -32769 não cabe no campo (-32768..65535)"}));
        QVERIFY(*::openItem(*tools) == before);

        recorder->errors.clear();
        edit(*tools, "item_req_cons")->setText(QStringLiteral("0"));
        edit(*tools, "item_meshid")->setText(QStringLiteral("70000"));
        click(*tools, "item_SaveItem");
        QCOMPARE(recorder->errors, QStringList({"Mesh id: 70000 não cabe no campo (-32768..65535)"}));
        QVERIFY(*::openItem(*tools) == before);
    }

    // An add's value is 16 bits, when it is modified and when it is added.
    void addValueBeyondSixteenBitsIsRefused()
    {
        openItem();
        const Item before = *::openItem(*tools);
        findControl<QListWidget>(*tools, "item_ListBoxAdds")->setCurrentRow(0);
        edit(*tools, "item_Mvalue")->setText(QStringLiteral("70000"));
        click(*tools, "Button6");
        QCOMPARE(recorder->errors, QStringList({"Valor: 70000 não cabe no campo (-32768..65535)"}));

        recorder->errors.clear();
        QComboBox* names = findControl<QComboBox>(*tools, "item_addslist_ComboBox1");
        names->setCurrentIndex(names->findText(QStringLiteral("EF_B")));
        edit(*tools, "item_Avalue")->setText(QStringLiteral("-32769"));
        click(*tools, "item_insertAdd");
        QCOMPARE(recorder->errors, QStringList({"Valor: -32769 não cabe no campo (-32768..65535)"}));
        QVERIFY(*::openItem(*tools) == before);

        recorder->errors.clear();
        edit(*tools, "item_Mvalue")->setText(QStringLiteral("65535"));
        click(*tools, "Button6");
        QVERIFY(recorder->errors.isEmpty());
        QCOMPARE(int(::openItem(*tools)->adds.at("EF_A")), -1);
    }

    void slotDialogRefusesANumberBeyondItsField()
    {
        openCreature();
        auto* dialog = findControl<ItemSlotDialog>(*tools, "Item");
        findControl<QPushButton>(*tools, "Invent_1")->click();
        QVERIFY(dialog->isVisible());
        const std::string before = imageOf(*::openCreature(*tools));
        edit(*dialog, "itemid")->setText(QStringLiteral("5"));
        edit(*dialog, "val2")->setText(QStringLiteral("300"));
        click(*dialog, "Save");
        QCOMPARE(recorder->errors, QStringList({"Add2: 300 não cabe no campo (-128..255)"}));
        QCOMPARE(imageOf(*::openCreature(*tools)), before);
    }

    // Opening a record and saving it writes it as it was: no edit's length
    // cuts a value, and every number shows its whole value.
    void creatureWithExtremeValuesIsShownWholeAndSavedAsItWas()
    {
        openCreature();
        QCOMPARE(edit(*tools, "EditMobLearn")->text(), QStringLiteral("-1032915379"));
        QCOMPARE(edit(*tools, "EditMob_Exp")->text(), QStringLiteral("-2147483648"));
        checkShownWhole(*tools, {"EditMobLearn", "EditMobGold", "EditMob_Exp", "EditMobQuest", "EditMobMaxHP",
                                 "EditMobATTSPEED", "EditMobRegenHP", "EditMobSpecial1", "EditMobRegister1"});
        click(*tools, "SaveMob");
        QVERIFY(recorder->errors.isEmpty());
        QCOMPARE(readCreature("mob"), asSaved(extremeCreature()));

        // Typing updates the tooltip: a short value needs none.
        edit(*tools, "EditMobLearn")->setText(QStringLiteral("7"));
        QCOMPARE(edit(*tools, "EditMobLearn")->toolTip(), QString());
    }

    void slotWithExtremeValuesIsSavedAsItWas()
    {
        openCreature();
        auto* dialog = findControl<ItemSlotDialog>(*tools, "Item");
        findControl<QPushButton>(*tools, "Invent_1")->click();
        QCOMPARE(edit(*dialog, "itemid")->text(), QStringLiteral("-32768"));
        checkShownWhole(*dialog, {"itemid", "add1", "val1", "add2", "val3"});
        const std::string before = imageOf(*::openCreature(*tools));
        click(*dialog, "Save");
        QVERIFY(recorder->errors.isEmpty());
        QCOMPARE(imageOf(*::openCreature(*tools)), before);
    }

    void itemWithExtremeValuesIsShownWholeAndSavedAsItWas()
    {
        openItem();
        QCOMPARE(edit(*tools, "item_meshid")->text(), QStringLiteral("0"));
        QCOMPARE(edit(*tools, "item_gold")->text(), QStringLiteral("-2147483648"));
        QCOMPARE(edit(*tools, "item_req_cons")->text(), QStringLiteral("-32768"));
        checkShownWhole(*tools, {"item_gold", "item_transform", "item_req_lvl", "item_req_str", "item_req_dex"});
        const Item before = *::openItem(*tools);
        click(*tools, "item_SaveItem");
        QVERIFY(recorder->errors.isEmpty());
        QVERIFY(*::openItem(*tools) == before);
    }

    void spawnWithExtremeValuesIsShownWholeAndSavedAsItWas()
    {
        openSpawn();
        QCOMPARE(edit(*tools, "EditMinuteGenerate")->text(), QStringLiteral("-2147483648"));
        QCOMPARE(edit(*tools, "EditMaxNumMob")->text(), QStringLiteral("2147483647"));
        checkShownWhole(*tools, {"EditMinuteGenerate", "EditMaxNumMob", "EditMinGroup", "EditMaxGroup", "EditFormation",
                                 "EditRouteType", "EditStartRange", "EditStartWait"});
        Spawn before;
        std::memcpy(&before, ::openSpawn(*tools), sizeof before);
        click(*tools, "Confirm");
        QVERIFY(recorder->errors.isEmpty());
        QVERIFY(std::memcmp(&before, ::openSpawn(*tools), sizeof before) == 0);
    }
};

QTEST_MAIN(FieldRangeTest)
#include "FieldRangeTest.moc"
