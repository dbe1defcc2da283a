// The "Spawns" page driven through its widgets: load, open, edit, confirm,
// new, clear and save, with the list, the records, the written file and the
// messages they leave.

#include "app/MainWindow.h"
#include "platform/FixedText.h"
#include "platform/SafeSave.h"
#include "spawns/Spawns.h"

#include "EditorWindow.h"
#include "LinuxOnly.h"
#include "SpawnListText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

// The file as the editor writes it (so that a save with no edit gives the same
// bytes back): LF here, CR LF on disk. Entry 1 has a MaxNumMob longer than its
// edit's typing limit, an empty follower, a segment and a Dest of its own;
// entry 2 has 16-character names, one of them with a Windows-1252 byte.
const std::string kList =
    "\n\n// comment:\n// ********************************************\n#\t[   0]\n"
    "\tMinuteGenerate:\t5\n\tMaxNumMob:\t10\n\tMinGroup:\t1\n\tMaxGroup:\t3\n"
    "\tFightAction1:\tAtaquem!\n"
    "\tLeader:\t\tOrc_Chefe\n\tFollower:\tOrc\n\tRouteType:\t0\n\tFormation:\t1\n"
    "\tStartX:\t\t2100\n\tStartY:\t\t2050\n\tStartRange:\t8\n\tStartWait:\t10\n"
    "\tDestX:\t\t2100\n\tDestY:\t\t2050\n\tDestRange:\t8\n\tDestWait:\t10\n"
    "\n\n// comment:\n// ********************************************\n#\t[   1]\n"
    "\tMinuteGenerate:\t-5\n\tMaxNumMob:\t1000\n\tMinGroup:\t0\n\tMaxGroup:\t0\n"
    "\tDieAction1:\tArgh\n\tFleeAction2:\tFujam\n"
    "\tLeader:\t\tTroll\n\tFollower:\t\n\tRouteType:\t2\n\tFormation:\t0\n"
    "\tStartAction:\tVamos\n\tStartX:\t\t300\n\tStartY:\t\t400\n\tStartRange:\t3\n\tStartWait:\t20\n"
    "\tSegment1Action:\tAqui\n\tSegment1X:\t310\n\tSegment1Y:\t410\n\tSegment1Range:\t8\n\tSegment1Wait:\t10\n"
    "\tDestAction:\tFim\n\tDestX:\t\t320\n\tDestY:\t\t420\n\tDestRange:\t5\n\tDestWait:\t30\n"
    "\n\n// comment:\n// ********************************************\n#\t[   2]\n"
    "\tMinuteGenerate:\t1\n\tMaxNumMob:\t1\n\tMinGroup:\t0\n\tMaxGroup:\t0\n"
    "\tLeader:\t\tDrag\xE3o_de_Fogo12\n\tFollower:\tabcdefghijklmnop\n\tRouteType:\t0\n\tFormation:\t0\n"
    "\tStartX:\t\t4095\n\tStartY:\t\t1\n\tStartRange:\t8\n\tStartWait:\t10\n"
    "\tDestX:\t\t4095\n\tDestY:\t\t1\n\tDestRange:\t8\n\tDestWait:\t10\n";

// Puts a CR before each LF: "a\nb" becomes "a\r\nb". The input must have bare LF line ends, as a
// text that already has CR LF would come out with CR CR LF. Tests edit their expected text in LF
// form and pass it through here last.
std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The name is relative. The direct fs and truncate calls below resolve it against the current
// directory, so they reach the list only while that is the directory WorkDir writes to.
const char* const kListFile = "NPCGener.txt";

// Gives the raw bytes, line ends included, so a comparison with crlf(...) also fails when the save
// writes a bare LF.
std::string listOnDisk()
{
    return WorkDir::read(kListFile);
}

// Copies the whole record as bytes, with the length given so that zero bytes do not end the
// string. Comparing two images of the same record shows a change in any field, also in the bytes
// behind the end of a short text.
std::string spawnImage(const Spawn& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

} // namespace

