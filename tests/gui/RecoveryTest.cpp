// The recovery file of the unsaved work: written within its period while
// there is work (changed records, typed fields, changed lists) and removed
// once it is written or dropped; offered back by the next window in the same
// folder, which puts it back unsaved without writing a data file; "Não"
// removes it; a damaged file is said and set aside; SIGTERM keeps it, in
// the window and in the built editor.

#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "app/Recovery.h"
#include "creatures/Creatures.h"
#include "items/Items.h"
#include "spawns/Spawns.h"

#include "EditorWindow.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <csignal>
#include <filesystem>
#include <memory>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

const std::string kSpawnList =
    spawnEntry(0, {{"MinuteGenerate", 5}, {"MaxNumMob", 10}, {"StartX", 2100}, {"StartY", 2100}});
const QDateTime kWritten(QDate::currentDate(), QTime(14, 32));

QPushButton* button(const MainWindow& tools, const char* name)
{
    return findControl<QPushButton>(tools, name);
}

void type(const MainWindow& tools, const char* edit, const QString& text)
{
    findControl<QLineEdit>(tools, edit)->setText(text);
}

void openNamed(const MainWindow& tools, const char* name)
{
    auto* rows = findControl<QListWidget>(tools, "ListBox1");
    const QList<QListWidgetItem*> found = rows->findItems(QString::fromLatin1(name), Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    doubleClickRow(rows, rows->row(found.front()));
}

Recovery& recoveryOf(const MainWindow& tools)
{
    return *findControl<Recovery>(tools, "Recovery");
}

// A window whose recovery file is looked at every 20 ms and dated 14:32.
std::unique_ptr<MainWindow> quickEditor()
{
    auto tools = openEditor("CreaturePage");
    recoveryOf(*tools).setPeriod(20);
    recoveryOf(*tools).setClock([] { return kWritten; });
    return tools;
}

bool unsaved(const MainWindow& tools, const char* page)
{
    return findControl<EditorPage>(tools, page)->unsavedWork().any();
}

} // namespace

class RecoveryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<MainWindow> tools;
    QString recoveryFile;

    // Kobold with an item slot changed in memory and Aranha's gold typed.
    void leaveCreatureWork()
    {
        button(*tools, "Button29")->click();
        openNamed(*tools, "Kobold");
        button(*tools, "Invent_1")->click();
        type(*tools, "itemid", QStringLiteral("1234"));
        button(*tools, "Save")->click();
        recorder->saveAnswers = {SaveAnswer::discard};
        openNamed(*tools, "Aranha");
        type(*tools, "EditMobGold", QStringLiteral("99"));
    }

    // The window goes as a crash would take it: nothing asked, nothing removed.
    void crash() { tools.reset(); }

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        writeCreature("Kobold", creatureFile("Kobold", Fill{0}));
        writeCreature("Aranha", creatureFile("Aranha", Fill{0}));
        WorkDir::write("NPCGener.txt", kSpawnList);
        WorkDir::write("itemlist.csv", "7,Espada,1609.2,10.1.2.0.0,3,1500,6,0,4,EF_B,2\r\n");
        WorkDir::write("ItemEffect.h", "#define EF_B 2\r\n");
        tools = quickEditor();
        recoveryFile = Recovery::fileOf(QDir::currentPath());
        QVERIFY(recoveryFile.startsWith(qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Tools-Ulv/")));
    }
    void cleanup()
    {
        tools.reset();
        recorder.reset();
        QFile::remove(recoveryFile);
        QFile::remove(recoveryFile + QStringLiteral(".danificado"));
        editorSettings().clear();
        dir.reset();
    }

    // Written within the period, offered back by the next window ("Sim"):
    // the creatures and the typed field are back, unsaved; no data file
    // changed.
    void unsavedWorkComesBack()
    {
        QTest::qWait(60);
        QVERIFY(!QFileInfo::exists(recoveryFile));
        leaveCreatureWork();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recoveryFile), 1000);
        crash();

        recorder->answers = {true};
        tools = quickEditor();
        tools->offerRecovery();
        QCOMPARE(
            recorder->questions,
            QStringList{QStringLiteral("Há alterações não salvas de 14:32: recuperar?\n2 criaturas: Kobold, Aranha")});
        QCOMPARE(tools->creatures().find("Kobold")->inventory[0].item, 1234);
        QCOMPARE(openCreature(*tools), tools->creatures().find("Aranha"));
        QCOMPARE(findControl<QLineEdit>(*tools, "EditMobGold")->text(), QStringLiteral("99"));
        QVERIFY(unsaved(*tools, "CreaturePage"));
        QCOMPARE(readCreature("Kobold"), creatureFile("Kobold", Fill{0}));
        QCOMPARE(readCreature("Aranha"), creatureFile("Aranha", Fill{0}));
        QVERIFY(QFileInfo::exists(recoveryFile));

        // Written, the work leaves no recovery file behind.
        button(*tools, "SaveAllMobs")->click();
        QVERIFY(!unsaved(*tools, "CreaturePage"));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(recoveryFile), 1000);
    }

    // The lists too, each named in the offer.
    void listsComeBack()
    {
        showPage(*tools, "SpawnPage");
        button(*tools, "LoaderSpawn")->click();
        button(*tools, "NewSpawn")->click();
        QVERIFY(unsaved(*tools, "SpawnPage"));
        showPage(*tools, "ItemPage");
        button(*tools, "item_LoaderItemList")->click();
        button(*tools, "item_IO_ButtonOk")->click();
        doubleClickRow(findControl<QListWidget>(*tools, "item_ListBox"), 0);
        type(*tools, "item_gold", QStringLiteral("999"));
        button(*tools, "item_SaveItem")->click();
        QCOMPARE(tools->items().find(0)->gold, 999);
        type(*tools, "item_gold", QStringLiteral("555"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recoveryFile), 1000);
        crash();

        recorder->answers = {true};
        tools = quickEditor();
        tools->offerRecovery();
        QCOMPARE(recorder->questions,
                 QStringList{QStringLiteral("Há alterações não salvas de 14:32: recuperar?\n"
                                            "a lista de spawns; a lista de itens ./itemlist.csv")});
        QCOMPARE(tools->spawns().entries().size(), std::size_t{2});
        QVERIFY(unsaved(*tools, "SpawnPage"));
        QCOMPARE(WorkDir::read("NPCGener.txt"), kSpawnList);
        QCOMPARE(tools->items().find(0)->gold, 999);
        QCOMPARE(tools->items().path(), std::string("./itemlist.csv"));
        QCOMPARE(openItem(*tools), tools->items().find(0));
        QCOMPARE(findControl<QLineEdit>(*tools, "item_gold")->text(), QStringLiteral("555"));
        QVERIFY(unsaved(*tools, "ItemPage"));
        QCOMPARE(WorkDir::read("itemlist.csv"), std::string("7,Espada,1609.2,10.1.2.0.0,3,1500,6,0,4,EF_B,2\r\n"));

        // The lists put back are not what their files hold: a step on them,
        // undone, leaves them unsaved.
        button(*tools, "item_SaveItem")->click();
        findControl<EditorPage>(*tools, "ItemPage")->undoStack().undo();
        QCOMPARE(tools->items().find(0)->gold, 999);
        QVERIFY(unsaved(*tools, "ItemPage"));
        showPage(*tools, "SpawnPage");
        doubleClickRow(findControl<QListWidget>(*tools, "ListBoxSpawn"), 0);
        type(*tools, "EditMaxNumMob", QStringLiteral("12"));
        button(*tools, "Confirm")->click();
        findControl<EditorPage>(*tools, "SpawnPage")->undoStack().undo();
        QCOMPARE(tools->spawns().entries().size(), std::size_t{2});
        QVERIFY(unsaved(*tools, "SpawnPage"));
    }

    // "Não" removes the file; the work is gone and nothing was written.
    void noRemovesTheFile()
    {
        leaveCreatureWork();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recoveryFile), 1000);
        crash();
        recorder->answers = {false};
        tools = quickEditor();
        tools->offerRecovery();
        QCOMPARE(recorder->questions.size(), 1);
        QVERIFY(!QFileInfo::exists(recoveryFile));
        QVERIFY(!unsaved(*tools, "CreaturePage"));
        QCOMPARE(readCreature("Kobold"), creatureFile("Kobold", Fill{0}));
    }

    // Closing with "Descartar" removes the file as well.
    void discardedWorkLeavesNoFile()
    {
        leaveCreatureWork();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recoveryFile), 1000);
        recorder->saveAnswers = {SaveAnswer::discard};
        QVERIFY(tools->close());
        QVERIFY(!QFileInfo::exists(recoveryFile));
    }

    // A file that is not a whole recovery file of this version is said and
    // set aside; nothing is asked or put back.
    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not ours") << QByteArray("Kobold,1,2,3\r\n");
        QTest::newRow("cut short") << QByteArray("ULVR");
        PageRecovery part;
        part.records = {{"Kobold", std::string(756, 'x')}};
        const RecoveryFile whole{
            kWritten, QFileInfo(QDir::currentPath()).canonicalFilePath(), {{QStringLiteral("CreaturePage"), part}}};
        const QByteArray bytes = recoveryBytes(whole);
        QVERIFY(readRecoveryBytes(bytes));
        QTest::newRow("half of one") << bytes.left(bytes.size() / 2);
        QTest::newRow("trailing bytes") << bytes + QByteArray("!");
        QByteArray otherVersion = bytes;
        otherVersion[5] = 9;
        QTest::newRow("another version") << otherVersion;
    }
    void damagedFileIsSetAside()
    {
        QFETCH(QByteArray, bytes);
        QDir().mkpath(Recovery::stateFolder());
        QFile file(recoveryFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        tools->offerRecovery();
        QVERIFY(recorder->questions.isEmpty());
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY(recorder->messages.front().startsWith(
            QStringLiteral("O arquivo de recuperação desta pasta está danificado")));
        QVERIFY(!QFileInfo::exists(recoveryFile));
        QFile aside(recoveryFile + QStringLiteral(".danificado"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), bytes);
        QVERIFY(!unsaved(*tools, "CreaturePage"));
    }

    // SIGTERM writes the file and asks the usual question; "Cancelar" keeps
    // the window, the work and the file.
    void sigtermKeepsTheFile()
    {
        recoveryOf(*tools).setPeriod(60'000);
        onTerminationRequest(tools.get(), [this] { tools->endOnRequest(); });
        leaveCreatureWork();
        QVERIFY(!QFileInfo::exists(recoveryFile));
        recorder->saveAnswers = {SaveAnswer::cancel};
        recorder->saveQuestions.clear();
        std::raise(SIGTERM);
        QTRY_COMPARE_WITH_TIMEOUT(recorder->saveQuestions.size(), 1, 1000);
        QVERIFY(QFileInfo::exists(recoveryFile));
        QVERIFY(tools->isVisible());
        QVERIFY(unsaved(*tools, "CreaturePage"));
    }

    // The session's end: the work goes to the recovery file first; where the
    // session manager lets the user be asked, the usual question, whose
    // "Cancelar" asks the manager to go on with the session and keeps the
    // file, while "Salvar" and "Descartar" leave no file behind. Where it
    // may not ask, nothing is asked and the file stays. The window stays
    // until the manager ends the process, "Descartar" leaving the work in it.
    void sessionEndAsksWhereItMayAndKeepsTheFileElse()
    {
        struct ManagerEnd : SessionEnd {
            bool interaction = false;
            bool released = false;
            bool cancelled = false;
            bool allowsInteraction() override { return interaction; }
            void release() override { released = true; }
            void cancel() override { cancelled = true; }
        };
        const struct {
            const char* what;
            bool interaction;
            QList<SaveAnswer> answers;
            bool cancelled;
            bool fileStays;
        } cases[] = {
            {"no interaction", false, {}, false, true},
            {"Cancelar", true, {SaveAnswer::cancel}, true, true},
            {"Descartar", true, {SaveAnswer::discard}, false, false},
            {"Salvar", true, {SaveAnswer::save}, false, false},
        };
        for (const auto& c : cases) {
            cleanup();
            init();
            recoveryOf(*tools).setPeriod(60'000);
            leaveCreatureWork();
            QVERIFY2(!QFileInfo::exists(recoveryFile), c.what);
            recorder->saveQuestions.clear();
            recorder->saveAnswers = c.answers;
            ManagerEnd end;
            end.interaction = c.interaction;
            tools->endSession(end);
            QVERIFY2(recorder->saveQuestions.size() == (c.interaction ? 1 : 0), c.what);
            QVERIFY2(end.released == c.interaction, c.what);
            QVERIFY2(end.cancelled == c.cancelled, c.what);
            QVERIFY2(QFileInfo::exists(recoveryFile) == c.fileStays, c.what);
            const bool written = QLatin1String(c.what) == QLatin1String("Salvar");
            QVERIFY2(unsaved(*tools, "CreaturePage") != written, c.what);
            QVERIFY2(tools->isVisible(), c.what);
            QVERIFY2((readCreature("Kobold") == creatureFile("Kobold", Fill{0})) != written, c.what);
        }
    }

    // The built editor, ended by SIGTERM while it offers an earlier run's
    // work, ends and leaves that work's file as it was.
    void builtEditorKeepsTheFileOnSigterm()
    {
        leaveCreatureWork();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recoveryFile), 1000);
        crash();
        QFile file(recoveryFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        QProcess editor;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), QDir::currentPath() + QStringLiteral("/home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir::currentPath() + QStringLiteral("/home/config"));
        editor.setProcessEnvironment(environment);
        editor.start(QStringLiteral(TOOLS_ULV), {QDir::currentPath()});
        QVERIFY(editor.waitForStarted());
        // The window is up and the offer asked by then, on any machine that
        // runs the suite; a signal before the handler would end it all the same.
        QTest::qWait(400);
        editor.terminate();
        QVERIFY(editor.waitForFinished(10'000));
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
};

QTEST_MAIN(RecoveryTest)
#include "RecoveryTest.moc"
