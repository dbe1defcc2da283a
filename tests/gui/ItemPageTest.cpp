// The "Itemlist" page driven through its widgets: loading through the
// input/output box, opening, confirming and clearing an item, its adds and
// its positions, and the file "Salvar" writes.

#include "app/MainWindow.h"
#include "items/Effects.h"
#include "items/Items.h"
#include "platform/SafeSave.h"

#include "EditorWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <filesystem>
#include <memory>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

// Two items of the read layout: the first with every field and its adds out
// of name order, the second with a type and an effect type beyond the boxes.
const char* const kList = "7,Espada,1609.2,10.1.2.0.0,3,1500,6,0,4,EF_B,2,EF_A,1\r\n"
                          "3,Escudo,.5,.4,9,250,0,12,12\r\n"
                          "7,Anel\r\n";

// The names stand out of order so that the sorted box can be told from file order: EF_AA falls
// between EF_A and EF_B, and lower-case "aa" comes last because the sort goes by character code.
const char* const kEffects = "#define EF_B 2\r\n"
                             "#define EF_A 1\r\n"
                             "#define EF_C 3\r\n"
                             "#define aa 5\r\n"
                             "#define EF_AA 4\r\n";

// Row texts from top to bottom, so one comparison checks number, order and wording of the rows
// together. An empty list gives an empty QStringList.
QStringList rowsOf(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

QStringList entriesOf(const QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

// The files "Salvar" wrote: the list's name followed by "[seconds]".
std::vector<std::string> savedFiles()
{
    // Looks in the current directory, the same place the tests reach with plain names such as
    // "itemlist.csv". Directory order is unspecified, so a caller may index the result only after
    // checking that it holds one file.
    std::vector<std::string> files;
    // The "[" in the prefix keeps the source list "itemlist.csv" itself out of the result.
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().starts_with("itemlist.csv["))
            files.push_back(entry.path().filename().string());
    return files;
}

} // namespace

// Each test gets a fresh directory, recorder and window from init(), acts on widgets found by
// object name, then checks two sides: what the page shows and what the record behind it holds. The
// helpers below hide the widget names that recur.
class ItemPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    // Declared between the directory and the window, so that even without cleanup() the members
    // would be destroyed window first, then recorder, then directory.
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<MainWindow> tools;

    // Runs the whole dialogue: open the box, choose a layout, enter the path, press OK. A null
    // `layout` means CSV, so a failed findChild passed in here would quietly test the CSV layout
    // instead. The helper checks no outcome; a refused load simply leaves the box open.
    void load(QRadioButton* layout = nullptr, const QString& path = QStringLiteral("./itemlist.csv"))
    {
        findControl<QPushButton>(*tools, "item_LoaderItemList")->click();
        (layout ? layout : findControl<QRadioButton>(*tools, "item_IO_RadioCsv"))->setChecked(true);
        findControl<QLineEdit>(*tools, "item_IO_EditDir")->setText(path);
        findControl<QPushButton>(*tools, "item_IO_ButtonOk")->click();
    }
    void open(int row) { doubleClickRow(findControl<QListWidget>(*tools, "item_ListBox"), row); }
    // `key` is the item's place in the list, from 0, not the number in the file's first column,
    // which may repeat: 7 is both record(0) and record(2). The result of find() is dereferenced
    // unchecked, so the key must exist.
    Item& record(int key) { return *tools->items().find(key); }
    QStringList adds() const { return rowsOf(findControl<QListWidget>(*tools, "item_ListBoxAdds")); }
    // Selects without a double-click, so the add shown under "Modificar" stays as it was. Tests
    // use this to make the selected row and the label differ.
    void selectAdd(int row) { findControl<QListWidget>(*tools, "item_ListBoxAdds")->setCurrentRow(row); }
    // findText() gives -1 for a name that is not in the box, which would clear the choice, so the
    // header with that name has to be loaded first.
    void chooseEffect(const QString& name)
    {
        QComboBox* box = findControl<QComboBox>(*tools, "item_addslist_ComboBox1");
        box->setCurrentIndex(box->findText(name));
    }
    // QIcon has no comparison of its own, so icons are rendered at 16 pixels and compared as
    // images. The button icons in positions() must be rendered at the same size.
    QImage glyph(QStyle::StandardPixmap kind) const
    {
        return tools->style()->standardIcon(kind).pixmap(16).toImage();
    }
    // One character per position button, tag 1 first: '1' on (kind OK with
    // the OK glyph), '0' off (kind Cancel with the Cancel glyph), '?' else.
    QString positions() const
    {
        // Character n-1 stands for tag n, and tag n for bit n of the item's mask; bit 0 has no
        // button. A mask of 6 is 2 + 4, bits 1 and 2, and so reads "110000000000000".
        QString shown;
        for (int tag = 1; tag <= 15; ++tag) {
            // The "0" is a fixed part of the name, not padding: tag 3 gives item_pos_BitBtn03 and
            // tag 15 gives item_pos_BitBtn015.
            const QPushButton* button = findControl<QPushButton>(*tools, QStringLiteral("item_pos_BitBtn0%1").arg(tag));
            const QString kind = button->property("Kind").toString();
            const QImage image = button->icon().pixmap(16).toImage();
            // The property and the picture must agree, and a caption on the button counts as wrong
            // too. A button whose kind changed but whose icon did not shows up as '?' and fails
            // the comparison.
            if (!button->text().isEmpty())
                shown += '?';
            else if (kind == "OK" && image == glyph(QStyle::SP_DialogOkButton))
                shown += '1';
            else if (kind == "Cancel" && image == glyph(QStyle::SP_DialogCancelButton))
                shown += '0';
            else
                shown += '?';
        }
        return shown;
    }
    void clickPosition(int tag) { findControl<QPushButton>(*tools, QStringLiteral("item_pos_BitBtn0%1").arg(tag))->click(); }
    // The boxes that are expected to be enabled again once the input/output box closes, whether
    // through a good load or through Cancel.
    QList<QGroupBox*> fiveBoxes() const
    {
        return {findControl<QGroupBox>(*tools, "item_GroupBox21"), findControl<QGroupBox>(*tools, "item_GroupBox24"), findControl<QGroupBox>(*tools, "item_GroupBox26"), findControl<QGroupBox>(*tools, "item_GroupBox27"),
                findControl<QGroupBox>(*tools, "item_GroupBox9")};
    }

