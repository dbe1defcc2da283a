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
#include <fstream>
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

long openDescriptors()
{
    return static_cast<long>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// The inotify watches the process holds, over all its descriptors.
int inotifyWatches()
{
    int watches = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream info(fd.path());
        for (std::string line; std::getline(info, line);)
            watches += line.rfind("inotify wd:", 0) == 0 ? 1 : 0;
    }
    return watches;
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
    // The bar still says `text` a while longer than the watch waits.
    void expectNoBarChange(const QString& text)
    {
        QTest::qWait(150);
        QCOMPARE(bar(*tools)->text(), text);
    }

    void startEditor()
    {
        tools = openEditor("CreaturePage");
        findControl<FileWatcher>(*tools, "FileWatcher")->setDelay(20);
        button(*tools, "Button29")->click();
        QCOMPARE(goldInMemory(*tools, "Kobold"), 10);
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
        startEditor();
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

    // The watch of a large folder is one watch of the folder, made at its
    // Load on the descriptor the watcher opened when it was made: nothing is
    // opened while a Busy works beside the loop, as a save's batch counts on
    // the descriptors it found free. Another program's change is heard.
    void noWatchIsMadeWhileBusy()
    {
        ULV_LINUX_ONLY_QTEST("the other program is a Linux shell");
        constexpr int kCreatures = 8000;
        for (int i = 0; i < kCreatures; ++i)
            writeCreature("c" + std::to_string(i), creatureFile("c" + std::to_string(i), Fill{0}));
        button(*tools, "Button29")->click();
        const auto before = openDescriptors();
        {
            Busy busy(tools.get());
            busy.run([](const Progress&) { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
        }
        const auto during = openDescriptors();
        QVERIFY2(during - before < 4, qPrintable(QStringLiteral("%1 descriptors more").arg(during - before)));
        const std::string last = "c" + std::to_string(kCreatures - 1);
        writeByAnotherProgram("npc/" + last, creatureFile(last, Fill{3}), Write::inPlace);
        QTRY_COMPARE_WITH_TIMEOUT(bar(*tools)->text(),
                                  QStringLiteral("npc/%1 mudou no disco.").arg(QString::fromStdString(last)), 5000);
    }

    // One file of many changed by another program, in place, renamed into
    // place from the same folder or from another, or deleted: the bar names
    // that one alone.
    void oneOfManyFilesIsNamed_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("in place") << QStringLiteral("cat staged.tmp > npc/c1234");
        QTest::newRow("renamed within its folder")
            << QStringLiteral("mv staged.tmp npc/.c1234.new && mv npc/.c1234.new npc/c1234");
        QTest::newRow("renamed from another folder") << QStringLiteral("mv staged.tmp npc/c1234");
        QTest::newRow("deleted") << QStringLiteral("rm npc/c1234");
    }
    void oneOfManyFilesIsNamed()
    {
        ULV_LINUX_ONLY_QTEST("the other program is a Linux shell");
        QFETCH(QString, command);
        for (int i = 0; i < 2000; ++i)
            writeCreature("c" + std::to_string(i), creatureFile("c" + std::to_string(i), Fill{0}));
        button(*tools, "Button29")->click();
        WorkDir::write("staged.tmp", creatureFile("c1234", Fill{4}));
        QCOMPARE(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(bar(*tools)->isVisible(), 3000);
        expectNoBarChange(QStringLiteral("npc/c1234 mudou no disco."));
    }

    // A creature file that is a link to a file outside the watched folders
    // is watched through the link: a change of its target, in place or by a
    // rename over it, brings the bar, and "Recarregar" reads it.
    void linkedFileIsWatched()
    {
        ULV_LINUX_ONLY_QTEST("wine makes no symbolic links");
        // Made before the editor starts, so that its Load finds the link.
        tools.reset();
        fs::create_directory("outside");
        fs::rename("npc/Kobold", "outside/Kobold");
        fs::create_symlink("../outside/Kobold", "npc/Kobold");
        startEditor();
        QCOMPARE(goldInMemory(*tools, "Kobold"), 10);
        writeByAnotherProgram("outside/Kobold", koboldWithGold(77), Write::inPlace);
        QTRY_COMPARE_WITH_TIMEOUT(bar(*tools)->text(), QStringLiteral("npc/Kobold mudou no disco."), 3000);
        button(*tools, "ButtonReloadChanged")->click();
        QCOMPARE(goldInMemory(*tools, "Kobold"), 77);
        QVERIFY(!bar(*tools)->isVisible());
        writeByAnotherProgram("outside/Kobold", koboldWithGold(78), Write::byRename);
        QTRY_COMPARE_WITH_TIMEOUT(bar(*tools)->text(), QStringLiteral("npc/Kobold mudou no disco."), 3000);
        button(*tools, "ButtonReloadChanged")->click();
        QCOMPARE(goldInMemory(*tools, "Kobold"), 78);
        // The target renamed over once more: the watch followed the new file.
        writeByAnotherProgram("outside/Kobold", koboldWithGold(79), Write::inPlace);
        QTRY_VERIFY_WITH_TIMEOUT(bar(*tools)->isVisible(), 3000);
        button(*tools, "ButtonReloadChanged")->click();
        QCOMPARE(goldInMemory(*tools, "Kobold"), 79);
    }

    // More files than a low limit of watches (fs.inotify.max_user_watches
    // 8192) would allow one watch each: the process holds a few watches,
    // and a change of the last file is heard all the same.
    void moreFilesThanALowWatchLimit()
    {
        ULV_LINUX_ONLY_QTEST("the watches are counted in Linux's /proc");
        constexpr int kCreatures = 9000;
        for (int i = 0; i < kCreatures; ++i)
            writeCreature("c" + std::to_string(i), creatureFile("c" + std::to_string(i), Fill{0}));
        button(*tools, "Button29")->click();
        QCOMPARE(tools->creatures().records().size(), std::size_t{kCreatures} + 3);
        QTest::qWait(100);
        const int watches = inotifyWatches();
        QVERIFY2(watches <= 8, qPrintable(QStringLiteral("%1 watches").arg(watches)));
        const std::string last = "c" + std::to_string(kCreatures - 1);
        writeByAnotherProgram("npc/" + last, creatureFile(last, Fill{3}), Write::inPlace);
        QTRY_COMPARE_WITH_TIMEOUT(bar(*tools)->text(),
                                  QStringLiteral("npc/%1 mudou no disco.").arg(QString::fromStdString(last)), 5000);
    }

    // More changes at once than the system's queue of notices holds (16384
    // by default) while the loop does not turn: the notices dropped, every
    // creature is looked at, and each changed file counted.
    void droppedNoticesLookAtEveryCreature()
    {
        ULV_LINUX_ONLY_QTEST("the other program is a Linux shell");
        constexpr int kCreatures = 10000;
        for (int i = 0; i < kCreatures; ++i)
            writeCreature("c" + std::to_string(i), creatureFile("c" + std::to_string(i), Fill{0}));
        button(*tools, "Button29")->click();
        QCOMPARE(
            QProcess::execute(QStringLiteral("sh"),
                              {QStringLiteral("-c"), QStringLiteral("for f in npc/c*; do printf x >> \"$f\"; done")}),
            0);
        QTRY_COMPARE_WITH_TIMEOUT(bar(*tools)->text(), QStringLiteral("%1 criaturas mudaram no disco.").arg(kCreatures),
                                  10000);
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