// Each test works on a fresh window: it finds widgets by object name, clicks them, then checks the
// list rows, the live records, the file and what the recorder collected. Answers to a question
// have to be queued on the recorder before the click that asks it. Texts in the edits reach the
// open record at Confirm, and the file only at Save, so the tests check these stages separately.
class SpawnPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    // Messages, errors and questions add up over a test until it clears them, which is why later
    // checks use last() or clear first. A question with no queued answer counts as "Não".
    std::unique_ptr<MessageRecorder> recorder;
    // Declared last, so the window is destroyed before the recorder and the directory even when
    // cleanup() has not run.
    std::unique_ptr<MainWindow> tools;

    // Rows come in list order. After load() the row index equals the entry number, because kList
    // numbers its entries 0, 1, 2.
    QStringList listed() const
    {
        QStringList rows;
        for (int i = 0; i < findControl<QListWidget>(*tools, "ListBoxSpawn")->count(); ++i)
            rows << findControl<QListWidget>(*tools, "ListBoxSpawn")->item(i)->text();
        return rows;
    }
    // Returns null when the window has no line edit of that name. Use textOf() first where that
    // can happen.
    QLineEdit* edit(const QString& name) const { return tools->findChild<QLineEdit*>(name); }
    QString textOf(const QString& name) const
    {
        QLineEdit* e = edit(name);
        // A missing edit gives a text that fails the comparison and shows up in its output, where
        // a null pointer would crash the whole run.
        return e ? e->text() : QStringLiteral("<missing>");
    }
    // Writes kList over whatever the file holds before it clicks. A test that needs other contents
    // must write the file itself and click LoaderSpawn directly, or its contents are lost.
    void load()
    {
        WorkDir::write(kListFile, crlf(kList));
        findControl<QPushButton>(*tools, "LoaderSpawn")->click();
    }
    // The double click is what opens an entry. Merely making a row current leaves the open entry
    // as it was, which the clear test relies on.
    void open(int row) { doubleClickRow(findControl<QListWidget>(*tools, "ListBoxSpawn"), row); }
    // Gives the live record, not a copy, so fields read through it show what Confirm stored.
    // Comparing it with openSpawn() compares addresses: both must be the same record.
    Spawn* entry(int number) const { return tools->spawns().find(number); }

