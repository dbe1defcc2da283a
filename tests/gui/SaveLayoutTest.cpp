// The layout the item page's "Salvar" writes, chosen in the input/output box:
// the editor's by default, or the server's, byte for byte what
// `ulv items pack --layout read` writes; the choice kept in the settings.

#include "app/MainWindow.h"
#include "items/ItemCsv.h"
#include "items/Items.h"
#include "ui/Settings.h"

#include "EditorWindow.h"

#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <filesystem>
#include <memory>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

// A list the server reads without a fault: every line whole, adds in name
// order, the dot group's second number left out when it is 0.
const char* const kCleanList = "7,Espada,1609.2,10.1.2.0.0,3,1500,6,0,4,EF_A,1,EF_B,2\r\n"
                               "3,Escudo,5,4.0.0.0.0,9,250,0,12,12\r\n"
                               "9,Anel,0,0.0.0.0.0,0,10,0,0,0\r\n";

const char* const kEffects = "#define EF_A 1\r\n"
                             "#define EF_B 2\r\n";

// The one file "Salvar" wrote: the list's name followed by "[seconds]".
std::string savedFile()
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().starts_with("itemlist.csv["))
            files.push_back(entry.path().filename().string());
    return files.size() == 1 ? files[0] : std::string();
}

// Runs `ulv` with `arguments`, its output to `output` when one is given and
// what it says on stderr to `said` when given; its exit code, or -1 when it
// did not end normally.
int runUlv(const QStringList& arguments, const QString& output = QString(), QString* said = nullptr)
{
    QProcess ulv;
    if (!output.isEmpty())
        ulv.setStandardOutputFile(output);
    ulv.start(QStringLiteral(ULV_EXE), arguments);
    if (!ulv.waitForFinished(60000) || ulv.exitStatus() != QProcess::NormalExit)
        return -1;
    if (said)
        *said = QString::fromUtf8(ulv.readAllStandardError());
    return ulv.exitCode();
}

std::string readLayoutOf(const std::map<int, Item>& items)
{
    std::string text;
    std::vector<ReadLayoutFault> faults;
    for (const auto& [key, item] : items)
        appendReadLayoutLine(text, item, faults);
    return faults.empty() ? text : std::string("(faults)");
}

