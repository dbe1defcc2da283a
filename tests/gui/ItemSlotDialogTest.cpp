// The item-slot dialog opened from the creature page's slot buttons: which
// slot each button edits, Salvar / Cancelar / Limpar, and the dialog letting
// go of its slot whenever the open creature changes.

#include "app/Unit1.h"
#include "creatures/Creatures.h"
#include "ui/Unit2.h"

#include "GuiSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <cstring>
#include <memory>

class ItemSlotDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<TTools> tools;
    TItem* dialog = nullptr;

    QPushButton* button(const QString& name) const { return tools->findChild<QPushButton*>(name); }
    std::string recordBytes(int offset, int size) const
    {
        return imageOf(*tools->currentMob).substr(offset, size);
    }
    // Loads the creatures a and b and opens a.
    void openCreatureA()
    {
        writeCreature("a", creatureBytes("a", 1));
        writeCreature("b", creatureBytes("b", 2));
        tools->Button29->click();
        doubleClickRow(tools->ListBox1, 0);
        QVERIFY(tools->currentMob);
    }
    void type(const QStringList& texts)
    {
        QLineEdit* edits[] = {dialog->itemid, dialog->add1, dialog->val1, dialog->add2,
                              dialog->val2, dialog->add3, dialog->val3};
        for (int i = 0; i < 7; ++i)
            edits[i]->setText(texts[i]);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        tools = std::make_unique<TTools>();
        dialog = tools->Item;
        tools->PageControl1->setCurrentWidget(tools->CreaturePage);
        tools->show();
        QVERIFY(QTest::qWaitForWindowExposed(tools.get()));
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
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->size(), QSize(183, 110));
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Item"));
        QVERIFY(!dialog->targetSlot && !dialog->targetButton);
    }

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
    void eachButtonEditsItsSlot()
    {
        QFETCH(QString, name);
        QFETCH(int, offset);
        openCreatureA();
        const std::string before = recordBytes(offset, 8);
        ItemSlot slot;
        std::memcpy(&slot, before.data(), 8);

        button(name)->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->itemid->text(), QString::number(slot.item));
        QCOMPARE(dialog->add1->text(), QString::number(slot.add1));
        QCOMPARE(dialog->val3->text(), QString::number(slot.val3));
        QCOMPARE(dialog->targetButton, button(name));

        type({"070", "200", "-1", "x7F", "0", "$80", "-128"});
        dialog->Save->click();
        QVERIFY(dialog->isHidden());
        QVERIFY(!dialog->targetSlot && !dialog->targetButton);
        QCOMPARE(recordBytes(offset, 8), std::string("\x46\x00\xC8\xFF\x7F\x00\x80\x80", 8));
        QCOMPARE(button(name)->text(), QStringLiteral("070"));
        QVERIFY(recorder->errors.isEmpty());

        // In the record at once: Salvar todos writes it without the page's Salvar.
        tools->SaveAllMobs->click();
        QCOMPARE(readCreature("a").substr(offset, 8), recordBytes(offset, 8));
    }

    void buttonsDoNothingWithoutOpenCreature()
    {
        writeCreature("a", creatureBytes("a"));
        for (int loaded = 0; loaded < 2; ++loaded) {
            for (const char* name : {"MobID", "Equip_1", "Equip_15", "Invent_1", "Invent_64"})
                button(name)->click();
            QVERIFY(dialog->isHidden());
            QVERIFY(!dialog->targetSlot);
            tools->Button29->click();
        }
    }

    void conversionErrorKeepsTheFieldsBeforeIt()
    {
        openCreatureA();
        const int offset = 220 + 5 * 8;
        const std::string before = recordBytes(offset, 8);
        const QString caption = button("Invent_6")->text();
        button("Invent_6")->click();
        type({"5", "1", "2", "zz", "9", "9", "9"});
        dialog->Save->click();

        QCOMPARE(recorder->errors, QStringList({"'zz' is not a valid integer value"}));
        QVERIFY(dialog->isHidden());
        QCOMPARE(recordBytes(offset, 8), std::string("\x05\x00\x01\x02", 4) + before.substr(4));
        QCOMPARE(button("Invent_6")->text(), caption);

        // Clicking the slot again refills the edits from the slot.
        button("Invent_6")->click();
        QCOMPARE(dialog->itemid->text(), QStringLiteral("5"));
        QCOMPARE(dialog->add2->text(), QString::number(std::int8_t(before[4])));
    }

    void clearPreparesAnEmptySlotForSalvarOnly()
    {
        openCreatureA();
        const int offset = 92 + 8;
        const std::string before = recordBytes(offset, 8);
        button("Equip_1")->click();
        dialog->Clear->click();
        for (QLineEdit* edit : {dialog->itemid, dialog->add1, dialog->val1, dialog->add2, dialog->val2,
                                dialog->add3, dialog->val3})
            QCOMPARE(edit->text(), QStringLiteral("0"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(recordBytes(offset, 8), before);

        dialog->Cancel->click();
        QVERIFY(dialog->isHidden());
        QVERIFY(!dialog->targetSlot && !dialog->targetButton);
        QCOMPARE(recordBytes(offset, 8), before);

        button("Equip_1")->click();
        dialog->Clear->click();
        dialog->Save->click();
        QCOMPARE(recordBytes(offset, 8), std::string(8, '\0'));
        QCOMPARE(button("Equip_1")->text(), QStringLiteral("0"));
    }

    void anotherSlotButtonSwitchesTheDialog()
    {
        openCreatureA();
        const std::string first = recordBytes(220, 8);
        const QString firstCaption = button("Invent_1")->text();
        button("Invent_1")->click();
        dialog->itemid->setText("111");
        button("Invent_2")->click();
        QCOMPARE(dialog->targetButton, button("Invent_2"));
        dialog->itemid->setText("222");
        dialog->Save->click();
        QCOMPARE(recordBytes(220, 8), first);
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
    void dialogLetsGoWhenTheOpenCreatureChanges()
    {
        QFETCH(QString, action);
        openCreatureA();
        button("Invent_3")->click();
        dialog->itemid->setText("999");
        QVERIFY(dialog->isVisible());

        if (action == "load") {
            tools->Button29->click();
        } else if (action == "open") {
            doubleClickRow(tools->ListBox1, 1);
        } else if (action == "search") {
            tools->SearchMob->setText("b");
            tools->Button1->click();
        } else if (action == "new") {
            tools->NewMob->click();
            tools->NewMob->click();
        } else {
            tools->DeleteMob->click();
        }
        QVERIFY(dialog->isHidden());
        QVERIFY(!dialog->targetSlot && !dialog->targetButton);
        dialog->SaveClick(); // nothing left to write into
        QVERIFY(recorder->errors.isEmpty());
    }

    // Opening the creature that is open already keeps what was typed.
    void dialogKeepsItsEditWhenTheSameCreatureOpensAgain_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("double-click") << "open";
        QTest::newRow("search") << "search";
    }
    void dialogKeepsItsEditWhenTheSameCreatureOpensAgain()
    {
        QFETCH(QString, action);
        openCreatureA();
        button("Invent_3")->click();
        dialog->itemid->setText("999");

        if (action == "open") {
            doubleClickRow(tools->ListBox1, 0);
        } else {
            tools->SearchMob->setText("a");
            tools->Button1->click();
        }
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->targetButton, button("Invent_3"));
        QCOMPARE(dialog->itemid->text(), QStringLiteral("999"));
        dialog->Save->click();
        QCOMPARE(recordBytes(220 + 2 * 8, 2), std::string("\xE7\x03", 2));
        QCOMPARE(button("Invent_3")->text(), QStringLiteral("999"));
    }
};

QTEST_MAIN(ItemSlotDialogTest)
#include "ItemSlotDialogTest.moc"