private slots:
    // Runs once, ahead of the first init(), so the settings are switched before any window is
    // opened.
    void initTestCase() { useOwnSettings(); }
    // Qt runs this before each test function and again for each data row, so no row sees the edits
    // or messages of another. The directory and the recorder come first because the window may use
    // either as soon as it opens.
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        tools = openEditor("SpawnPage");
    }
    // Runs after a failed test too. The window goes first, while its directory and the recorder
    // still exist.
    void cleanup()
    {
        // A failed check returns from its test at once, so a limit set there would carry over to
        // the next test. It belongs to none of the three objects and has to be reset by hand.
        ulv::setWriteLimitForTesting(-1);
        tools.reset();
        recorder.reset();
        dir.reset();
    }

    // The leftover of an interrupted save lies beside the list, and load has to name both files.
    // The exact comparison also shows that the list itself loads without a further message.
    void loadNamesASaveOfTheListCutShort()
    {
        // Must be written before load(), which already clicks the button.
        WorkDir::write(".ulvold-NPCGener.txt", crlf(kList));
        load();
        QCOMPARE(recorder->messages, QStringList({"A gravação de ./NPCGener.txt foi interrompida: a versão "
                                                  "anterior está em ./.ulvold-NPCGener.txt."}));
    }

    // Qt pairs this table with the test of the same name without "_data" and runs that test once
    // per row. The column names and types here must match its QFETCH lines.
    void controlsStartWithTheirTextsAndLimits_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength"); // 32767: no limit
        QTest::newRow("id search") << "SearchSpawnId" << "0" << 5;
        QTest::newRow("x search") << "SearchSpawnX" << "x" << 5;
        QTest::newRow("y search") << "SearchSpawnY" << "y" << 5;
        QTest::newRow("leader search") << "SearchSpawnLeader" << "" << 16;
        QTest::newRow("follower search") << "SearchSpawnFollower" << "" << 16;
        QTest::newRow("minutes") << "EditMinuteGenerate" << "0" << 4;
        QTest::newRow("creatures") << "EditMaxNumMob" << "0" << 3;
        QTest::newRow("min group") << "EditMinGroup" << "0" << 3;
        QTest::newRow("max group") << "EditMaxGroup" << "0" << 3;
        QTest::newRow("formation") << "EditFormation" << "0" << 2;
        QTest::newRow("route type") << "EditRouteType" << "0" << 2;
        QTest::newRow("leader") << "EditLeader" << "troll" << 16;
        QTest::newRow("follower") << "EditFollower" << "troll_" << 16;
        QTest::newRow("fight message") << "EditFightAction1" << "qel ulv is top." << 80;
        QTest::newRow("death message") << "EditDieAction4" << "qel ulv is top." << 80;
        QTest::newRow("route X") << "EditStartX" << "0" << 32767;
        QTest::newRow("route wait") << "EditDestWait" << "0" << 32767;
        QTest::newRow("route message") << "EditSegment3Action" << "qel ulv is top." << 80;
    }
    // Nothing is loaded or opened here, so these are the texts of an untouched page.
    void controlsStartWithTheirTextsAndLimits()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        QCOMPARE(textOf(control), text);
        // Reached only when the text matched. A missing edit gives "<missing>" above and ends the
        // test there, so this pointer is not null.
        QCOMPARE(edit(control)->maxLength(), maxLength);
    }

    void pageHasItsCaptionsAndTabs()
    {
        // The null check sits in the loop condition: a tab widget that is not found gives an empty
        // list, and the comparison fails instead of crashing.
        const auto tabsOf = [this](const char* name) {
            QStringList tabs;
            auto* pages = tools->findChild<QTabWidget*>(QString::fromLatin1(name));
            for (int i = 0; pages && i < pages->count(); ++i)
                tabs << pages->tabText(i);
            return tabs;
        };
        QCOMPARE(tabsOf("SpawnSearchPages"), QStringList({"id", "pos", "lider", "Seguidor"}));
        QCOMPARE(tabsOf("SpawnMessagePages"), QStringList({"Ao Lutar", "Ao Fugir", "Ao Morrer"}));
        QCOMPARE(tabsOf("RoutePages"),
                 QStringList({"Inicio", "Seguimento 1", "Seguimento 2", "Seguimento 3", "Destino"}));
        QCOMPARE(findControl<QPushButton>(*tools, "SaveSpawn")->text(), QStringLiteral("Salvar"));
        QCOMPARE(findControl<QPushButton>(*tools, "ClearSpawn")->text(), QStringLiteral("Limpar"));
        QCOMPARE(findControl<QPushButton>(*tools, "Confirm")->text(), QStringLiteral("Confirmar"));
        QCOMPARE(findControl<QPushButton>(*tools, "NewSpawn")->text(), QStringLiteral("Novo"));
        QCOMPARE(findControl<QPushButton>(*tools, "LoaderSpawn")->text(), QStringLiteral("Load"));
        // Before the first load the list holds one placeholder row while the count label below
        // reads 0. Its " - " differs from the "|" of loaded rows, and it stands for no record.
        QCOMPARE(listed(), QStringList({"0 - ( 2096, 2096 )[AAAAAAAAAAAAAAAA]"}));
        QCOMPARE(findControl<QLabel>(*tools, "Label74")->text(), QStringLiteral("0"));
        for (const char* name : {"SearchSpawnIdButton", "SearchSpawnPosButton", "SearchSpawnLeaderButton",
                                 "SearchSpawnFollowerButton"})
            QCOMPARE(findControl<QPushButton>(*tools, name)->text(), QStringLiteral("procurar"));
    }

    void loadListsEveryEntryAndForgetsTheOpenOne()
    {
        load();
        // A row is number|( StartX, StartY )|[Leader, Follower]. Entry 1 with 300, 400, Troll and
        // no follower gives "1|( 300, 400 )|[Troll, ]": the comma and space stay when the follower
        // is empty. The byte E3 in entry 2 must appear as "ã".
        QCOMPARE(listed(), QStringList({"0|( 2100, 2050 )|[Orc_Chefe, Orc]", "1|( 300, 400 )|[Troll, ]",
                                        "2|( 4095, 1 )|[Dragão_de_Fogo12, abcdefghijklmnop]"}));
        QCOMPARE(findControl<QLabel>(*tools, "Label74")->text(), QStringLiteral("3"));
        QCOMPARE(findControl<QPushButton>(*tools, "LoaderSpawn")->text(), QStringLiteral("ReLoader"));
        bool backup = false;
        // Loading leaves a file whose name starts with "spawn[" in the working directory. Only
        // that prefix is checked, not the rest of the name or the contents.
        for (const auto& file : fs::directory_iterator("."))
            backup = backup || file.path().filename().string().starts_with("spawn[");
        QVERIFY(backup);

        open(1);
        QCOMPARE(openSpawn(*tools), entry(1));
        // Reloads the same file while entry 1 is open. The open entry must be dropped, otherwise
        // the Confirm below would write "changed" into it.
        findControl<QPushButton>(*tools, "LoaderSpawn")->click();
        QVERIFY(!openSpawn(*tools));
        findControl<QLineEdit>(*tools, "EditLeader")->setText("changed");
        findControl<QPushButton>(*tools, "Confirm")->click(); // nothing open: nothing happens
        QCOMPARE(ulv::getFixed(entry(1)->Leader), std::string("Troll"));

        fs::remove(kListFile);
        findControl<QPushButton>(*tools, "LoaderSpawn")->click();
        // A missing file empties the list rather than bringing the placeholder row back, and it is
        // not reported as an error.
        QVERIFY(listed().isEmpty());
        QCOMPARE(findControl<QLabel>(*tools, "Label74")->text(), QStringLiteral("0"));
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());
    }

    // Entry 1 covers the odd cases: a negative number, an empty follower, and a route with segment
    // 1 but no segment 2. Fields absent from the file must show "0" or an empty text, not what the
    // edits held before.
    void openShowsEveryField()
    {
        load();
        open(1);
        QCOMPARE(openSpawn(*tools), entry(1));
        const struct {
            const char* control;
            const char* text;
        } shown[] = {
            {"EditMinuteGenerate", "-5"},
            {"EditMaxNumMob", "1000"}, // longer than the typing limit, shown whole
            {"EditMinGroup", "0"},
            {"EditRouteType", "2"},
            {"EditLeader", "Troll"},
            {"EditFollower", ""},
            {"EditFightAction1", ""},
            {"EditFleeAction2", "Fujam"},
            {"EditDieAction1", "Argh"},
            {"EditStartAction", "Vamos"},
            {"EditStartRange", "3"},
            {"EditSegment1Y", "410"},
            {"EditSegment2X", "0"},
            {"EditSegment2Action", ""},
            {"EditDestWait", "30"},
            {"EditDestAction", "Fim"},
        };
        for (const auto& field : shown)
            QCOMPARE(textOf(field.control), QString::fromLatin1(field.text));

        // Both names fill their 16 characters, which leaves no room for a terminator. Leader must
        // stop at its own end and not run on into Follower.
        open(2);
        QCOMPARE(textOf("EditLeader"), QStringLiteral("Dragão_de_Fogo12"));
        QCOMPARE(textOf("EditFollower"), QStringLiteral("abcdefghijklmnop"));
        QVERIFY(recorder->messages.isEmpty());
    }

    // One edit on entry 1, confirmed and saved: the file is the loaded one
    // with that line changed, and every field the page did not touch (the
    // MaxNumMob of 1000 among them) is written back as it was.
    void confirmThenSaveWritesTheEdit_data()
    {
        // Each row gives the line as loaded and as it must be saved, both with LF. They are byte
        // arrays because one of them holds Windows-1252 bytes.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // "$" marks a hexadecimal number: $10 is 16, and the file gets it in decimal.
        QTest::newRow("hex number") << "EditMinuteGenerate" << "$10" << QByteArray("\tMinuteGenerate:\t-5\n")
                                    << QByteArray("\tMinuteGenerate:\t16\n");
        // "x" marks hexadecimal as well. 7FFFFFFF is 2147483647, the largest signed 32-bit value,
        // and must not be cut or turn negative.
        QTest::newRow("all 32 bits") << "EditSegment1Range" << "x7FFFFFFF" << QByteArray("\tSegment1Range:\t8\n")
                                     << QByteArray("\tSegment1Range:\t2147483647\n");
        QTest::newRow("wait below 1 saved as 10") << "EditStartWait" << "-1" << QByteArray("\tStartWait:\t20\n")
                                                   << QByteArray("\tStartWait:\t10\n");
        QTest::newRow("leader") << "EditLeader" << "Lobo_Mau" << QByteArray("\tLeader:\t\tTroll\n")
                                << QByteArray("\tLeader:\t\tLobo_Mau\n");
        // "ção" is three characters and must be saved as the three bytes E7 E3 6F. As UTF-8 it
        // would take five.
        QTest::newRow("8-bit follower") << "EditFollower" << "ção" << QByteArray("\tFollower:\t\n")
                                        << QByteArray("\tFollower:\t\xE7\xE3o\n");
        QTest::newRow("route message") << "EditDestAction" << "Chegamos" << QByteArray("\tDestAction:\tFim\n")
                                       << QByteArray("\tDestAction:\tChegamos\n");
        // An empty message loses its whole line, so the replacement is empty. An empty Follower
        // differs: its line stays, with nothing after the tab.
        QTest::newRow("emptied message has no line") << "EditFleeAction2" << "" << QByteArray("\tFleeAction2:\tFujam\n")
                                                     << QByteArray();
    }
    void confirmThenSaveWritesTheEdit()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        load();
        open(1);
        edit(control)->setText(text);
        findControl<QPushButton>(*tools, "Confirm")->click();
        // Confirm fills the list anew, which leaves no row selected.
        QCOMPARE(ulv::selectedRow(findControl<QListWidget>(*tools, "ListBoxSpawn")), -1);
        QCOMPARE(findControl<QLabel>(*tools, "Label74")->text(), QStringLiteral("3"));

        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        QCOMPARE(recorder->messages, QStringList({"Saved 3 spawns.!"}));
        QVERIFY(recorder->errors.isEmpty());
        std::string expected = kList;
        // The search starts at the header of entry 1, so an equal line in entry 0 cannot be picked
        // by mistake.
        const std::size_t at = expected.find(before.toStdString(), expected.find("#\t[   1]"));
        // Without this check a line missing from kList would make replace() throw instead of
        // failing the test with a clear place.
        QVERIFY(at != std::string::npos);
        expected.replace(at, before.size(), after.toStdString());
        QCOMPARE(listOnDisk(), crlf(expected));
    }

    void confirmRefillsTheListWithTheEntry()
    {
        load();
        open(1);
        findControl<QLineEdit>(*tools, "EditStartX")->setText("123");
        findControl<QLineEdit>(*tools, "EditLeader")->setText("Ogro");
        findControl<QLineEdit>(*tools, "EditFollower")->setText("Ogrinho");
        findControl<QPushButton>(*tools, "Confirm")->click();
        QCOMPARE(listed()[1], QStringLiteral("1|( 123, 400 )|[Ogro, Ogrinho]"));
        QCOMPARE(listed().size(), 3);
        // The entry stays open after Confirm although its row is no longer selected, so a second
        // Confirm would still reach it.
        QCOMPARE(openSpawn(*tools), entry(1));
        QCOMPARE(listOnDisk(), crlf(kList)); // nothing written yet
    }

    // The page starts without a load here. The row's text leads to no record, so the message
    // quotes it, nothing is opened and the edits keep their starting texts.
    void placeholderLineHasNoEntry()
    {
        open(0);
        QCOMPARE(recorder->messages,
                 QStringList({"Spawn: 0 - ( 2096, 2096 )[AAAAAAAAAAAAAAAA] não identificado."}));
        QVERIFY(!openSpawn(*tools));
        QCOMPARE(textOf("EditLeader"), QStringLiteral("troll"));
        QCOMPARE(textOf("EditStartAction"), QStringLiteral("qel ulv is top."));
    }

    void newAddsAnEntryThatConfirmShowsAndSaveSkips()
    {
        load();
        findControl<QPushButton>(*tools, "NewSpawn")->click();
        QCOMPARE(listed().size(), 4);
        QCOMPARE(listed()[3], QStringLiteral("3|( 0, 0 )|[???, ???]"));
        QCOMPARE(ulv::selectedRow(findControl<QListWidget>(*tools, "ListBoxSpawn")), 3);
        QCOMPARE(findControl<QLabel>(*tools, "Label74")->text(), QStringLiteral("3"));
        // The first half matters: if both pointers were null, the comparison alone would pass.
        QVERIFY(openSpawn(*tools) && openSpawn(*tools) == entry(3));
        QCOMPARE(textOf("EditMinuteGenerate"), QStringLiteral("0"));
        QCOMPARE(textOf("EditDestX"), QStringLiteral("0"));
        QCOMPARE(textOf("EditLeader"), QString());
        QCOMPARE(textOf("EditDieAction4"), QString());

        findControl<QPushButton>(*tools, "Confirm")->click();
        QCOMPARE(listed()[3], QStringLiteral("3|( 0, 0 )|[, ]"));
        QCOMPARE(findControl<QLabel>(*tools, "Label74")->text(), QStringLiteral("4"));
        QCOMPARE(ulv::selectedRow(findControl<QListWidget>(*tools, "ListBoxSpawn")), -1);

        // MinuteGenerate 0 fails the save test: asked first, then one spawn
        // fewer than listed.
        recorder->answers << true;
        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        // The question names each reason the entry fails, not just the first. The closing number
        // is what would be written: 4 entries less 1 gives 3.
        QCOMPARE(recorder->questions, QStringList({"1 entrada não passa no teste de salvar e não seria gravada:\n"
                                                   "#3: MinuteGenerate é 0; MaxNumMob é 0 (precisa ser maior que 0); "
                                                   "StartX é 0 (fora de 1..4095); StartY é 0 (fora de 1..4095)\n"
                                                   "Gravar as outras 3 mesmo assim?"}));
        QCOMPARE(recorder->messages, QStringList({"Saved 3 spawns.!"}));
        QCOMPARE(listOnDisk(), crlf(kList));
        // Leaving an entry out of the file does not remove it from memory, where all 4 remain.
        QCOMPARE(tools->spawns().entries().size(), std::size_t(4));
    }

    // Lines the save would drop or change are named before it writes: "Não"
    // writes nothing, "Sim" writes the list as the writer has it, and the
    // next save asks nothing more.
    void saveNamesTheLinesItWouldDropOrChange()
    {
        const int lines = static_cast<int>(std::count(kList.begin(), kList.end(), '\n'));
        // The two added lines come after the last entry's fields, so DieAction3 belongs to entry
        // 2.
        WorkDir::write(kListFile, crlf("// zona norte\n" + kList + "\tSpawnChance:\t50\n\tDieAction3:\t" +
                                       std::string(200, 'a') + "\n"));
        const std::string before = listOnDisk();
        // Clicks directly, because load() would overwrite the prepared file with kList.
        findControl<QPushButton>(*tools, "LoaderSpawn")->click();
        // The question quotes only the first 45 of the 200 letters, followed by "...".
        const QString question =
            QStringLiteral("3 linhas do arquivo seriam perdidas ou mudadas ao salvar:\n"
                           "linha 1: '// zona norte' é um comentário que salvar não grava (só grava os seus, "
                           "\"// comment:\")\n"
                           "linha %1: 'SpawnChance: 50' não é uma palavra da lista\n"
                           "linha %2: 'DieAction3: %3...' tem 200 caracteres, e DieAction3 guarda 80: ficam os 80 "
                           "primeiros\n"
                           "Salvar mesmo assim?")
                .arg(lines + 2)
                .arg(lines + 3)
                .arg(QString(45, 'a'));
        recorder->answers << false;
        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        QCOMPARE(recorder->questions, QStringList({question}));
        QCOMPARE(listOnDisk(), before);

        recorder->questions.clear();
        recorder->answers << true;
        // The earlier "Não" settled nothing, so the same question must come again.
        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        QCOMPARE(recorder->questions, QStringList({question}));
        std::string expected = kList;
        // The text runs on to "Drag" so that it matches entry 2 alone. The writer puts the message
        // between MaxGroup and Leader, wherever it stood in the loaded file.
        const std::size_t third = expected.find("\tMaxGroup:\t0\n\tLeader:\t\tDrag");
        // Inserts just behind the MaxGroup line. Of the 200 letters 80 remain, and the zone
        // comment and SpawnChance are gone from the file.
        expected.insert(third + std::strlen("\tMaxGroup:\t0\n"), "\tDieAction3:\t" + std::string(80, 'a') + "\n");
        QCOMPARE(listOnDisk(), crlf(expected));

        recorder->questions.clear();
        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        QCOMPARE(recorder->questions, QStringList());

        // An entry the save test drops comes first, the lines after it.
        WorkDir::write(kListFile, crlf("// zona norte\n" + kList));
        findControl<QPushButton>(*tools, "LoaderSpawn")->click();
        // New and Confirm add an all-zero entry 3, so this save has both a dropped entry and a
        // lost line to tell. They must come in one question with one closing line, not in two.
        findControl<QPushButton>(*tools, "NewSpawn")->click();
        findControl<QPushButton>(*tools, "Confirm")->click();
        recorder->questions.clear();
        recorder->answers << false;
        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        QCOMPARE(recorder->questions,
                 QStringList({"1 entrada não passa no teste de salvar e não seria gravada:\n"
                              "#3: MinuteGenerate é 0; MaxNumMob é 0 (precisa ser maior que 0); "
                              "StartX é 0 (fora de 1..4095); StartY é 0 (fora de 1..4095)\n"
                              "1 linha do arquivo seria perdida ou mudada ao salvar:\n"
                              "linha 1: '// zona norte' é um comentário que salvar não grava (só grava os seus, "
                              "\"// comment:\")\n"
                              "Gravar as outras 3 mesmo assim?"}));
    }

    // Clear empties the entry's edits only. The search fields, the list, the open entry and its
    // record stay as they are.
    void clearThenConfirmFailsAndChangesNothing()
    {
        load();
        open(0);
        const std::string before = spawnImage(*entry(0));
        findControl<QPushButton>(*tools, "ClearSpawn")->click();
        for (const char* control : {"EditMinuteGenerate", "EditFormation", "EditLeader", "EditFightAction1",
                                    "EditStartX", "EditDestWait", "EditDestAction"})
            QCOMPARE(textOf(control), QString());
        QCOMPARE(textOf("SearchSpawnId"), QStringLiteral("0"));
        QCOMPARE(listed().size(), 3);
        QCOMPARE(openSpawn(*tools), entry(0));

        // Makes row 2 current without opening it, as a marker: a Confirm that succeeds leaves -1
        // selected, so finding 2 afterwards shows that it stopped before the refill.
        findControl<QListWidget>(*tools, "ListBoxSpawn")->setCurrentRow(2);
        findControl<QPushButton>(*tools, "Confirm")->click();
        QCOMPARE(recorder->errors, QStringList({"'' is not a valid integer value"}));
        // The first number read is already empty, so the conversion fails before any field is
        // stored.
        QCOMPARE(spawnImage(*entry(0)), before);
        QCOMPARE(ulv::selectedRow(findControl<QListWidget>(*tools, "ListBoxSpawn")), 2); // the list was not refilled

        // Opening the entry again brings back the cleared texts from its record.
        open(0);
        QCOMPARE(textOf("EditLeader"), QStringLiteral("Orc_Chefe"));
        QCOMPARE(textOf("EditStartX"), QStringLiteral("2100"));
    }

    // A text that is not a number ends the read where it stands: the fields
    // before it hold their new values, the ones after keep the old.
    void conversionErrorKeepsTheFieldsReadBeforeIt()
    {
        load();
        open(0);
        findControl<QLineEdit>(*tools, "EditMinuteGenerate")->setText("7");
        // The trailing space is the error: it is not trimmed away, so "1 " is refused although "1"
        // would pass.
        findControl<QLineEdit>(*tools, "EditMaxNumMob")->setText("1 ");
        findControl<QLineEdit>(*tools, "EditMinGroup")->setText("2");
        findControl<QPushButton>(*tools, "Confirm")->click();
        QCOMPARE(recorder->errors, QStringList({"'1 ' is not a valid integer value"}));
        // The 7 stays after the error, as Confirm does not roll back. MaxNumMob keeps 10, and
        // MinGroup keeps 1 although "2" was waiting in its edit.
        QCOMPARE(entry(0)->MinuteGenerate, 7);
        QCOMPARE(entry(0)->MaxNumMob, 10);
        QCOMPARE(entry(0)->MinGroup, 1);
    }

    void longestTextsAreKeptWhole()
    {
        load();
        open(0);
        // 79 letters and a "!" make exactly 80 characters. The different last one shows whether
        // the end was cut off.
        const QString action = QString(79, QLatin1Char('m')) + QLatin1Char('!');
        findControl<QLineEdit>(*tools, "EditStartAction")->setText(action);
        findControl<QLineEdit>(*tools, "EditLeader")->setText("abcdefghijklmnop");
        findControl<QPushButton>(*tools, "Confirm")->click();
        // The length is given because a full field has no terminator. Built from the pointer
        // alone, the string would read on into the next field.
        QCOMPARE(std::string(entry(0)->StartAction, 80), action.toStdString());
        QCOMPARE(std::string(entry(0)->Leader, 16), std::string("abcdefghijklmnop"));
        QCOMPARE(entry(0)->Follower[0], 'O'); // the next field is untouched

        // Opening another entry in between makes the edits refill from the record. Otherwise the
        // checks could pass on the text still standing there.
        open(1);
        open(0);
        QCOMPARE(textOf("EditStartAction"), action);
        QCOMPARE(textOf("EditLeader"), QStringLiteral("abcdefghijklmnop"));

        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        // The line end and StartX directly behind the message show that nothing past its 80
        // characters was written.
        QVERIFY(listOnDisk().find("\tStartAction:\t" + action.toStdString() + "\r\n\tStartX:") != std::string::npos);

        // Typing stops at the limit.
        findControl<QLineEdit>(*tools, "EditFightAction1")->clear();
        // Sends real key presses, so the edit's own limit applies and the three extra letters are
        // dropped.
        QTest::keyClicks(findControl<QLineEdit>(*tools, "EditFightAction1"), action + QStringLiteral("xyz"));
        QCOMPARE(findControl<QLineEdit>(*tools, "EditFightAction1")->text(), action);
    }

    void failedSaveIsReportedAndKeepsTheFile()
    {
        findControl<QPushButton>(*tools, "NewSpawn")->click();
        recorder->answers << true; // the new, all-zero entry is left out
        findControl<QPushButton>(*tools, "SaveSpawn")->click(); // nothing loaded: there is no file to write to
        QCOMPARE(recorder->messages,
                 QStringList({"Não foi possível salvar ./NPCGener.txt: arquivo ou pasta inexistente."}));
        // The failed save must not leave a new file behind.
        QVERIFY(!fs::exists(kListFile));

        recorder->messages.clear();
        // New alone, without Confirm, already counts as an unsaved change, so load asks before it
        // replaces the list.
        recorder->saveAnswers = {ulv::SaveAnswer::discard}; // the new entry, never written
        load();
        QCOMPARE(recorder->saveQuestions, QStringList({"A lista de spawns tem alterações não salvas."}));
        // A limit of 10 is far below the length of the list, so the write breaks off. The old file
        // must still be there whole afterwards.
        ulv::setWriteLimitForTesting(10);
        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        QCOMPARE(recorder->messages, QStringList({"Não foi possível salvar ./NPCGener.txt: disco cheio."}));
        QCOMPARE(listOnDisk(), crlf(kList));
    }

    // With no entry passing the save test an empty file is a success; a file
    // that could not be replaced is not.
    void saveOfNothingDueTellsSuccessFromFailure()
    {
        // The only entry has MinuteGenerate 0 and fails the save test, so saving writes no entry
        // at all.
        WorkDir::write(kListFile, spawnEntry(0, {{"MinuteGenerate", 0}}));
        findControl<QPushButton>(*tools, "LoaderSpawn")->click();
        recorder->answers << true; // leave the entry out
        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        QCOMPARE(recorder->messages, QStringList({"Saved 0 spawns.!"}));
        QCOMPARE(listOnDisk(), std::string());

        fs::remove(kListFile);
        // Puts a folder in the place of the list. The folder inside keeps it from being empty, so
        // it could not be removed with a plain remove either.
        fs::create_directories(std::string(kListFile) + "/inside");
        recorder->answers << true << true; // write over what is there now, without the entry
        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        // Uses last() because the message of the successful save is still recorded.
        QCOMPARE(recorder->messages.last(), QStringLiteral("Não foi possível salvar ./NPCGener.txt: é uma pasta."));
        QVERIFY(fs::is_directory(kListFile));
    }

    void listTheLoadCannotReadIsNotReplaced_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("sparseSize"); // the file made this large, sparse, when not 0
        QTest::addColumn<QString>("reason");
        const QByteArray text = QByteArray::fromStdString(crlf(kList));
        const QString wide = QString::fromLatin1(text);
        // Each Latin-1 byte becomes one 16-bit unit, hence twice the size in bytes. The units are
        // in the machine's byte order, which agrees with the FF FE mark on a little-endian
        // machine.
        const QByteArray utf16(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE") + utf16 << qint64(0) << "o arquivo está em UTF-16";
        // Replaces in a copy, so text stays intact for the next row.
        QTest::newRow("CR-only") << QByteArray(text).replace("\r\n", "\r") << qint64(0)
                                 << "as linhas terminam só com CR, sem LF";
        // The cast comes before the shift: 8 << 30 is 8589934592, too large for a 32-bit int. The
        // bytes are an ordinary list, so the size alone is the reason for the refusal.
        QTest::newRow("8 GiB") << text << (qint64(8) << 30) << "o arquivo tem 8,0 GiB, mais que o limite de 256 MiB";
    }
    void listTheLoadCannotReadIsNotReplaced()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, sparseSize);
        QFETCH(QString, reason);
        if (sparseSize > 0)
            ULV_LINUX_ONLY_QTEST("mingw's truncate makes no sparse file of 8 GiB");
        WorkDir::write(kListFile, bytes.toStdString());
        // Extends the file without writing its data. A file system that refuses makes the row
        // skipped, not failed.
        if (sparseSize > 0 && ::truncate(kListFile, sparseSize) != 0)
            QSKIP("the file system takes no sparse file of this size");
        findControl<QPushButton>(*tools, "LoaderSpawn")->click();
        QCOMPARE(findControl<QListWidget>(*tools, "ListBoxSpawn")->count(), 0);
        QCOMPARE(recorder->messages, QStringList({"NPCGener.txt não pôde ser lido: " + reason + "."}));
        // Adds an entry so that there is something to save. The save must still refuse, as long as
        // no load has read the file.
        findControl<QPushButton>(*tools, "NewSpawn")->click();
        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        QCOMPARE(recorder->messages.last(),
                 "NPCGener.txt não pôde ser lido: " + reason +
                     ". Ele não será substituído até que um Load o leia; nada foi salvo.");
        // Compares only the size of the large file, since reading it back would bring 8 GiB into
        // memory.
        if (sparseSize > 0)
            QCOMPARE(qint64(fs::file_size(kListFile)), sparseSize);
        else
            QCOMPARE(listOnDisk(), bytes.toStdString());
        // The save refuses outright and offers no "Sim" that would overwrite the unread file.
        QVERIFY(recorder->questions.isEmpty());
    }

    // "Não" keeps what someone else wrote; "Sim" writes over it.
    void listChangedOnDiskIsWrittenOnlyAfterYes()
    {
        load();
        const std::string theirs = spawnEntry(0, {{"MinuteGenerate", 7}});
        fs::remove(kListFile); // another editor's save puts a new file in place
        WorkDir::write(kListFile, theirs);
        // No answer is queued, so the recorder replies "Não".
        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        const QString question = QStringLiteral("./NPCGener.txt não é mais o arquivo que o Load leu: foi alterado, "
                                                "criado ou removido desde então.\nSobrescrever mesmo assim?");
        QCOMPARE(recorder->questions, QStringList({question}));
        QCOMPARE(recorder->messages, QStringList({"Nada foi salvo."}));
        QCOMPARE(listOnDisk(), theirs);

        recorder->answers << true;
        findControl<QPushButton>(*tools, "SaveSpawn")->click();
        // Declining did not make the page accept the changed file, so the second save asks the
        // same again.
        QCOMPARE(recorder->questions, QStringList({question, question}));
        QCOMPARE(recorder->messages.last(), QStringLiteral("Saved 3 spawns.!"));
        QCOMPARE(listOnDisk(), crlf(kList));

        findControl<QPushButton>(*tools, "SaveSpawn")->click(); // the file is the editor's own now
        // Still the two earlier questions: a successful save makes its own result the file that
        // later saves compare with.
        QCOMPARE(recorder->questions.size(), 2);
        QCOMPARE(recorder->messages.last(), QStringLiteral("Saved 3 spawns.!"));
    }
};

// Supplies main() with the application object the widgets need and runs the private slots as
// tests. The moc file is included below because the Q_OBJECT class is defined in this source file,
// not in a header.
QTEST_MAIN(SpawnPageTest)
#include "SpawnPageTest.moc"
