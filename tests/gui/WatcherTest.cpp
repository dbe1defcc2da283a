// The watch over the files the pages loaded: another program's change of a
// creature file or the spawn list brings the bar over the page, naming what
// changed; "Recarregar" reads the new bytes (asking first when there is
// unsaved work), "Ignorar" lets them be; the editor's own saves bring no
// bar; and the question before a save over a changed file reads it again on
// "Recarregar do disco".

#include "app/FileWatcher.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "creatures/Creatures.h"
#include "spawns/Spawns.h"
#include "ui/Busy.h"
#include "ui/ChangedBar.h"

#include "EditorWindow.h"
#include "LinuxOnly.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <filesystem>
#include <memory>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

const std::string kSpawnList =
    spawnEntry(0, {{"MinuteGenerate", 5}, {"MaxNumMob", 10}, {"StartX", 2100}, {"StartY", 2100}});

std::string koboldWithGold(int gold)
{
    Mob record = mobFromImage(creatureFile("Kobold", Fill{0}));
    record.gold = gold;
    return imageOf(record);
}

// Another program writes `bytes` to `path`: in place (as a shell's ">"
// does) or to a new file renamed over it (as most editors save).
enum class Write { inPlace, byRename };
void writeByAnotherProgram(const std::string& path, const std::string& bytes, Write how)
{
    const std::string staged = "staged.tmp";
    WorkDir::write(staged, bytes);
    const QString command = how == Write::inPlace ? QStringLiteral("cat staged.tmp > '%1' && rm staged.tmp")
                                                  : QStringLiteral("mv staged.tmp '%1'");
    QCOMPARE(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command.arg(QString::fromStdString(path))}),
             0);
}

QPushButton* button(const MainWindow& tools, const char* name)
{
    return findControl<QPushButton>(tools, name);
}

ChangedBar* bar(const MainWindow& tools)
{
    return findControl<ChangedBar>(tools, "BarChangedOnDisk");
}

int goldInMemory(MainWindow& tools, const char* key)
{
    const Mob* record = tools.creatures().find(key);
    return record ? record->gold : -1;
}

void openNamed(const MainWindow& tools, const char* name)
{
    auto* rows = findControl<QListWidget>(tools, "ListBox1");
    const QList<QListWidgetItem*> found = rows->findItems(QString::fromLatin1(name), Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    doubleClickRow(rows, rows->row(found.front()));
}

} // namespace

class WatcherTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<MainWindow> tools;

    // The bar stays hidden for a while longer than the watch waits.
    void expectNoBar()
    {
        QTest::qWait(150);
        QVERIFY2(!bar(*tools)->isVisible(), qPrintable(bar(*tools)->text()));
    }

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        writeCreature("Kobold", koboldWithGold(10));
        writeCreature("Aranha", creatureFile("Aranha", Fill{0}));
        writeCreature("Lobo", creatureFile("Lobo", Fill{0}));
        WorkDir::write("NPCGener.txt", kSpawnList);
        tools = openEditor("CreaturePage");
        findControl<FileWatcher>(*tools, "FileWatcher")->setDelay(20);
        button(*tools, "Button29")->click();
        QCOMPARE(goldInMemory(*tools, "Kobold"), 10);
    }
    void cleanup()
    {
        tools.reset();
        recorder.reset();
        editorSettings().clear();
        dir.reset();
    }

    // Written in place or renamed over, the file is named on the bar, and
    // "Recarregar" reads its new bytes; nothing was unsaved, nothing is asked.
    void anotherProgramsChangeBringsTheBarAndReloads_data()
    {
        QTest::addColumn<Write>("how");
        QTest::newRow("in place") << Write::inPlace;
        QTest::newRow("renamed over") << Write::byRename;
    }
    void anotherProgramsChangeBringsTheBarAndReloads()
    {
        ULV_LINUX_ONLY_QTEST("the other program is a Linux shell");
        QFETCH(Write, how);
        writeByAnotherProgram("npc/Kobold", koboldWithGold(77), how);
        QTRY_VERIFY_WITH_TIMEOUT(bar(*tools)->isVisible(), 3000);
        QCOMPARE(bar(*tools)->text(), QStringLiteral("npc/Kobold mudou no disco."));
        button(*tools, "ButtonReloadChanged")->click();
        QCOMPARE(goldInMemory(*tools, "Kobold"), 77);
        QVERIFY(!bar(*tools)->isVisible());
        QVERIFY(recorder->saveQuestions.isEmpty());
        // Renamed over again: the watch followed the new file.
        writeByAnotherProgram("npc/Kobold", koboldWithGold(78), Write::byRename);
        QTRY_VERIFY_WITH_TIMEOUT(bar(*tools)->isVisible(), 3000);
        button(*tools, "ButtonReloadChanged")->click();
        QCOMPARE(goldInMemory(*tools, "Kobold"), 78);
    }

    // Several creatures are counted; the open one shows its new bytes.
    void severalCreaturesAreCounted()
    {
        ULV_LINUX_ONLY_QTEST("the other program is a Linux shell");
        openNamed(*tools, "Kobold");
        QCOMPARE(openCreature(*tools), tools->creatures().find("Kobold"));
        writeByAnotherProgram("npc/Kobold", koboldWithGold(5), Write::byRename);
        writeByAnotherProgram("npc/Aranha", creatureFile("Aranha", Fill{1}), Write::inPlace);
        writeByAnotherProgram("npc/Lobo", creatureFile("Lobo", Fill{2}), Write::byRename);
        QTRY_COMPARE_WITH_TIMEOUT(bar(*tools)->text(), QStringLiteral("3 criaturas mudaram no disco."), 3000);
        button(*tools, "ButtonReloadChanged")->click();
        QCOMPARE(openCreature(*tools), tools->creatures().find("Kobold"));
        QCOMPARE(findControl<QLineEdit>(*tools, "EditMobGold")->text(), QStringLiteral("5"));
        QCOMPARE(imageOf(*tools->creatures().find("Lobo")), asSaved(creatureFile("Lobo", Fill{2})));
    }

    // The editor's own saves, of a creature and of the spawn list, bring no bar.
    void ownSavesBringNoBar()
    {
        openNamed(*tools, "Kobold");
        findControl<QLineEdit>(*tools, "EditMobGold")->setText(QStringLiteral("99"));
        button(*tools, "SaveMob")->click();
        QCOMPARE(mobFromImage(readCreature("Kobold")).gold, 99);
        expectNoBar();
        button(*tools, "SaveAllMobs")->click();
        expectNoBar();

        showPage(*tools, "SpawnPage");
        button(*tools, "LoaderSpawn")->click();
        doubleClickRow(findControl<QListWidget>(*tools, "ListBoxSpawn"), 0);
        findControl<QLineEdit>(*tools, "EditMaxNumMob")->setText(QStringLiteral("12"));
        button(*tools, "Confirm")->click();
        button(*tools, "SaveSpawn")->click();
        QVERIFY(WorkDir::read("NPCGener.txt").find("12") != std::string::npos);
        expectNoBar();
    }

    // The watches of a large folder are made a watcher (one descriptor) a
    // turn after its Load; none is made while a Busy works beside the loop,
    // as a save's batch counts on the descriptors it found free. They come
    // once it is over: another program's change is heard.
    void noWatchIsMadeWhileBusy()
    {
        ULV_LINUX_ONLY_QTEST("the other program is a Linux shell");
        constexpr int kCreatures = 8000; // eight watchers
        for (int i = 0; i < kCreatures; ++i)
            writeCreature("c" + std::to_string(i), creatureFile("c" + std::to_string(i), Fill{0}));
        button(*tools, "Button29")->click();
        const auto openDescriptors = [] {
            return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
        };
        const auto before = openDescriptors();
        {
            Busy busy(tools.get());
            busy.run([](const Progress&) { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
        }
        const auto during = openDescriptors();
        QVERIFY2(during - before < 4, qPrintable(QStringLiteral("%1 descriptors more").arg(during - before)));
        // A change before its watch is made goes unheard: the watches first.
        QTRY_VERIFY_WITH_TIMEOUT(openDescriptors() - before >= 8, 5000);
        const std::string last = "c" + std::to_string(kCreatures - 1);
        writeByAnotherProgram("npc/" + last, creatureFile(last, Fill{3}), Write::inPlace);
        QTRY_COMPARE_WITH_TIMEOUT(bar(*tools)->text(),
                                  QStringLiteral("npc/%1 mudou no disco.").arg(QString::fromStdString(last)), 5000);
    }

    // The spawn list's change names the list; with the list changed in memory
    // "Recarregar" asks first, and "Cancelar" keeps the work and the bar.
    // "Ignorar" hides the bar until the file changes again.
    void spawnListAsksBeforeReloadingUnsavedWork()
    {
        ULV_LINUX_ONLY_QTEST("the other program is Linux's mv");
        showPage(*tools, "SpawnPage");
        button(*tools, "LoaderSpawn")->click();
        button(*tools, "NewSpawn")->click();
        QVERIFY(tools->findChild<SpawnPage*>("SpawnPage")->unsavedWork().any());
        WorkDir::write("other.txt", kSpawnList + spawnEntry(1, {{"MinuteGenerate", 7}}));
        QCOMPARE(QProcess::execute(QStringLiteral("mv"), {QStringLiteral("other.txt"), QStringLiteral("NPCGener.txt")}),
                 0);
        QTRY_COMPARE_WITH_TIMEOUT(bar(*tools)->text(), QStringLiteral("./NPCGener.txt mudou no disco."), 3000);

        recorder->saveAnswers = {SaveAnswer::cancel};
        button(*tools, "ButtonReloadChanged")->click();
        QCOMPARE(recorder->saveQuestions.size(), 1);
        QVERIFY(tools->findChild<SpawnPage*>("SpawnPage")->unsavedWork().any());
        QVERIFY(bar(*tools)->isVisible());

        button(*tools, "ButtonIgnoreChanged")->click();
        QVERIFY(!bar(*tools)->isVisible());
        expectNoBar();
        WorkDir::write("other.txt", kSpawnList);
        QCOMPARE(QProcess::execute(QStringLiteral("mv"), {QStringLiteral("other.txt"), QStringLiteral("NPCGener.txt")}),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(bar(*tools)->isVisible(), 3000);

        recorder->saveAnswers = {SaveAnswer::discard};
        button(*tools, "ButtonReloadChanged")->click();
        QVERIFY(!tools->findChild<SpawnPage*>("SpawnPage")->unsavedWork().any());
        QCOMPARE(tools->spawns().entries().size(), std::size_t{1});
        QVERIFY(!bar(*tools)->isVisible());
    }

    // The question before a save over a changed file reads it again: the
    // typed edits go, the file keeps the other program's bytes.
    void overwriteQuestionReloadsFromDisk()
    {
        ULV_LINUX_ONLY_QTEST("the other program is a Linux shell");
        openNamed(*tools, "Kobold");
        findControl<QLineEdit>(*tools, "EditMobGold")->setText(QStringLiteral("99"));
        writeByAnotherProgram("npc/Kobold", koboldWithGold(55), Write::inPlace);
        recorder->overwriteAnswers = {OverwriteAnswer::reload};
        button(*tools, "SaveMob")->click();
        QCOMPARE(recorder->questions.size(), 1);
        QVERIFY(recorder->questions.front().contains(QStringLiteral("não é mais o arquivo que o Load leu")));
        QCOMPARE(mobFromImage(readCreature("Kobold")).gold, 55);
        QCOMPARE(goldInMemory(*tools, "Kobold"), 55);
        QCOMPARE(findControl<QLineEdit>(*tools, "EditMobGold")->text(), QStringLiteral("55"));
        QVERIFY(!tools->findChild<CreaturePage*>("CreaturePage")->unsavedWork().any());
        QTest::qWait(150);
        QVERIFY(!bar(*tools)->isVisible());
    }
};

QTEST_MAIN(WatcherTest)
#include "WatcherTest.moc"
