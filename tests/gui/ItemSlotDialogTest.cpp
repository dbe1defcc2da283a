// The item-slot dialog opened from the creature page's slot buttons: which
// slot each button edits, Salvar / Cancelar / Limpar, and the dialog letting
// go of its slot whenever the open creature changes.

#include "app/MainWindow.h"
#include "creatures/Creatures.h"
#include "ui/ItemSlotDialog.h"

#include "EditorWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <cstring>
#include <memory>

using namespace ulv;

class ItemSlotDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<MainWindow> tools;
    // Borrowed pointer: init() looks the dialog up inside the window, so it is valid only as long
    // as that window lives and must be looked up again for each case.
    ulv::ItemSlotDialog* dialog = nullptr;

    // Gives null when no button has this object name, and callers use the result without a check,
    // so the names must match the window's exactly.
    QPushButton* button(const QString& name) const { return tools->findChild<QPushButton*>(name); }
    // Reads the record in memory, not the creature's file, so a case can see what the dialog wrote
    // before anything is saved to disk. A creature must be open, because the result of
    // openCreature is dereferenced.
    std::string recordBytes(int offset, int size) const
    {
        return imageOf(*openCreature(*tools)).substr(offset, size);
    }
    // Loads the creatures a and b and opens a.
    void openCreatureA()
    {
        // Both files must exist before the load button is clicked. Later cases rely on the order
        // too: row 0 of the list is a and row 1 is the other creature.
        writeCreature("a", creatureFile("a", Random{1}));
        writeCreature("b", creatureFile("b", Random{2}));
        findControl<QPushButton>(*tools, "Button29")->click();
        doubleClickRow(findControl<QListWidget>(*tools, "ListBox1"), 0);
        QVERIFY(openCreature(*tools));
    }
    // Fills the seven edits from texts, which must hold at least seven entries in the order item,
    // add1, val1, add2, val2, add3, val3.
    void type(const QStringList& texts)
    {
        // This is also the order of the bytes in the slot: two for the item, then one for each add
        // and val. The expected byte strings below can therefore be read left to right against the
        // typed texts.
        QLineEdit* edits[] = {findControl<QLineEdit>(*dialog, "itemid"), findControl<QLineEdit>(*dialog, "add1"), findControl<QLineEdit>(*dialog, "val1"), findControl<QLineEdit>(*dialog, "add2"),
                              findControl<QLineEdit>(*dialog, "val2"), findControl<QLineEdit>(*dialog, "add3"), findControl<QLineEdit>(*dialog, "val3")};
        for (int i = 0; i < 7; ++i)
            edits[i]->setText(texts[i]);
    }

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        tools = openEditor("CreaturePage");
        dialog = findControl<ulv::ItemSlotDialog>(*tools, "Item");
    }
    void cleanup()
    {
        tools.reset();
        recorder.reset();
        dir.reset();
    }

    void dialogIsSmallModelessAndOnTop()
    {
        QVERIFY(dialog->isHidden());
        // The dialog must not block the window, since clicking a second slot button while it is
        // open is a supported step.
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->size(), QSize(183, 110));
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Item"));
        QVERIFY(!dialog->editedSlot() && !dialog->editedButton());
    }

    // A slot takes 8 bytes. Equipment starts at 92 and has 16 slots, so inventory starts at 92 +
    // 16 * 8 = 220. Equipment button numbers equal the slot index, with MobID standing for index
    // 0, while inventory buttons count from 1: Invent_64 is index 63, at 220 + 504 = 724.
    void eachButtonEditsItsSlot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("offset");
        QTest::newRow("Mob ID is equipment 0") << "MobID" << 92;
        QTest::newRow("Equip_1 is equipment 1") << "Equip_1" << 92 + 8;
        QTest::newRow("Equip_15 is equipment 15") << "Equip_15" << 92 + 15 * 8;
        QTest::newRow("Invent_1 is inventory 0") << "Invent_1" << 220;
        QTest::newRow("Invent_9 opens the boss tab") << "Invent_9" << 220 + 8 * 8;
        QTest::newRow("Invent_64 is inventory 63") << "Invent_64" << 220 + 63 * 8;
    }
    // Follows one slot all the way: record to edits, edits back to the record through Save, and
    // from there to the file.
    void eachButtonEditsItsSlot()
    {
        QFETCH(QString, name);
        QFETCH(int, offset);
        openCreatureA();
        const std::string before = recordBytes(offset, 8);
        ItemSlot slot;
        // Copying the bytes gives the expected field values without going through the dialog's own
        // code.
        std::memcpy(&slot, before.data(), 8);

        button(name)->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(findControl<QLineEdit>(*dialog, "itemid")->text(), QString::number(slot.item));
        QCOMPARE(findControl<QLineEdit>(*dialog, "add1")->text(), QString::number(slot.add1));
        QCOMPARE(findControl<QLineEdit>(*dialog, "val3")->text(), QString::number(slot.val3));
        QCOMPARE(dialog->editedButton(), button(name));

        // One text for each form a number may take: a leading zero stays decimal, x and $
        // introduce hexadecimal, and a byte accepts both signed and unsigned values, so 200 and
        // -128 are both valid.
        type({"070", "200", "-1", "x7F", "0", "$80", "-128"});
        findControl<QPushButton>(*dialog, "Save")->click();
        QVERIFY(dialog->isHidden());
        QVERIFY(!dialog->editedSlot() && !dialog->editedButton());
        // The item is little-endian: 70 is 46 00. Then 200 gives C8, -1 gives FF, and both $80 and
        // -128 give 80. The explicit length 8 is needed because the literal contains zero bytes
        // that would otherwise end the string.
        QCOMPARE(recordBytes(offset, 8), std::string("\x46\x00\xC8\xFF\x7F\x00\x80\x80", 8));
        // The caption takes the text as typed, not the number reformatted, so the leading zero
        // stays.
        QCOMPARE(button(name)->text(), QStringLiteral("070"));
        QVERIFY(recorder->errors.isEmpty());

        // In the record at once: Salvar todos writes it without the page's Salvar.
        findControl<QPushButton>(*tools, "SaveAllMobs")->click();
        QCOMPARE(readCreature("a").substr(offset, 8), recordBytes(offset, 8));
    }

    void buttonsDoNothingWithoutOpenCreature()
    {
        writeCreature("a", creatureFile("a"));
        // The first pass runs before any list is loaded. The click at its end loads the list, so
        // the second pass covers a loaded list with no creature opened.
        for (int loaded = 0; loaded < 2; ++loaded) {
            for (const char* name : {"MobID", "Equip_1", "Equip_15", "Invent_1", "Invent_64"})
                button(name)->click();
            QVERIFY(dialog->isHidden());
            QVERIFY(!dialog->editedSlot());
            findControl<QPushButton>(*tools, "Button29")->click();
        }
    }

    void conversionErrorKeepsTheFieldsBeforeIt()
    {
        openCreatureA();
        // Invent_6 is inventory index 5, so its slot starts at 260.
        const int offset = 220 + 5 * 8;
        const std::string before = recordBytes(offset, 8);
        const QString caption = button("Invent_6")->text();
        button("Invent_6")->click();
        // The bad text is the fourth one, add2. The item, add1 and val1 before it convert, and the
        // valid texts after it must not be written.
        type({"5", "1", "2", "zz", "9", "9", "9"});
        findControl<QPushButton>(*dialog, "Save")->click();

        QCOMPARE(recorder->errors, QStringList({"'zz' is not a valid integer value"}));
        QVERIFY(dialog->isHidden());
        // Fields are written one by one as they convert: 5 as two bytes, then 1 and 2. The other
        // four bytes keep their old values.
        QCOMPARE(recordBytes(offset, 8), std::string("\x05\x00\x01\x02", 4) + before.substr(4));
        // The caption changes only when the whole save succeeds, so here it still shows the old
        // text although the item number in the record is already 5.
        QCOMPARE(button("Invent_6")->text(), caption);

        // Clicking the slot again refills the edits from the slot.
        button("Invent_6")->click();
        QCOMPARE(findControl<QLineEdit>(*dialog, "itemid")->text(), QStringLiteral("5"));
        // Byte 4 is add2, after two item bytes, add1 and val1. It is shown signed, so a stored C8
        // would read -56.
        QCOMPARE(findControl<QLineEdit>(*dialog, "add2")->text(), QString::number(std::int8_t(before[4])));
    }

    void clearPreparesAnEmptySlotForSalvarOnly()
    {
        openCreatureA();
        const int offset = 92 + 8;
        const std::string before = recordBytes(offset, 8);
        button("Equip_1")->click();
        findControl<QPushButton>(*dialog, "Clear")->click();
        for (QLineEdit* edit : {findControl<QLineEdit>(*dialog, "itemid"), findControl<QLineEdit>(*dialog, "add1"), findControl<QLineEdit>(*dialog, "val1"), findControl<QLineEdit>(*dialog, "add2"), findControl<QLineEdit>(*dialog, "val2"),
                                findControl<QLineEdit>(*dialog, "add3"), findControl<QLineEdit>(*dialog, "val3")})
            QCOMPARE(edit->text(), QStringLiteral("0"));
        QVERIFY(dialog->isVisible());
        // Clear changes only the edits; the record stays as it was until Save.
        QCOMPARE(recordBytes(offset, 8), before);

        findControl<QPushButton>(*dialog, "Cancel")->click();
        QVERIFY(dialog->isHidden());
        QVERIFY(!dialog->editedSlot() && !dialog->editedButton());
        QCOMPARE(recordBytes(offset, 8), before);

        // Cancel let go of the slot, so the button has to be clicked again before Clear and Save
        // have something to act on.
        button("Equip_1")->click();
        findControl<QPushButton>(*dialog, "Clear")->click();
        findControl<QPushButton>(*dialog, "Save")->click();
        QCOMPARE(recordBytes(offset, 8), std::string(8, '\0'));
        QCOMPARE(button("Equip_1")->text(), QStringLiteral("0"));
    }

    void anotherSlotButtonSwitchesTheDialog()
    {
        openCreatureA();
        const std::string first = recordBytes(220, 8);
        const QString firstCaption = button("Invent_1")->text();
        button("Invent_1")->click();
        // This text is never saved: moving to another slot drops it, and the checks below make
        // sure it reaches neither slot.
        findControl<QLineEdit>(*dialog, "itemid")->setText("111");
        button("Invent_2")->click();
        QCOMPARE(dialog->editedButton(), button("Invent_2"));
        findControl<QLineEdit>(*dialog, "itemid")->setText("222");
        findControl<QPushButton>(*dialog, "Save")->click();
        QCOMPARE(recordBytes(220, 8), first);
        // Invent_2 starts 8 bytes after Invent_1, and 222 is DE 00 in little-endian.
        QCOMPARE(recordBytes(228, 2), std::string("\xDE\x00", 2));
        QCOMPARE(button("Invent_1")->text(), firstCaption);
        QCOMPARE(button("Invent_2")->text(), QStringLiteral("222"));
    }

    // The dialog never writes into a record that is gone or no longer open.
    void dialogLetsGoWhenTheOpenCreatureChanges_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("load") << "load";
        QTest::newRow("open another") << "open";
        QTest::newRow("search") << "search";
        QTest::newRow("new") << "new";
        QTest::newRow("delete") << "delete";
    }
    // Leaves an unsaved 999 in the dialog and then changes the open creature in the way the row
    // names. Each way must hide the dialog and clear both its slot and its button.
    void dialogLetsGoWhenTheOpenCreatureChanges()
    {
        QFETCH(QString, action);
        openCreatureA();
        button("Invent_3")->click();
        findControl<QLineEdit>(*dialog, "itemid")->setText("999");
        QVERIFY(dialog->isVisible());

        if (action == "load") {
            findControl<QPushButton>(*tools, "Button29")->click();
        } else if (action == "open") {
            doubleClickRow(findControl<QListWidget>(*tools, "ListBox1"), 1);
        } else if (action == "search") {
            findControl<QLineEdit>(*tools, "SearchMob")->setText("b");
            findControl<QPushButton>(*tools, "Button1")->click();
        } else if (action == "new") {
            findControl<QPushButton>(*tools, "NewMob")->click();
            findControl<QPushButton>(*tools, "NewMob")->click();
        } else {
            findControl<QPushButton>(*tools, "DeleteMob")->click();
        }
        QVERIFY(dialog->isHidden());
        QVERIFY(!dialog->editedSlot() && !dialog->editedButton());
        // click() also works on a button of a hidden dialog, so this really runs the save handler
        // with no slot set.
        findControl<QPushButton>(*dialog, "Save")->click(); // nothing left to write into
        QVERIFY(recorder->errors.isEmpty());
    }

    // Opening the creature that is open already keeps what was typed.
    void dialogKeepsItsEditWhenTheSameCreatureOpensAgain_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("double-click") << "open";
        QTest::newRow("search") << "search";
    }
    // The counterpart of the case above: the dialog must let go only when the creature really
    // changes, not whenever an open action runs.
    void dialogKeepsItsEditWhenTheSameCreatureOpensAgain()
    {
        QFETCH(QString, action);
        openCreatureA();
        button("Invent_3")->click();
        findControl<QLineEdit>(*dialog, "itemid")->setText("999");

        if (action == "open") {
            doubleClickRow(findControl<QListWidget>(*tools, "ListBox1"), 0);
        } else {
            findControl<QLineEdit>(*tools, "SearchMob")->setText("a");
            findControl<QPushButton>(*tools, "Button1")->click();
        }
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->editedButton(), button("Invent_3"));
        QCOMPARE(findControl<QLineEdit>(*dialog, "itemid")->text(), QStringLiteral("999"));
        findControl<QPushButton>(*dialog, "Save")->click();
        // The save must still reach the record after the reopening. Invent_3 is index 2, at 236,
        // and 999 is 3E7 in hexadecimal, stored as E7 03.
        QCOMPARE(recordBytes(220 + 2 * 8, 2), std::string("\xE7\x03", 2));
        QCOMPARE(button("Invent_3")->text(), QStringLiteral("999"));
    }
};

// The macro supplies main() with a QApplication. The .moc include after it is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ItemSlotDialogTest)
#include "ItemSlotDialogTest.moc"