private slots:
    // Qt Test runs this once, before the first init(), so the settings are switched before any
    // window is opened.
    void initTestCase() { useOwnSettings(); }
    // Runs before every test function and again before every data row, so no row sees what another
    // one changed.
    void init()
    {
        // The directory comes first because the two files are written into it, and the recorder
        // comes before the window so that a message raised while the window opens is caught as
        // well.
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        WorkDir::write("itemlist.csv", kList);
        WorkDir::write("ItemEffect.h", kEffects);
        tools = openEditor("ItemPage");
    }
    // Qt Test calls this after a failed test too. QVERIFY and QCOMPARE leave the test function at
    // the first failure, so anything that must be undone belongs here and not at the end of a
    // test.
    void cleanup()
    {
        // Lifts the limit set by saveThatCannotWriteSaysSoAndLeavesNoFile(); left in place it
        // would reach the saves of later tests.
        ulv::setWriteLimitForTesting(-1);
        // The window goes while its message sink still exists; the recorder then puts the previous
        // sink back, and the directory goes last, when nothing uses its files any more.
        tools.reset();
        recorder.reset();
        dir.reset();
    }

    // Nothing is open before the first load: the placeholder row names no
    // record, and the record actions leave the page as it is.
    void beforeAnyLoadNothingIsOpen()
    {
        QVERIFY(findControl<QGroupBox>(*tools, "Itemlist_Conf_IOBox")->isHidden());
        QCOMPARE(findControl<QLineEdit>(*tools, "item_IO_EditDir")->text(), QStringLiteral("./itemlist.csv"));
        // "lol" is the entry the box holds until effect names replace it. It is listed but not
        // chosen, hence the empty current text below.
        QCOMPARE(entriesOf(findControl<QComboBox>(*tools, "item_addslist_ComboBox1")), QStringList({"lol"}));
        QCOMPARE(findControl<QComboBox>(*tools, "item_addslist_ComboBox1")->currentText(), QString());
        QVERIFY(tools->effects().names().empty()); // the effect names are still to be read

        open(0);
        QCOMPARE(recorder->messages, QStringList({"0Item: 1760 - alma_do_unicormio não identificado."}));
        QVERIFY(!openItem(*tools));

        // Position, add and confirm are each tried with no item open. They must neither change a
        // widget nor speak up: the message count at the end is still the 1 from the double-click.
        clickPosition(1);
        findControl<QPushButton>(*tools, "item_insertAdd")->click();
        findControl<QPushButton>(*tools, "item_SaveItem")->click();
        QCOMPARE(positions(), QStringLiteral("000000000000000"));
        QCOMPARE(findControl<QLabel>(*tools, "item_posLabel77")->text(), QStringLiteral("0"));
        QVERIFY(findControl<QListWidget>(*tools, "item_ListBoxAdds")->count() == 0);
        QCOMPARE(recorder->messages.size(), 1);
    }

    void loadFillsTheListAndReadsTheEffectNamesOnce()
    {
        // The steps are spelled out instead of calling load(), so that the state between opening
        // the box and pressing OK can be checked. Layout and path keep their defaults, which must
        // therefore be enough for a load.
        findControl<QPushButton>(*tools, "item_LoaderItemList")->click();
        QVERIFY(findControl<QGroupBox>(*tools, "Itemlist_Conf_IOBox")->isVisible());
        QVERIFY(!findControl<QGroupBox>(*tools, "item_GroupBox21")->isEnabled());
        QVERIFY(!findControl<QGroupBox>(*tools, "item_GroupBox9")->isEnabled());
        findControl<QPushButton>(*tools, "item_IO_ButtonOk")->click();

        QVERIFY(findControl<QGroupBox>(*tools, "Itemlist_Conf_IOBox")->isHidden());
        for (QGroupBox* box : fiveBoxes())
            QVERIFY(box->isEnabled());
        QCOMPARE(findControl<QPushButton>(*tools, "item_LoaderItemList")->text(), QStringLiteral("ReLoader"));
        // Both items numbered 7 stay, in file order: a repeated number neither merges nor replaces
        // an item.
        QCOMPARE(rowsOf(findControl<QListWidget>(*tools, "item_ListBox")), QStringList({"7 - [Espada]", "3 - [Escudo]", "7 - [Anel]"}));
        QCOMPARE(findControl<QLabel>(*tools, "item_LabelStatusLoader")->text(), QStringLiteral("3"));
        QCOMPARE(entriesOf(findControl<QComboBox>(*tools, "item_addslist_ComboBox1")), QStringList({"EF_A", "EF_AA", "EF_B", "EF_C", "aa"}));
        QVERIFY(!tools->effects().names().empty());
        // Loading opens nothing by itself, so the fields still show their empty values.
        QVERIFY(!openItem(*tools));
        QCOMPARE(findControl<QLineEdit>(*tools, "item_name")->text(), QString());
        QCOMPARE(findControl<QLineEdit>(*tools, "item_gold")->text(), QStringLiteral("0"));
        QVERIFY(recorder->messages.isEmpty());

        // A second load neither reads the header again nor loses the names.
        open(0);
        QVERIFY(openItem(*tools));
        // With the header gone, a second attempt to read it would raise the error message. The
        // empty message list at the end proves that no attempt was made.
        fs::remove("ItemEffect.h");
        WorkDir::write("itemlist.csv", "9,Arco\r\n");
        load();
        QCOMPARE(rowsOf(findControl<QListWidget>(*tools, "item_ListBox")), QStringList({"9 - [Arco]"}));
        QCOMPARE(findControl<QLabel>(*tools, "item_LabelStatusLoader")->text(), QStringLiteral("1"));
        // The five names from the first load survive, while the open item and its adds are dropped
        // along with the old list.
        QCOMPARE(findControl<QComboBox>(*tools, "item_addslist_ComboBox1")->count(), 5);
        QVERIFY(!openItem(*tools));
        QVERIFY(findControl<QListWidget>(*tools, "item_ListBoxAdds")->count() == 0);

        WorkDir::write("itemlist.csv", kList);
        load();
        QCOMPARE(rowsOf(findControl<QListWidget>(*tools, "item_ListBox")), QStringList({"7 - [Espada]", "3 - [Escudo]", "7 - [Anel]"}));
        QVERIFY(recorder->messages.isEmpty());
    }

    // Without the header the list loads all the same, and the next good load
    // tries the header again.
    void missingEffectHeaderIsReportedAndReadLater()
    {
        fs::remove("ItemEffect.h");
        load();
        // The message spells the name "itemEffect.h", while the file on disk is "ItemEffect.h";
        // the comparison is exact, so the two spellings must not be mixed up.
        QCOMPARE(recorder->messages, QStringList({"Ocorreu um erro ao ler o arquivo \"itemEffect.h\"."}));
        QCOMPARE(findControl<QListWidget>(*tools, "item_ListBox")->count(), 3);
        QCOMPARE(entriesOf(findControl<QComboBox>(*tools, "item_addslist_ComboBox1")), QStringList({"lol"}));
        QVERIFY(tools->effects().names().empty()); // the effect names are still to be read

        // Emptied so that the next check speaks for the second load alone.
        recorder->messages.clear();
        WorkDir::write("ItemEffect.h", "#define EF_Z 9\r\n");
        load();
        QVERIFY(recorder->messages.isEmpty());
        // The placeholder "lol" is replaced by the names read, not kept beside them.
        QCOMPARE(entriesOf(findControl<QComboBox>(*tools, "item_addslist_ComboBox1")), QStringList({"EF_Z"}));
    }

    // An item list far larger than any server's is refused by its size at
    // once, and the message says so; the list stays empty.
    void oversizedItemListIsRefusedWithItsSize()
    {
        std::error_code error;
        // The shift is done in uintmax_t because 8 << 30 does not fit a 32-bit int. The error_code
        // form reports failure without throwing, so a file system that cannot hold such a file
        // skips the test instead of failing it.
        fs::resize_file("itemlist.csv", std::uintmax_t(8) << 30, error);
        if (error)
            QSKIP("the file system takes no sparse file of 8 GiB");
        load();
        QCOMPARE(
            recorder->messages,
            QStringList({"./itemlist.csv não pôde ser lido: o arquivo tem 8,0 GiB, mais que o limite de 256 MiB."}));
        QCOMPARE(findControl<QListWidget>(*tools, "item_ListBox")->count(), 0);
        // Refusing the file must not touch it: it keeps its full 8 GiB.
        QCOMPARE(fs::file_size("itemlist.csv"), std::uintmax_t(8) << 30);
    }

    // A header too large to be a table of effects is refused by its size,
    // and the message says so.
    void oversizedEffectHeaderIsRefusedWithItsSize()
    {
        // One byte over the limit is the smallest size refused. The message speaks of 17 MiB
        // because the size is rounded up, which keeps it from reading "16 MiB, more than 16 MiB".
        fs::resize_file("ItemEffect.h", Effects::kMaxFileSize + 1);
        load();
        QCOMPARE(recorder->messages,
                 QStringList({"Ocorreu um erro ao ler o arquivo \"itemEffect.h\".\n"
                              "o arquivo tem 17 MiB, mais que os 16 MiB que uma tabela de efeitos pode ter"}));
        // The effect table is separate from the list: its refusal leaves the 3 items loaded.
        QCOMPARE(findControl<QListWidget>(*tools, "item_ListBox")->count(), 3);
        QVERIFY(tools->effects().names().empty());
    }

    void failedLoadKeepsTheBoxOpenAndDropsTheOpenItem_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // Tells the two kinds of failure apart. An empty path is refused before anything is read,
        // so the old list and the open item survive; a file that fails to read has already cost
        // the page its old list.
        QTest::addColumn<bool>("storeEmptied");
        QTest::newRow("empty path") << "item_IO_RadioCsv" << "" << "forneça um directorio valido." << false;
        QTest::newRow("binary layout") << "item_IO_RadioBin" << "./itemlist.csv" << "Ocorreu um Erro ao ler o arquivo." << true;
        QTest::newRow("XML layout") << "item_IO_RadioXml" << "./itemlist.csv" << "Ocorreu um Erro ao ler o arquivo." << true;
    }
    void failedLoadKeepsTheBoxOpenAndDropsTheOpenItem()
    {
        QFETCH(QString, layout);
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(bool, storeEmptied);
        // A good load and an open item come first, so that the failing load has something to lose.
        load();
        open(0);
        QCOMPARE(adds().size(), 2);

        // The layout name comes from the data row, so it is looked up directly. It has to match a
        // real radio button, since load() takes null as CSV.
        load(tools->findChild<QRadioButton*>(layout), path);
        QCOMPARE(recorder->messages, QStringList({message}));
        QVERIFY(findControl<QGroupBox>(*tools, "Itemlist_Conf_IOBox")->isVisible());
        QVERIFY(!findControl<QGroupBox>(*tools, "item_GroupBox21")->isEnabled());
        QVERIFY(!findControl<QGroupBox>(*tools, "item_GroupBox9")->isEnabled());
        QCOMPARE(openItem(*tools) == nullptr, storeEmptied);
        QCOMPARE(findControl<QListWidget>(*tools, "item_ListBox")->count(), storeEmptied ? 0 : 3);
        QCOMPARE(findControl<QLabel>(*tools, "item_LabelStatusLoader")->text(), QString::number(storeEmptied ? 0 : 3));
        QCOMPARE(adds().size(), storeEmptied ? 0 : 2);
        QCOMPARE(int(tools->items().items().size()), storeEmptied ? 0 : 3);

        // Cancel closes the box and enables the page again even after a failed load, without a
        // further message.
        findControl<QPushButton>(*tools, "item_IO_ButtonCancel")->click();
        QVERIFY(findControl<QGroupBox>(*tools, "Itemlist_Conf_IOBox")->isHidden());
        for (QGroupBox* box : fiveBoxes())
            QVERIFY(box->isEnabled());
        QCOMPARE(recorder->messages.size(), 1);
    }

    void openShowsTheItem()
    {
        load();
        open(0);
        // Compared by address: the page works on the stored record itself, which is why position
        // and add changes take effect without "Confirmar".
        QCOMPARE(openItem(*tools), &record(0));
        QCOMPARE(findControl<QLineEdit>(*tools, "item_name")->text(), QStringLiteral("Espada"));
        // The layout read here has no mesh id column: 1609.2 follows the name directly. The field
        // therefore shows 0.
        QCOMPARE(findControl<QLineEdit>(*tools, "item_meshid")->text(), QStringLiteral("0"));
        QCOMPARE(findControl<QLineEdit>(*tools, "item_gold")->text(), QStringLiteral("1500"));
        QCOMPARE(findControl<QComboBox>(*tools, "item_Type_ComboBox1")->currentText(), QStringLiteral("C"));
        QCOMPARE(findControl<QComboBox>(*tools, "item_Effect_ComboBox1")->currentText(), QStringLiteral("Legendario"));
        const QStringList requirements = {findControl<QLineEdit>(*tools, "item_req_lvl")->text(), findControl<QLineEdit>(*tools, "item_req_str")->text(),
                                          findControl<QLineEdit>(*tools, "item_req_int")->text(), findControl<QLineEdit>(*tools, "item_req_dex")->text(),
                                          findControl<QLineEdit>(*tools, "item_req_cons")->text()};
        // The column 10.1.2.0.0 is split at its dots into level, strength, intelligence, dexterity
        // and constitution, in that order.
        QCOMPARE(requirements, QStringList({"10", "1", "2", "0", "0"}));
        QCOMPARE(adds(), QStringList({"(EF_A):[1]", "(EF_B):[2]"}));
        QCOMPARE(positions(), QStringLiteral("110000000000000"));
        QCOMPARE(findControl<QLabel>(*tools, "item_posLabel77")->text(), QStringLiteral("6"));

        // Type 9 and effect type 12 choose no entry: the boxes keep theirs,
        // and "Confirmar" stores those.
        open(1);
        QCOMPARE(findControl<QLineEdit>(*tools, "item_transform")->text(), QStringLiteral("12"));
        // Index 3 and, below, index 4 are left over from the first item, whose columns held type 3
        // and effect type 4.
        QCOMPARE(findControl<QComboBox>(*tools, "item_Type_ComboBox1")->currentIndex(), 3);
        QCOMPARE(findControl<QComboBox>(*tools, "item_Effect_ComboBox1")->currentIndex(), 4);
        findControl<QPushButton>(*tools, "item_SaveItem")->click();
        // The file's 9 and 12 are gone from the record after this, replaced by 3 and 4, although
        // nobody touched the boxes.
        QCOMPARE(record(1).type, 3);
        QCOMPARE(record(1).effectType, 4);
    }

    void confirmStoresEachFieldWithItsWidth_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        // The value read back as a signed number. Text above a 16-bit field's signed range wraps:
        // 65535 and $FFFF become -1, and 32768 becomes -32768. Hexadecimal may be written with $,
        // 0x or x, so "x10" is 16, and leading spaces or a plus sign are accepted.
        QTest::addColumn<int>("stored");
        QTest::newRow("mesh id, 16 bits unsigned") << "item_meshid" << "65535" << -1;
        QTest::newRow("transform, hex") << "item_transform" << "$FFFF" << -1;
        // The LL and the cast give the column the int it was declared with; without them the
        // literal 2147483648 would be too large for int and the expression would have a wider
        // type.
        QTest::newRow("gold, 32 bits") << "item_gold" << "-2147483648" << int(-2147483648LL);
        QTest::newRow("gold, 0x hex") << "item_gold" << "0x7FFFFFFF" << 2147483647;
        QTest::newRow("level, leading spaces") << "item_req_lvl" << "  65535" << -1;
        QTest::newRow("strength") << "item_req_str" << "32768" << -32768;
        QTest::newRow("intelligence") << "item_req_int" << "+5" << 5;
        QTest::newRow("dexterity") << "item_req_dex" << "-7" << -7;
        QTest::newRow("constitution") << "item_req_cons" << "x10" << 16;
    }
    void confirmStoresEachFieldWithItsWidth()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(int, stored);
        load();
        open(0);
        tools->findChild<QLineEdit*>(control)->setText(text);
        // The name changes in every row, which shows that underscore, plus sign and digits are
        // allowed and that the list row is refilled after a full confirm.
        findControl<QLineEdit>(*tools, "item_name")->setText(QStringLiteral("Espada_Longa+9"));
        findControl<QPushButton>(*tools, "item_SaveItem")->click();

        const Item& item = record(0);
        // The fields are widened to int with their sign, so one comparison serves both widths. A
        // control name missing from this map makes at() throw.
        const std::map<QString, int> fields = {
            {"item_meshid", item.meshId},    {"item_transform", item.transform}, {"item_gold", item.gold},
            {"item_req_lvl", item.reqLevel}, {"item_req_str", item.reqStr},      {"item_req_int", item.reqInt},
            {"item_req_dex", item.reqDex},   {"item_req_cons", item.reqCons},
        };
        QCOMPARE(fields.at(control), stored);
        QCOMPARE(item.name, std::string("Espada_Longa+9"));
        QCOMPARE(rowsOf(findControl<QListWidget>(*tools, "item_ListBox")).at(0), QStringLiteral("7 - [Espada_Longa+9]"));
        QVERIFY(recorder->errors.isEmpty());
        QVERIFY(recorder->messages.isEmpty());
    }

    // A bad number stops the copy at its edit: the fields before it are
    // stored, the ones after it are not. The list is not refilled, so the row
    // shows what the last refill wrote until the next one.
    void confirmStopsAtAnEditThatIsNoNumber()
    {
        load();
        open(0);
        // Name and mesh id are copied before gold, type and level after it. Changing all five
        // shows exactly where the copy stops.
        findControl<QLineEdit>(*tools, "item_name")->setText(QStringLiteral("Novo_Nome"));
        findControl<QLineEdit>(*tools, "item_meshid")->setText(QStringLiteral("33"));
        findControl<QLineEdit>(*tools, "item_gold")->setText(QStringLiteral("1 2"));
        findControl<QComboBox>(*tools, "item_Type_ComboBox1")->setCurrentIndex(7);
        findControl<QLineEdit>(*tools, "item_req_lvl")->setText(QStringLiteral("99"));
        findControl<QPushButton>(*tools, "item_SaveItem")->click();

        QCOMPARE(recorder->errors, QStringList({"'1 2' is not a valid integer value"}));
        const Item& item = record(0);
        QCOMPARE(item.name, std::string("Novo_Nome"));
        QCOMPARE(item.meshId, 33);
        QCOMPARE(item.gold, 1500);
        // The box says 7 and the level edit 99, but neither is reached, so 3 and 10 from the file
        // remain.
        QCOMPARE(item.type, 3);
        QCOMPARE(item.reqLevel, 10);
        QCOMPARE(rowsOf(findControl<QListWidget>(*tools, "item_ListBox")), QStringList({"7 - [Espada]", "3 - [Escudo]", "7 - [Anel]"}));

        // Only the bad edit is corrected; the others still hold their new text, and this confirm
        // runs to the end and refills the list.
        findControl<QLineEdit>(*tools, "item_gold")->setText(QStringLiteral("12"));
        findControl<QPushButton>(*tools, "item_SaveItem")->click();
        QCOMPARE(recorder->errors.size(), 1);
        QCOMPARE(rowsOf(findControl<QListWidget>(*tools, "item_ListBox")), QStringList({"7 - [Novo_Nome]", "3 - [Escudo]", "7 - [Anel]"}));
    }

    // A space or a comma would split the name into two columns of the file.
    void confirmRefusesANameThatSplitsColumns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("space") << "Espada Longa";
        QTest::newRow("comma") << "Espada,Longa";
        QTest::newRow("trailing space") << "Espada ";
    }
    void confirmRefusesANameThatSplitsColumns()
    {
        QFETCH(QString, name);
        load();
        open(0);
        // A full copy, so the comparison at the end covers every field the record compares,
        // including the gold edited below. The name is checked before anything is stored, so even
        // the valid gold of 9 must not get in.
        const Item before = record(0);
        findControl<QLineEdit>(*tools, "item_name")->setText(name);
        findControl<QLineEdit>(*tools, "item_gold")->setText(QStringLiteral("9"));
        findControl<QPushButton>(*tools, "item_SaveItem")->click();
        QCOMPARE(recorder->messages, QStringList({QStringLiteral("Nome de item inválido: %1.").arg(name)}));
        QVERIFY(record(0) == before);
    }

    void clearThenConfirmStoresEmptyFieldsButKeepsPositionsAndAdds()
    {
        load();
        open(0);
        // Empties the widgets and nothing else: the item stays open and its record is unchanged
        // until "Confirmar".
        findControl<QPushButton>(*tools, "item_ClearItem")->click();
        QCOMPARE(findControl<QLineEdit>(*tools, "item_name")->text(), QString());
        QCOMPARE(findControl<QLineEdit>(*tools, "item_req_lvl")->text(), QStringLiteral("0"));
        QCOMPARE(findControl<QComboBox>(*tools, "item_Type_ComboBox1")->currentIndex(), 0);
        QCOMPARE(positions(), QStringLiteral("000000000000000"));
        QCOMPARE(findControl<QLabel>(*tools, "item_posLabel77")->text(), QStringLiteral("0"));
        QVERIFY(findControl<QListWidget>(*tools, "item_ListBoxAdds")->count() == 0);
        QCOMPARE(openItem(*tools), &record(0));
        QCOMPARE(record(0).posMask, 6);

        // Button 1 shows off though its bit is set: a click sets it again.
        clickPosition(1);
        // The click follows what the button shows, not the bit: showing off, it switches on, and 6
        // | 2 is still 6. Flipping the bit would have given 4. Button 2 goes on showing off
        // although its bit is set, while the label gives the record's full mask.
        QCOMPARE(record(0).posMask, 6);
        QCOMPARE(positions(), QStringLiteral("100000000000000"));
        QCOMPARE(findControl<QLabel>(*tools, "item_posLabel77")->text(), QStringLiteral("6"));

        findControl<QPushButton>(*tools, "item_SaveItem")->click();
        const Item& item = record(0);
        QCOMPARE(item.name, std::string());
        QCOMPARE(item.gold, 0);
        QCOMPARE(item.type, 0);
        QCOMPARE(item.reqLevel, 0);
        // 1609 comes from the column 1609.2. Clearing and confirming leave it alone, just as they
        // leave the mask and the adds.
        QCOMPARE(item.dotFirst, 1609);
        QCOMPARE(int(item.adds.size()), 2);
        QCOMPARE(rowsOf(findControl<QListWidget>(*tools, "item_ListBox")).at(0), QStringLiteral("7 - []"));
        // The refill after "Confirmar" leaves no row selected.
        QCOMPARE(ulv::selectedRow(findControl<QListWidget>(*tools, "item_ListBox")), -1);
    }

    // The edit takes 27 characters from the keyboard, but a longer name read
    // from the file is shown whole and kept by "Confirmar".
    void longerNameFromTheFileIsKept()
    {
        const std::string name(30, 'n');
        WorkDir::write("itemlist.csv", "5," + name + "\r\n");
        load();
        open(0);
        // QLineEdit cuts text set by code to its maximum length as well, so the limit of 27 must
        // give way for this name of 30 characters. The clear button below brings it back.
        QCOMPARE(findControl<QLineEdit>(*tools, "item_name")->text(), QString::fromStdString(name));
        findControl<QPushButton>(*tools, "item_SaveItem")->click();
        QCOMPARE(record(0).name, name);
        findControl<QPushButton>(*tools, "item_ClearItem")->click();
        QCOMPARE(findControl<QLineEdit>(*tools, "item_name")->maxLength(), 27);
    }

    // Adds change in the record at once and are always listed in name order.
    void addsAreAddedChangedAndDeletedInNameOrder()
    {
        load();
        open(0);
        QCOMPARE(adds(), QStringList({"(EF_A):[1]", "(EF_B):[2]"}));

        chooseEffect("EF_C");
        findControl<QLineEdit>(*tools, "item_Avalue")->setText("3");
        findControl<QPushButton>(*tools, "item_insertAdd")->click();
        chooseEffect("EF_AA");
        // Adds are stored as signed 16-bit values, so 65535 is listed as -1. The edit keeps the
        // text as typed.
        findControl<QLineEdit>(*tools, "item_Avalue")->setText("65535");
        findControl<QPushButton>(*tools, "item_insertAdd")->click();
        QCOMPARE(adds(), QStringList({"(EF_A):[1]", "(EF_AA):[-1]", "(EF_B):[2]", "(EF_C):[3]"}));
        QCOMPARE(findControl<QComboBox>(*tools, "item_addslist_ComboBox1")->currentText(), QStringLiteral("EF_AA"));
        QCOMPARE(findControl<QLineEdit>(*tools, "item_Avalue")->text(), QStringLiteral("65535"));

        // An add the item already has is refused, not overwritten: the value stays 2 and the 9 is
        // dropped.
        chooseEffect("EF_B");
        findControl<QLineEdit>(*tools, "item_Avalue")->setText("9");
        findControl<QPushButton>(*tools, "item_insertAdd")->click();
        QCOMPARE(recorder->messages, QStringList({"o item ja possui este add Registrado."}));
        QCOMPARE(record(0).adds.at("EF_B"), 2);

        // Row 2 is EF_B by now, because EF_AA was sorted in before it.
        doubleClickRow(findControl<QListWidget>(*tools, "item_ListBoxAdds"), 2);
        QCOMPARE(findControl<QLabel>(*tools, "item_Label77")->text(), QStringLiteral("EF_B"));
        QCOMPARE(findControl<QLineEdit>(*tools, "item_Mvalue")->text(), QStringLiteral("2"));

        // "Confirmar" changes the selected row's add, whatever the label says.
        selectAdd(0);
        // The label still says EF_B, yet -5 must land in EF_A, the add of the selected row 0.
        findControl<QLineEdit>(*tools, "item_Mvalue")->setText("-5");
        findControl<QPushButton>(*tools, "Button6")->click();
        QCOMPARE(adds(), QStringList({"(EF_A):[-5]", "(EF_AA):[-1]", "(EF_B):[2]", "(EF_C):[3]"}));
        QCOMPARE(findControl<QLabel>(*tools, "item_Label77")->text(), QStringLiteral("EF_B"));

        selectAdd(0);
        findControl<QPushButton>(*tools, "item_deleteAdd")->click();
        QCOMPARE(adds(), QStringList({"(EF_AA):[-1]", "(EF_B):[2]", "(EF_C):[3]"}));
        // Deleting resets the "Modificar" part to its neutral label and an empty value, even
        // though the add it showed, EF_B, was not the one deleted.
        QCOMPARE(findControl<QLabel>(*tools, "item_Label77")->text(), QStringLiteral("ADD TYPE"));
        QCOMPARE(findControl<QLineEdit>(*tools, "item_Mvalue")->text(), QString());
        QCOMPARE(int(record(0).adds.size()), 3);
        QCOMPARE(recorder->messages.size(), 1);
    }

    // Another item shows in every box: its adds, and no add of the item
    // before chosen in "Modificar".
    void openingAnotherItemShowsItInEveryBox()
    {
        load();
        open(0);
        doubleClickRow(findControl<QListWidget>(*tools, "item_ListBoxAdds"), 1);
        QCOMPARE(findControl<QLabel>(*tools, "item_Label77")->text(), QStringLiteral("EF_B"));
        QCOMPARE(findControl<QLineEdit>(*tools, "item_Mvalue")->text(), QStringLiteral("2"));

        open(1);
        QCOMPARE(adds(), QStringList());
        QCOMPARE(findControl<QLabel>(*tools, "item_Label77")->text(), QStringLiteral("ADD TYPE"));
        QCOMPARE(findControl<QLineEdit>(*tools, "item_Mvalue")->text(), QString());
        // Its "Confirmar" has no add to change, and no value of the other item's.
        findControl<QPushButton>(*tools, "Button6")->click();
        QVERIFY(record(1).adds.empty());
        QCOMPARE(record(0).adds.at("EF_B"), 2);
        // No error is reported for the empty value because the selected row is looked at first.
        // With a row selected, the same empty edit is an error, as
        // addEditsThatCannotApplyChangeNothing() shows.
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());
    }

    void addEditsThatCannotApplyChangeNothing()
    {
        load();
        open(0);
        const Item before = record(0);

        // With no effect chosen the insert is dropped silently; it adds nothing to the errors
        // compared below.
        findControl<QComboBox>(*tools, "item_addslist_ComboBox1")->setCurrentIndex(-1); // shows "Indefinido"
        findControl<QPushButton>(*tools, "item_insertAdd")->click();
        chooseEffect("EF_C");
        findControl<QLineEdit>(*tools, "item_Avalue")->setText("3a");
        findControl<QPushButton>(*tools, "item_insertAdd")->click();
        selectAdd(1);
        findControl<QLineEdit>(*tools, "item_Mvalue")->setText("");
        findControl<QPushButton>(*tools, "Button6")->click();
        QCOMPARE(recorder->errors, QStringList({"'3a' is not a valid integer value", "'' is not a valid integer value"}));

        // No row selected: nothing to act on.
        findControl<QListWidget>(*tools, "item_ListBoxAdds")->clearSelection();
        findControl<QPushButton>(*tools, "item_deleteAdd")->click();
        QVERIFY(record(0) == before);

        // A row beyond the item's adds names the row and changes nothing.
        record(0).adds.erase("EF_B");
        selectAdd(1);
        findControl<QPushButton>(*tools, "item_deleteAdd")->click();
        findControl<QLineEdit>(*tools, "item_Mvalue")->setText("1");
        findControl<QPushButton>(*tools, "Button6")->click();
        // One message from the delete and one from "Confirmar"; both quote the row's text.
        QCOMPARE(recorder->messages, QStringList({"Adds: (EF_B):[2] não identificado.",
                                                  "Adds: (EF_B):[2] não identificado."}));
        QCOMPARE(int(record(0).adds.size()), 1);
    }

    void positionButtonsSwitchTheirBits()
    {
        // Tags run from 1 to 15, so there is no button at either side of that range.
        QVERIFY(!tools->findChild<QPushButton*>("item_pos_BitBtn00"));
        QVERIFY(!tools->findChild<QPushButton*>("item_pos_BitBtn016"));
        QCOMPARE(findControl<QPushButton>(*tools, "item_pos_BitBtn015")->objectName(), QStringLiteral("item_pos_BitBtn015"));
        QCOMPARE(findControl<QPushButton>(*tools, "item_pos_BitBtn03")->geometry(), QRect(88, 152, 57, 89));

        load();
        open(0);
        // The clicks build on each other, starting from mask 6. Tag 3 adds 8 and gives 14; tag 1
        // takes 2 away and gives 12. Tag 15 is the sign bit of the 16-bit mask, so 12 becomes 12 -
        // 32768 = -32756, and a second click brings back 12.
        const struct {
            int tag;
            int mask;
            const char* shown;
        } clicks[] = {
            {3, 14, "111000000000000"},
            {1, 12, "011000000000000"},
            {15, -32756, "011000000000001"},
            {15, 12, "011000000000000"},
        };
        for (const auto& c : clicks) {
            clickPosition(c.tag);
            QCOMPARE(record(0).posMask, c.mask);
            QCOMPARE(positions(), QString::fromLatin1(c.shown));
            QCOMPARE(findControl<QLabel>(*tools, "item_posLabel77")->text(), QString::number(c.mask));
        }
    }

    // Of this page only the equipment box offers the window's menu.
    void rightClickOffersTheMenuInTheEquipmentBox_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("offered");
        // This box is named "GroupBox9", without "item_"; the "item_GroupBox9" in fiveBoxes() is a
        // different name.
        QTest::newRow("equipment box") << "GroupBox9" << true;
        // A context menu event that a widget ignores is passed on to its parent, which is how a
        // click on a button can reach the box around it.
        QTest::newRow("position button") << "item_pos_BitBtn03" << true;
        QTest::newRow("adds box") << "item_GroupBox22" << false;
        QTest::newRow("item list") << "item_ListBox" << false;
    }
    void rightClickOffersTheMenuInTheEquipmentBox()
    {
        QFETCH(QString, where);
        QFETCH(bool, offered);
        QWidget* target = tools->findChild<QWidget*>(where);
        QVERIFY(target);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        QCOMPARE(findControl<QMenu>(*tools, "PopupMenu1")->isVisible(), offered);
        // Closes the popup, so that none is left open when cleanup() destroys the window.
        findControl<QMenu>(*tools, "PopupMenu1")->hide();
    }

    // Everything the page changed reaches the new file, which sits beside
    // the list it was read from; the list itself stays as it was.
    void saveWritesTheEditedList()
    {
        load();
        open(0);
        findControl<QLineEdit>(*tools, "item_name")->setText(QStringLiteral("Espadão"));
        findControl<QLineEdit>(*tools, "item_meshid")->setText("33");
        findControl<QPushButton>(*tools, "item_SaveItem")->click();
        // Positions and adds go into the record at once, so these changes need no second
        // "Confirmar" before the save.
        clickPosition(3);
        chooseEffect("aa");
        findControl<QLineEdit>(*tools, "item_Avalue")->setText("-1");
        findControl<QPushButton>(*tools, "item_insertAdd")->click();
        // Leaves the first item for another one; its changes must still be in the saved file.
        open(2);
        clickPosition(15);
        findControl<QPushButton>(*tools, "item_SaveItemList")->click();

        QVERIFY(recorder->messages.isEmpty());
        QCOMPARE(tools->statusBar()->currentMessage(),
                 QString::fromStdString(tools->items().lastSavedFile()) + QStringLiteral(" gravado."));
        const std::vector<std::string> files = savedFiles();
        QCOMPARE(int(files.size()), 1);
        // Unlike the list read, the output has a mesh id after the name, adds in name order and a
        // comma at the end of each line. Missing parts are filled in: .5 becomes 5.0 and .4
        // becomes 4.0.0.0.0. Anel has no dotted values, so those two columns are left out
        // altogether. The letter ã is written as the single byte E3, and tag 15 alone gives the
        // mask -32768.
        QCOMPARE(WorkDir::read(files[0]), std::string("7,Espad\xE3o,33,1609.2,10.1.2.0.0,3,1500,14,0,4,EF_A,1,EF_B,2,aa,-1,\r\n"
                                                      "3,Escudo,0,5.0,4.0.0.0.0,9,250,0,12,12,\r\n"
                                                      "7,Anel,0,0,0,-32768,0,0,\r\n"));
        QCOMPARE(WorkDir::read("itemlist.csv"), std::string(kList));
    }

    void saveThatCannotWriteSaysSoAndLeavesNoFile()
    {
        load();
        // Far too small for this list, so the write fails after the page has already chosen a file
        // name. The limit holds until cleanup() lifts it.
        ulv::setWriteLimitForTesting(10);
        findControl<QPushButton>(*tools, "item_SaveItemList")->click();
        // The name is set even when the save fails, and the message has to quote the same one.
        const QString name = QString::fromStdString(tools->items().lastSavedFile());
        QVERIFY(name.startsWith("./itemlist.csv["));
        QCOMPARE(recorder->messages, QStringList({QStringLiteral("Não foi possível salvar o arquivo %1: disco cheio.").arg(name)}));
        QVERIFY(savedFiles().empty());
        // The two entries are itemlist.csv and ItemEffect.h from init(). The count also rules out
        // a leftover temporary file under some other name, which savedFiles() would not notice.
        QCOMPARE(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(ItemPageTest)
#include "ItemPageTest.moc"
