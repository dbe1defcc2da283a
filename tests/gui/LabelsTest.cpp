// What the window says beyond its captions: tooltips with the whole text of
// cut list rows, the bit and state of each position button, and the names
// screen readers give the edits.

#include "app/MainWindow.h"
#include "items/Effects.h"
#include "items/Items.h"
#include "ui/ItemSlotDialog.h"

#include "EditorWindow.h"
#include "SpawnListText.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolTip>
#include <memory>

namespace {

// Row 0 has a name and an effect too long for their lists, row 1 ends after a short name, so one
// load gives both a cut row and a whole one.
const char* const kItems = "7,Espada_Longa_Flamejante_do_Dragao,1609.2,10.1.2.0.0,3,1500,6,0,4,"
                           "EF_RESISTENCIA_AO_FOGO_MAXIMA,2,EF_A,1\r\n"
                           "3,Anel\r\n";
const char* const kEffects = "#define EF_A 1\r\n#define EF_RESISTENCIA_AO_FOGO_MAXIMA 2\r\n";
// The two long names go into a single row text, which makes it wider than the spawn list.
const std::string kSpawns = spawnEntry(0, {{"MinuteGenerate", 5}, {"MaxNumMob", 10}, {"Leader", "Mercador_Errante"},
                                           {"Follower", "Guarda_Mercador"}, {"StartX", 4046}, {"StartY", 4009}});

// What hovering over a row shows: the tooltip's text, or nothing.
QString tipOver(QListWidget* list, int row)
{
    // Qt may keep a tooltip on screen for a moment after hideText, so the wait below keeps an old
    // tip from being read as the new one.
    QToolTip::hideText();
    // On a timeout the returned text matches no expected tooltip, so the comparison in the test
    // fails and prints the reason.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the last tooltip stays)");
    // visualRect is in viewport coordinates, which is why the event goes to the viewport and not
    // to the list itself.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // Ten pixels from the left stays inside the viewport even when the row is wider than the list.
    const QPoint at(rect.left() + 10, rect.center().y());
    QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    // sendEvent returns after the event is handled, so the tooltip can be checked at once, without
    // the usual hover delay.
    QApplication::sendEvent(list->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

// Each test gets a new folder, recorder and window from init, loads what it needs through the
// buttons, and finds controls by object name.
class LabelsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<ulv::MainWindow> tools;

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        // The folder comes first because the relative file names below are written into it.
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        WorkDir::write("itemlist.csv", kItems);
        WorkDir::write("ItemEffect.h", kEffects);
        WorkDir::write("NPCGener.txt", kSpawns);
        writeCreature("Lobo", creatureFile("Lobo"));
        tools = openEditor();
    }
    void cleanup()
    {
        // Tooltips belong to the application, not to the window, so one left open would reach the
        // next test.
        QToolTip::hideText();
        // The window goes first, while the recorder and the folder it works with still exist.
        tools.reset();
        recorder.reset();
        dir.reset();
    }

    // A row that the list cuts shows its whole text; a row shown whole shows nothing.
    void cutRowsShowTheirWholeText()
    {
        // Loading the item list takes two presses: the loader button, then Ok to confirm the
        // options.
        findControl<QPushButton>(*tools, "item_LoaderItemList")->click();
        findControl<QPushButton>(*tools, "item_IO_ButtonOk")->click();
        QCOMPARE(tipOver(findControl<QListWidget>(*tools, "item_ListBox"), 0), QStringLiteral("7 - [Espada_Longa_Flamejante_do_Dragao]"));
        QCOMPARE(tipOver(findControl<QListWidget>(*tools, "item_ListBox"), 1), QString());

        // Return opens the current row, so the row is set first; opening it fills the list of
        // effects.
        findControl<QListWidget>(*tools, "item_ListBox")->setCurrentRow(0);
        QTest::keyClick(findControl<QListWidget>(*tools, "item_ListBox"), Qt::Key_Return);
        QCOMPARE(tipOver(findControl<QListWidget>(*tools, "item_ListBoxAdds"), 0), QString());
        // The long effect stands first in kItems but is expected on row 1, so a row number here is
        // not the position in the file.
        QCOMPARE(tipOver(findControl<QListWidget>(*tools, "item_ListBoxAdds"), 1), QStringLiteral("(EF_RESISTENCIA_AO_FOGO_MAXIMA):[2]"));

        // The spawn list is on another page, which has to be in front for its rows to be hovered
        // over; a fresh window starts on the item page.
        showPage(*tools, "SpawnPage");
        findControl<QPushButton>(*tools, "LoaderSpawn")->click();
        QCOMPARE(tipOver(findControl<QListWidget>(*tools, "ListBoxSpawn"), 0), QStringLiteral("0|( 4046, 4009 )|[Mercador_Errante, Guarda_Mercador]"));

        showPage(*tools, "CreaturePage");
        findControl<QPushButton>(*tools, "Button29")->click();
        QCOMPARE(tipOver(findControl<QListWidget>(*tools, "ListBox1"), 0), QString());
    }

    // The same row gets its tooltip once the list is too narrow for it.
    void aRowIsCutOnlyWhenTheListIsNarrower()
    {
        // Nothing is loaded here: the list starts with one placeholder row, and that row is enough
        // for the test.
        QListWidget* list = findControl<QListWidget>(*tools, "ListBox4");
        showPage(*tools, "SkillListPage");
        QCOMPARE(tipOver(list, 0), QString());
        list->resize(60, list->height());
        QCOMPARE(tipOver(list, 0), QStringLiteral("1760 - alma_do_unicormio"));
    }

    void positionButtonsSayTheirBitAndState()
    {
        // No item is open yet, and the button already has a tooltip saying it is off.
        QCOMPARE(findControl<QPushButton>(*tools, "item_pos_BitBtn06")->toolTip(), QStringLiteral("Posição 6 (bit 6): desligada"));
        findControl<QPushButton>(*tools, "item_LoaderItemList")->click();
        findControl<QPushButton>(*tools, "item_IO_ButtonOk")->click();
        findControl<QListWidget>(*tools, "item_ListBox")->setCurrentRow(0); // posMask 6: bits 1 and 2
        QTest::keyClick(findControl<QListWidget>(*tools, "item_ListBox"), Qt::Key_Return);
        // Bit n is worth 1 << n, counted from 0: 6 = 2 + 4 turns on tags 1 and 2, while tag 3 (8)
        // and tag 15 (32768) stay off.
        const struct {
            int tag;
            const char* tip;
        } expected[] = {
            {1, "Posição 1 (bit 1): ligada"},
            {2, "Posição 2 (bit 2): ligada"},
            {3, "Posição 3 (bit 3): desligada"},
            {15, "Posição 15 (bit 15): desligada"},
        };
        for (const auto& e : expected) {
            // The 0 in the name is fixed, not padding: tag 15 gives item_pos_BitBtn015.
            QCOMPARE(findControl<QPushButton>(*tools, QStringLiteral("item_pos_BitBtn0%1").arg(e.tag))->toolTip(), QString::fromUtf8(e.tip));
            QCOMPARE(findControl<QPushButton>(*tools, QStringLiteral("item_pos_BitBtn0%1").arg(e.tag))->accessibleName(), QString::fromUtf8(e.tip));
        }
        // A click turns the bit on and the tooltip must follow at once; clearing the item then
        // turns off a bit that came from the file.
        findControl<QPushButton>(*tools, "item_pos_BitBtn03")->click();
        QCOMPARE(findControl<QPushButton>(*tools, "item_pos_BitBtn03")->toolTip(), QStringLiteral("Posição 3 (bit 3): ligada"));
        findControl<QPushButton>(*tools, "item_ClearItem")->click();
        QCOMPARE(findControl<QPushButton>(*tools, "item_pos_BitBtn01")->toolTip(), QStringLiteral("Posição 1 (bit 1): desligada"));
    }

    // Each edit is named after the label above it or on its left; without a
    // label, after its box or tab; fields sharing a name are numbered.
    void editsAreNamedAfterTheirLabels()
    {
        // The two save position edits share one label and get 1 and 2, while "Valor" stands twice
        // without a number, so equal names are not numbered across the whole window.
        const struct {
            const char* field;
            const char* name;
        } expected[] = {
            {"item_name", "Nome"},
            {"item_meshid", "Mesh id"},
            {"item_req_str", "Str"},
            {"item_Type_ComboBox1", "Tipo do item"},
            {"item_Mvalue", "Valor"},
            {"item_Avalue", "Valor"},
            {"item_IO_EditDir", "Dir"},
            {"item_Editfind", "Lista dos Itens"},
            {"EditMobGold", "gold"},
            {"EditMobResist2", "Trovão"},
            {"EditMobSavePosX", "X Save Pos Y 1"},
            {"EditMobSavePosY", "X Save Pos Y 2"},
            {"EditMobRegister3", "Skills 3"},
            {"SearchMob", "Lista de criaturas 1"},
            {"EditMinuteGenerate", "Gerar por minutos"},
            {"EditFightAction2", "Mensagem 2"},
            {"EditStartY", "Posição 2"},
            {"EditDestRange", "Longitude"},
            {"SearchSpawnLeader", "lider"},
            {"itemid", "ItemID"},
            {"add2", "Add2 1"},
            {"val2", "Add2 2"},
        };
        for (const auto& e : expected) {
            // QWidget is asked for because the table also names a combo box; the search goes down
            // into the item slot dialog, a child of the window.
            const QWidget* field = tools->findChild<QWidget*>(e.field);
            QVERIFY2(field, e.field);
            QCOMPARE(field->accessibleName(), QString::fromUtf8(e.name));
        }
        // None is left without a name.
        for (const QLineEdit* edit : tools->findChildren<QLineEdit*>())
            QVERIFY2(!edit->accessibleName().isEmpty(), qPrintable(edit->objectName()));
    }
};

QTEST_MAIN(LabelsTest)
#include "LabelsTest.moc"