std::string writtenLayoutOf(const std::map<int, Item>& items)
{
    std::string text;
    writeItemLines(items, [&](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

} // namespace

class SaveLayoutTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<MainWindow> tools;

    QComboBox* layoutChoice() const { return findControl<QComboBox>(*tools, "ComboSaveLayout"); }
    void load()
    {
        findControl<QPushButton>(*tools, "item_LoaderItemList")->click();
        findControl<QRadioButton>(*tools, "item_IO_RadioCsv")->setChecked(true);
        findControl<QLineEdit>(*tools, "item_IO_EditDir")->setText("./itemlist.csv");
        findControl<QPushButton>(*tools, "item_IO_ButtonOk")->click();
    }
    void chooseLayout(const QString& name) { layoutChoice()->setCurrentIndex(layoutChoice()->findText(name)); }
    void save() { findControl<QPushButton>(*tools, "item_SaveItemList")->click(); }
    QString status() const { return tools->statusBar()->currentMessage(); }
    QString savedName() const { return QString::fromStdString(tools->items().lastSavedFile()); }

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        editorSettings().remove(QStringLiteral("items/saveLayout"));
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        WorkDir::write("itemlist.csv", kCleanList);
        WorkDir::write("ItemEffect.h", kEffects);
        tools = openEditor("ItemPage");
    }
    void cleanup()
    {
        tools.reset();
        recorder.reset();
        dir.reset();
    }

    // The box offers both layouts, the editor's first and chosen.
    void theChoiceStartsAtTheEditorsLayout()
    {
        QCOMPARE(layoutChoice()->count(), 2);
        QCOMPARE(layoutChoice()->itemText(0), QStringLiteral("editor"));
        QCOMPARE(layoutChoice()->itemText(1), QStringLiteral("servidor"));
        QCOMPARE(layoutChoice()->currentText(), QStringLiteral("editor"));
    }

    // The server's layout is what `ulv items pack --layout read` writes of
    // the same items, under the name the editor's save uses, and
    // `ulv items check` finds nothing in it.
    void serverLayoutIsWhatPackWrites()
    {
        load();
        chooseLayout("servidor");
        save();
        QVERIFY(recorder->messages.isEmpty());
        QVERIFY(savedName().startsWith("./itemlist.csv["));
        QCOMPARE(status(), savedName() + QStringLiteral(" gravado (layout do servidor)."));
        const std::string saved = savedFile();
        QVERIFY(!saved.empty());

        QCOMPARE(runUlv({"items", "show", "--json", "itemlist.csv"}, "items.json"), 0);
        QCOMPARE(runUlv({"items", "pack", "--layout", "read", "items.json", "packed.csv"}), 0);
        QCOMPARE(WorkDir::read(saved), WorkDir::read("packed.csv"));
        // The list was read in this layout: the file is the same bytes again.
        QCOMPARE(WorkDir::read(saved), std::string(kCleanList));
        QCOMPARE(runUlv({"items", "check", QString::fromStdString(saved)}), 0);
        QCOMPARE(WorkDir::read("itemlist.csv"), std::string(kCleanList));
    }

    // Edited items go out through the same writer, in either layout; the
    // editor's keeps its bytes and its status text. (The type 9 and effect
    // type 12 are beyond their boxes, so "Confirmar" stores the boxes' 0.)
    void editedItemsGoOutInTheChosenLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addRow("editor") << "editor";
        QTest::addRow("servidor") << "servidor";
    }
    void editedItemsGoOutInTheChosenLayout()
    {
        QFETCH(QString, layout);
        load();
        doubleClickRow(findControl<QListWidget>(*tools, "item_ListBox"), 1);
        findControl<QLineEdit>(*tools, "item_gold")->setText("-7");
        findControl<QLineEdit>(*tools, "item_req_dex")->setText("3");
        findControl<QPushButton>(*tools, "item_SaveItem")->click();
        chooseLayout(layout);
        save();
        QVERIFY(recorder->messages.isEmpty());
        const bool server = layout == "servidor";
        QCOMPARE(status(), savedName() + (server ? QStringLiteral(" gravado (layout do servidor).")
                                                 : QStringLiteral(" gravado.")));
        const std::map<int, Item>& items = tools->items().items();
        QCOMPARE(WorkDir::read(savedFile()), server ? readLayoutOf(items) : writtenLayoutOf(items));
        if (server)
            QCOMPARE(WorkDir::read(savedFile()), std::string("7,Espada,1609.2,10.1.2.0.0,3,1500,6,0,4,EF_A,1,EF_B,2\r\n"
                                                             "3,Escudo,5,4.0.0.3.0,0,-7,0,12,0\r\n"
                                                             "9,Anel,0,0.0.0.0.0,0,10,0,0,0\r\n"));
    }

    // An item the server's layout cannot give back is named, and nothing is
    // written: an item emptied by "Limpar" keeps its adds but has no name.
    void serverLayoutRefusesAnItemWithoutAName()
    {
        load();
        doubleClickRow(findControl<QListWidget>(*tools, "item_ListBox"), 0);
        findControl<QPushButton>(*tools, "item_ClearItem")->click();
        findControl<QPushButton>(*tools, "item_SaveItem")->click();
        chooseLayout("servidor");
        save();
        QCOMPARE(recorder->messages,
                 QStringList({QStringLiteral("Não foi possível salvar o arquivo %1: o item 7, na linha 1, não tem "
                                             "nome, e no layout do servidor a coluna seguinte tomaria o seu lugar.")
                                  .arg(savedName())}));
        QVERIFY(savedFile().empty());
        QVERIFY(tools->isWindowModified());
    }

    // A meshId that is not 0 has no column in the server's layout: "Salvar"
    // asks first, naming the item and what it would lose. "Não" writes
    // nothing and leaves the list unsaved; "Sim" writes the list without it,
    // the bytes `ulv items pack --layout read` writes of the same items
    // (and ulv says on stderr what it left out). The items keep the meshId.
    void serverLayoutAsksBeforeDroppingAMeshId_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addRow("Não") << false;
        QTest::addRow("Sim") << true;
    }
    void serverLayoutAsksBeforeDroppingAMeshId()
    {
        QFETCH(bool, answer);
        load();
        doubleClickRow(findControl<QListWidget>(*tools, "item_ListBox"), 0);
        findControl<QLineEdit>(*tools, "item_meshid")->setText("1609");
        findControl<QPushButton>(*tools, "item_SaveItem")->click();
        // The editor's layout has the column: nothing is asked.
        save();
        QVERIFY(recorder->questions.isEmpty());
        const std::string editorFile = savedName().toStdString();
        QVERIFY(!tools->isWindowModified());
        findControl<QLineEdit>(*tools, "item_gold")->setText("1501");
        findControl<QPushButton>(*tools, "item_SaveItem")->click();

        chooseLayout("servidor");
        recorder->answers = {answer};
        save();
        QCOMPARE(recorder->questions,
                 QStringList({"1 item perderia, no layout do servidor, campos que ele não guarda:\n"
                              "7 - [Espada]: meshId 1609\n"
                              "Gravar mesmo assim?"}));
        QVERIFY(recorder->messages.isEmpty());
        QCOMPARE(tools->items().find(0)->meshId, 1609);
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator("."))
            if (entry.path().filename().string().starts_with("itemlist.csv[") &&
                "./" + entry.path().filename().string() != editorFile)
                written.push_back(entry.path().filename().string());
        if (!answer) {
            QVERIFY(written.empty());
            QVERIFY(tools->isWindowModified());
            return;
        }
        QCOMPARE(written.size(), std::size_t{1});
        QVERIFY(!tools->isWindowModified());
        QCOMPARE(status(), savedName() + QStringLiteral(" gravado (layout do servidor)."));
        std::string expected = kCleanList;
        expected.replace(expected.find("1500"), 4, "1501");
        QCOMPARE(WorkDir::read(written[0]), expected);

        QCOMPARE(runUlv({"items", "show", "--json", "--layout", "written", QString::fromStdString(editorFile)},
                        "items.json"),
                 0);
        QString said;
        QCOMPARE(runUlv({"items", "pack", "--layout", "read", "items.json", "packed.csv"}, QString(), &said), 0);
        QVERIFY2(said.contains("items[0].meshId: 1609: o layout de leitura não tem essa coluna"), qPrintable(said));
        std::string packed = WorkDir::read("packed.csv");
        packed.replace(packed.find("1500"), 4, "1501");
        QCOMPARE(WorkDir::read(written[0]), packed);
    }

    // Many items that would lose a field: the first five are named, the
    // rest counted. A list with an item the layout cannot hold at all asks
    // nothing: the save refuses it and says why.
    void serverLayoutQuestionNamesTheFirstFive()
    {
        std::string list;
        for (int n = 1; n <= 7; ++n)
            list += std::to_string(n) + ",Item" + std::to_string(n) + "," + std::to_string(100 + n) + ",0,0,0,0,0,\r\n";
        WorkDir::write("itemlist.csv", list);
        load();
        chooseLayout("servidor");
        save();
        QCOMPARE(recorder->questions,
                 QStringList({"7 itens perderiam, no layout do servidor, campos que ele não guarda:\n"
                              "1 - [Item1]: meshId 101\n"
                              "2 - [Item2]: meshId 102\n"
                              "3 - [Item3]: meshId 103\n"
                              "4 - [Item4]: meshId 104\n"
                              "5 - [Item5]: meshId 105\n"
                              "… e mais 2.\n"
                              "Gravar mesmo assim?"}));
        QVERIFY(savedFile().empty());

        recorder->questions.clear();
        tools->items().find(3)->name = "Duas palavras";
        save();
        QVERIFY(recorder->questions.isEmpty());
        QCOMPARE(recorder->messages,
                 QStringList({QStringLiteral("Não foi possível salvar o arquivo %1: o item 4, na linha 4, tem espaço "
                                             "ou vírgula no nome, que no layout do servidor separam as colunas.")
                                  .arg(savedName())}));
        QVERIFY(savedFile().empty());
    }

    // What the line would not give back beside the meshId is named too,
    // with the name's controls written out: a zero byte ends the reader's
    // line, and the fields after it.
    void serverLayoutQuestionNamesOtherLosses()
    {
        load();
        Item& espada = *tools->items().find(0);
        espada.name = std::string("Esp\0ada", 7);
        save(); // the editor's layout keeps the name up to the zero byte, as it always has
        recorder->questions.clear();
        chooseLayout("servidor");
        save();
        QCOMPARE(recorder->questions.size(), qsizetype{1});
        QVERIFY2(recorder->questions[0].startsWith("1 item perderia, no layout do servidor, campos que ele não "
                                                   "guarda:\n7 - [Esp\\x00ada]: name, dotFirst 1609, dotSecond 2, "),
                 qPrintable(recorder->questions[0]));
        QVERIFY(recorder->questions[0].endsWith(", adds\nGravar mesmo assim?"));
    }

    // The choice is kept in the settings: a new window, and a new folder,
    // start with the layout chosen last.
    void theChoiceIsKeptForTheNextWindow()
    {
        chooseLayout("servidor");
        tools.reset();
        tools = openEditor("ItemPage");
        QCOMPARE(layoutChoice()->currentText(), QStringLiteral("servidor"));
        load();
        save();
        QCOMPARE(status(), savedName() + QStringLiteral(" gravado (layout do servidor)."));

        chooseLayout("editor");
        tools.reset();
        tools = openEditor("ItemPage");
        QCOMPARE(layoutChoice()->currentText(), QStringLiteral("editor"));
    }
};

QTEST_MAIN(SaveLayoutTest)
#include "SaveLayoutTest.moc"
