// "Comparar com pasta…" on the "Tabela" page, driven through its widgets: a
// generated working folder compared with a changed copy of it marks the rows
// and cells that differ and the creatures only on one side; "Copiar do outro
// lado" takes a value, a row or the selection into the store as one step of
// the page's history; the other folder is only read, also while another
// process holds its lock.

#include "app/MainWindow.h"
#include "creatures/Creatures.h"
#include "creatures/MobColumns.h"
#include "platform/FixedText.h"
#include "sample/Generator.h"

#include "ChooserRecorder.h"
#include "EditorWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QUndoStack>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

// Every file under `folder` with its bytes: what must stay as it was.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? WorkDir::read(entry.path()) : std::string("<folder>");
    return files;
}

// Another process holding the lock of the working folder `folder` (a flock of
// its own open folder, as a save takes it) while it lives, 30 s at most.
class LockHolder {
public:
    explicit LockHolder(const fs::path& folder)
    {
        int ready[2], hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            ::alarm(30);
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            char c = ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
            (void)!::write(ready[1], &c, 1);
            (void)!::read(hold[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        release_ = hold[1];
        char c = 0;
        locked_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 1;
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        if (release_ >= 0)
            ::close(release_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

// The first column of unused bytes: a difference no visible cell shows.
const MobColumn& keptColumn()
{
    for (const MobColumn& c : mobColumns())
        if (c.isKept())
            return c;
    qFatal("no kept column");
}

} // namespace

class TableCompareTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<ChooserRecorder> choosers;
    std::unique_ptr<MainWindow> tools;
    // The generated creatures in name order, and the roles the changed copy
    // gives some of them.
    std::vector<std::string> keys;
    std::string changedGold, changedThree, onlyHere, onlyKept, unchanged;
    const std::string onlyThere = "Zz_Recem_Chegado";
    fs::path backup;
    std::map<std::string, std::string> backupBytes;

    QTableView* table() const { return findControl<QTableView>(*tools, "TableCreatures"); }
    QAbstractItemModel* rows() const { return table()->model(); }
    int column(const QString& name) const
    {
        for (int c = 0; c < rows()->columnCount(); ++c)
            if (rows()->headerData(c, Qt::Horizontal).toString() == name)
                return c;
        qFatal("no column %s", qPrintable(name));
    }
    int rowOf(const std::string& key) const
    {
        for (int r = 0; r < rows()->rowCount(); ++r)
            if (rows()->index(r, 0).data().toString() == QString::fromStdString(key))
                return r;
        return -1;
    }
    QModelIndex at(const std::string& key, const QString& name) const
    {
        return rows()->index(rowOf(key), column(name));
    }
    QStringList names() const
    {
        QStringList shown;
        for (int r = 0; r < rows()->rowCount(); ++r)
            shown << rows()->index(r, 0).data().toString();
        return shown;
    }
    bool marked(const std::string& key, const QString& name) const
    {
        return at(key, name).data(Qt::BackgroundRole).isValid();
    }
    QString tip(const std::string& key, const QString& name) const
    {
        return at(key, name).data(Qt::ToolTipRole).toString();
    }
    ulv::Mob* record(const std::string& key) const { return tools->creatures().find(key); }
    // The copy's creature as Load reads it.
    ulv::Mob theirs(const std::string& key) const
    {
        ulv::Mob mob = mobFromImage(WorkDir::read(backup / "npc" / key));
        mob.status = mob.statusCopy;
        return mob;
    }
    QUndoStack* history() const
    {
        return findControl<QUndoStack>(*findControl<QWidget>(*tools, "PageTable"), "UndoStack");
    }
    QString compareText() const { return findControl<QLabel>(*tools, "LabelCompare")->text(); }
    void compareWithBackup()
    {
        choosers->onServerFolder = [this](const QString&) { return QString::fromStdString(backup.string()); };
        findControl<QAction>(*tools, "ActionCompare")->trigger();
    }
    void select(const std::string& key, const QString& name, QItemSelectionModel::SelectionFlags how)
    {
        table()->selectionModel()->setCurrentIndex(at(key, name), how);
    }
    void changeBackup(const std::string& key, const std::function<void(ulv::Mob&)>& change)
    {
        ulv::Mob mob = mobFromImage(WorkDir::read(backup / "npc" / key));
        change(mob);
        WorkDir::write(backup / "npc" / key, imageOf(mob));
    }

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        choosers = std::make_unique<ChooserRecorder>();
        gen::Options options;
        options.creatures = 30;
        options.spawns = 5;
        options.items = 20;
        std::string error;
        QVERIFY2(gen::writeFolder(".", options, error), error.c_str());
        backup = dir->path().parent_path() / (dir->path().filename().string() + ".backup");
        QVERIFY2(gen::writeFolder(backup.string(), options, error), error.c_str());
        keys.clear();
        for (const auto& entry : fs::directory_iterator("npc"))
            keys.push_back(entry.path().filename().string());
        std::sort(keys.begin(), keys.end());
        changedGold = keys[0];
        changedThree = keys[1];
        onlyHere = keys[2];
        onlyKept = keys[3];
        unchanged = keys[4];
        changeBackup(changedGold, [](ulv::Mob& mob) { mob.gold += 1000; });
        changeBackup(changedThree, [](ulv::Mob& mob) {
            mob.statusCopy.level = static_cast<std::int16_t>(mob.statusCopy.level + 5);
            mob.exp += 7;
            mob.race = static_cast<std::int8_t>(mob.race + 1);
        });
        changeBackup(onlyKept, [](ulv::Mob& mob) { keptColumn().field->setBytes(mob, "\x7f\x7f\x7f\x7f"); });
        fs::remove(backup / "npc" / onlyHere);
        WorkDir::write(backup / "npc" / onlyThere, withName(WorkDir::read(backup / "npc" / keys[5]), onlyThere));
        backupBytes = snapshot(backup);
        tools = openEditor("PageTable");
        findControl<QPushButton>(*tools, "Button29")->click();
        QCOMPARE(rows()->rowCount(), 30);
    }
    void cleanup()
    {
        tools.reset();
        choosers.reset();
        recorder.reset();
        std::error_code ec;
        fs::remove_all(backup, ec);
        dir.reset();
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Tools-Ulv", "tools-ulv").clear();
    }

    void theRowsAndCellsThatDifferAreMarked()
    {
        compareWithBackup();
        QCOMPARE(choosers->serverFolderStarts.size(), 1);
        QVERIFY(findControl<QWidget>(*tools, "CompareBar")->isVisible());
        QCOMPARE(compareText(), QStringLiteral("Comparando com %1: 3 diferem, 1 só nesta pasta, 1 só na outra")
                                    .arg(QString::fromStdString(backup.string())));
        // A cell that differs says what the other folder holds; the other
        // cells of its row are marked as the row's.
        QVERIFY(marked(changedGold, "gold"));
        QCOMPARE(tip(changedGold, "gold"), QStringLiteral("Na outra pasta: %1").arg(theirs(changedGold).gold));
        QVERIFY(marked(changedGold, "race"));
        QCOMPARE(tip(changedGold, "race"), QString());
        QCOMPARE(tip(changedGold, "name"), QStringLiteral("Difere da outra pasta em 1 campo: gold"));
        QVERIFY(at(changedGold, "gold").data(Qt::BackgroundRole) != at(changedGold, "race").data(Qt::BackgroundRole));
        // The other folder's creatures are read as Load reads them: the
        // status copy is the status shown.
        QVERIFY(tip(changedThree, "name").startsWith("Difere da outra pasta em 4 campos: "));
        for (const char* field : {"race", "exp", "status.level", "statusCopy.level"})
            QVERIFY2(tip(changedThree, "name").contains(field), field);
        QCOMPARE(tip(changedThree, "status.level"),
                 QStringLiteral("Na outra pasta: %1").arg(theirs(changedThree).status.level));
        // Bytes no column shows are named on the name's cell.
        QCOMPARE(tip(onlyKept, "name"),
                 QStringLiteral("Difere da outra pasta em 1 campo: %1").arg(QString::fromStdString(keptColumn().name)));
        QVERIFY(!marked(unchanged, "gold"));
        QCOMPARE(tip(unchanged, "name"), QString());
        // Only on one side.
        QCOMPARE(tip(onlyHere, "gold"),
                 QStringLiteral("Só nesta pasta: a outra não tem npc/%1.").arg(QString::fromStdString(onlyHere)));
        const QModelIndex there = at(onlyThere, "gold");
        QVERIFY(there.isValid());
        QCOMPARE(there.data().toLongLong(), theirs(onlyThere).gold);
        QVERIFY(tip(onlyThere, "name").startsWith("Só na outra pasta"));
        QVERIFY(!(there.flags() & Qt::ItemIsEditable));
        QVERIFY(!rows()->setData(there, "5"));
        QVERIFY(!record(onlyThere));
        QCOMPARE(findControl<QLabel>(*tools, "LabelTableCount")->text(), QStringLiteral("31 de 31"));

        // Only the rows that differ, with the filter too.
        findControl<QCheckBox>(*tools, "CheckCompareDifferences")->setChecked(true);
        QStringList differing;
        for (const std::string& key : {changedGold, changedThree, onlyHere, onlyKept, onlyThere})
            differing << QString::fromStdString(key);
        QStringList shown = names();
        shown.sort();
        differing.sort();
        QCOMPARE(shown, differing);
        QCOMPARE(findControl<QLabel>(*tools, "LabelTableCount")->text(), QStringLiteral("5 de 31"));
        findControl<QLineEdit>(*tools, "EditTableFilter")
            ->setText(QStringLiteral("name~%1").arg(QString::fromStdString(changedGold)));
        QCOMPARE(names(), QStringList({QString::fromStdString(changedGold)}));
        findControl<QLineEdit>(*tools, "EditTableFilter")->clear();

        // An edit here that makes a creature the same as there takes its mark
        // away, whichever page makes it.
        QVERIFY(rows()->setData(at(changedGold, "gold"), QString::number(theirs(changedGold).gold)));
        QVERIFY(!names().contains(QString::fromStdString(changedGold)));
        QVERIFY(compareText().contains(": 2 diferem"));

        findControl<QPushButton>(*tools, "ButtonCompareEnd")->click();
        QVERIFY(!findControl<QWidget>(*tools, "CompareBar")->isVisible());
        QCOMPARE(rows()->rowCount(), 30);
        QVERIFY(!marked(changedThree, "race"));
        QCOMPARE(tip(changedThree, "name"), QString());
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());
    }

    // A value, a row and a creature only there, each one step; undone, the
    // store is as Load left it, and the creature page follows.
    void aValueARowAndANewCreatureAreCopiedOneStepEach()
    {
        compareWithBackup();
        const std::string goldBefore = imageOf(*record(changedGold));
        const std::string threeBefore = imageOf(*record(changedThree));

        select(changedGold, "gold", QItemSelectionModel::ClearAndSelect);
        findControl<QAction>(*tools, "ActionCopyValue")->trigger();
        QCOMPARE(record(changedGold)->gold, theirs(changedGold).gold);
        QCOMPARE(history()->undoText(), QStringLiteral("gold de %1: %2 → %3")
                                            .arg(QString::fromStdString(changedGold))
                                            .arg(mobFromImage(goldBefore).gold)
                                            .arg(theirs(changedGold).gold));
        QVERIFY(!marked(changedGold, "gold"));
        QVERIFY(tools->creatures().isUnsaved(*record(changedGold)));

        // A value that is the same on both sides copies nothing.
        select(changedThree, "gold", QItemSelectionModel::ClearAndSelect);
        findControl<QAction>(*tools, "ActionCopyValue")->trigger();
        QCOMPARE(history()->count(), 1);

        findControl<QAction>(*tools, "ActionCopyRow")->trigger();
        QCOMPARE(imageOf(*record(changedThree)), imageOf(theirs(changedThree)));
        QCOMPARE(history()->undoText(), QStringLiteral("%1: 3 campos").arg(QString::fromStdString(changedThree)));
        QVERIFY(!marked(changedThree, "race"));

        select(onlyThere, "gold", QItemSelectionModel::ClearAndSelect);
        findControl<QAction>(*tools, "ActionCopyRow")->trigger();
        QVERIFY(record(onlyThere));
        QCOMPARE(imageOf(*record(onlyThere)), imageOf(theirs(onlyThere)));
        QVERIFY(tools->creatures().isUnsaved(*record(onlyThere)));
        QCOMPARE(history()->undoText(), QStringLiteral("Novo: %1").arg(QString::fromStdString(onlyThere)));
        QVERIFY(at(onlyThere, "gold").flags() & Qt::ItemIsEditable);
        auto* list = findControl<QListWidget>(*tools, "ListBox1");
        QCOMPARE(list->findItems(QString::fromStdString(onlyThere), Qt::MatchExactly).size(), 1);
        QCOMPARE(compareText().section(':', -1), QStringLiteral(" 1 diferem, 1 só nesta pasta, 0 só na outra"));

        // Open on the creature page, the new creature goes when its step is undone.
        showPage(*tools, "CreaturePage");
        doubleClickRow(list, list->row(list->findItems(QString::fromStdString(onlyThere), Qt::MatchExactly).front()));
        QCOMPARE(openCreature(*tools), record(onlyThere));
        showPage(*tools, "PageTable");
        history()->undo();
        QVERIFY(!record(onlyThere));
        QVERIFY(!openCreature(*tools));
        QVERIFY(list->findItems(QString::fromStdString(onlyThere), Qt::MatchExactly).isEmpty());
        QVERIFY(tip(onlyThere, "name").startsWith("Só na outra pasta"));
        history()->undo();
        history()->undo();
        QCOMPARE(imageOf(*record(changedGold)), goldBefore);
        QCOMPARE(imageOf(*record(changedThree)), threeBefore);
        QVERIFY(tools->creatures().unsavedKeys().empty());
        QVERIFY(marked(changedGold, "gold"));
        QCOMPARE(snapshot(backup), backupBytes);
    }

    // Every difference of the selection (a cell, a whole row, a creature only
    // there; a creature only here and an equal cell give nothing) in one
    // step, undone at once; "Salvar todos" then writes here only.
    void theSelectionIsCopiedAsOneStep()
    {
        compareWithBackup();
        const std::string goldBefore = imageOf(*record(changedGold));
        const std::string threeBefore = imageOf(*record(changedThree));
        const std::string hereBefore = imageOf(*record(onlyHere));
        select(changedGold, "gold", QItemSelectionModel::ClearAndSelect);
        select(changedGold, "race", QItemSelectionModel::Select);
        select(unchanged, "gold", QItemSelectionModel::Select);
        select(onlyHere, "gold", QItemSelectionModel::Select);
        select(onlyThere, "race", QItemSelectionModel::Select);
        table()->selectionModel()->select(at(changedThree, "gold"),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        findControl<QPushButton>(*tools, "ButtonCopyFromOther")->click();
        QCOMPARE(history()->count(), 1);
        QCOMPARE(history()->undoText(), QStringLiteral("3 criaturas do outro lado"));
        QCOMPARE(imageOf(*record(changedGold)), imageOf(theirs(changedGold)));
        QCOMPARE(imageOf(*record(changedThree)), imageOf(theirs(changedThree)));
        QCOMPARE(imageOf(*record(onlyThere)), imageOf(theirs(onlyThere)));
        QCOMPARE(imageOf(*record(onlyHere)), hereBefore);
        QCOMPARE(tools->creatures().unsavedKeys().size(), std::size_t(3));
        QCOMPARE(findControl<QLabel>(*tools, "StatusUnsaved")->text(), QStringLiteral("3 criaturas não salvas"));

        history()->undo();
        QCOMPARE(imageOf(*record(changedGold)), goldBefore);
        QCOMPARE(imageOf(*record(changedThree)), threeBefore);
        QVERIFY(!record(onlyThere));
        QVERIFY(tools->creatures().unsavedKeys().empty());

        history()->redo();
        findControl<QPushButton>(*tools, "ButtonTableSaveAll")->click();
        QVERIFY(tools->creatures().unsavedKeys().empty());
        QCOMPARE(readCreature(onlyThere), WorkDir::read(backup / "npc" / onlyThere));
        QCOMPARE(mobFromImage(readCreature(changedGold)).gold, theirs(changedGold).gold);
        QCOMPARE(snapshot(backup), backupBytes);
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());
    }

    // Everything selected: the store becomes the other folder's, but for the
    // creature only here, which stays.
    void aWholeFolderSelectedTakesEveryDifference()
    {
        compareWithBackup();
        const std::string hereBefore = imageOf(*record(onlyHere));
        table()->selectAll();
        findControl<QPushButton>(*tools, "ButtonCopyFromOther")->click();
        QCOMPARE(history()->count(), 1);
        QCOMPARE(history()->undoText(), QStringLiteral("4 criaturas do outro lado"));
        for (const auto& entry : fs::directory_iterator(backup / "npc")) {
            const std::string key = entry.path().filename().string();
            QVERIFY2(record(key) && imageOf(*record(key)) == imageOf(theirs(key)), key.c_str());
        }
        QCOMPARE(imageOf(*record(onlyHere)), hereBefore);
        QVERIFY(compareText().endsWith(": 0 diferem, 1 só nesta pasta, 0 só na outra"));
    }

    // Sorted, the compare's rows come in their places, "Só diferenças"
    // keeps their order, and what is copied from there (a creature only
    // there, a value of the sorted column) goes where it sorts.
    void whileSortedTheCompareKeepsTheRowsInOrder()
    {
        const int gold = column("gold");
        const auto inOrder = [&] {
            for (int r = 1; r < rows()->rowCount(); ++r)
                if (rows()->index(r - 1, gold).data().toLongLong() < rows()->index(r, gold).data().toLongLong())
                    return false;
            return true;
        };
        table()->sortByColumn(gold, Qt::DescendingOrder);
        compareWithBackup();
        QCOMPARE(rows()->rowCount(), 31);
        QVERIFY(inOrder());
        const QStringList all = names();
        QStringList differing;
        for (const QString& key : all)
            for (const std::string& one : {changedGold, changedThree, onlyHere, onlyKept, onlyThere})
                if (key == QString::fromStdString(one))
                    differing << key;
        auto* onlyDifferences = findControl<QCheckBox>(*tools, "CheckCompareDifferences");
        onlyDifferences->setChecked(true);
        QCOMPARE(names(), differing);
        onlyDifferences->setChecked(false);
        QCOMPARE(names(), all);

        // The creature only there has the gold of the one it was copied
        // from, and a later name: it stays after it.
        select(onlyThere, "gold", QItemSelectionModel::ClearAndSelect);
        findControl<QAction>(*tools, "ActionCopyRow")->trigger();
        QVERIFY(record(onlyThere));
        QCOMPARE(names(), all);

        select(changedGold, "gold", QItemSelectionModel::ClearAndSelect);
        findControl<QAction>(*tools, "ActionCopyValue")->trigger();
        QCOMPARE(record(changedGold)->gold, theirs(changedGold).gold);
        QVERIFY(inOrder());
        QVERIFY(names().indexOf(QString::fromStdString(changedGold)) <
                all.indexOf(QString::fromStdString(changedGold)));
        history()->undo();
        QVERIFY(inOrder());
        QCOMPARE(rows()->rowCount(), 31);
    }

    // The compare neither takes the other folder's lock nor waits for it.
    void aFolderLockedByAnotherProcessIsCompared()
    {
        LockHolder holder(backup);
        QVERIFY(holder.locked());
        compareWithBackup();
        QVERIFY(compareText().contains("3 diferem"));
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());
        QCOMPARE(snapshot(backup), backupBytes);
    }

    // "Recarregar" reads the other folder again; a Load here keeps the
    // compare, over the records read again.
    void recarregarReadsTheOtherFolderAgain()
    {
        compareWithBackup();
        QVERIFY(!marked(unchanged, "gold"));
        changeBackup(unchanged, [](ulv::Mob& mob) { mob.gold += 1; });
        QVERIFY(!marked(unchanged, "gold")); // read once
        findControl<QPushButton>(*tools, "ButtonCompareReload")->click();
        QVERIFY(marked(unchanged, "gold"));
        QVERIFY(compareText().contains("4 diferem"));

        QVERIFY(rows()->setData(at(changedGold, "gold"), "1"));
        recorder->saveAnswers = {SaveAnswer::discard};
        findControl<QPushButton>(*tools, "Button29")->click();
        QVERIFY(compareText().contains("4 diferem"));
        QVERIFY(marked(onlyThere, "gold"));
        QCOMPARE(rows()->rowCount(), 31);
    }

    // Another working folder forgets the compare with the store's records.
    void anotherFolderEndsTheCompare()
    {
        compareWithBackup();
        const fs::path elsewhere = backup / "elsewhere";
        fs::create_directory(elsewhere);
        QVERIFY(tools->openFolder(QString::fromStdString(elsewhere.string())));
        QVERIFY(!findControl<QWidget>(*tools, "CompareBar")->isVisible());
        QCOMPARE(rows()->rowCount(), 0);
        QVERIFY(!findControl<QAction>(*tools, "ActionCopyRow")->isVisible());
    }

    void aFolderThatCannotBeComparedIsNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("not there") << "missing"
                                   << "Não foi possível ler %1: não existe.";
        QTest::newRow("a file") << "a-file"
                                << "Não foi possível ler %1: não é uma pasta.";
        QTest::newRow("no npc/") << "empty"
                                 << "%1 não é uma pasta de servidor: não há npc/ nela.";
    }
    void aFolderThatCannotBeComparedIsNamed()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const fs::path place = backup / name.toStdString();
        if (name == "a-file")
            WorkDir::write(place, "x");
        if (name == "empty")
            fs::create_directory(place);
        const QString path = QString::fromStdString(place.string());
        choosers->onServerFolder = [path](const QString&) { return path; };
        findControl<QPushButton>(*tools, "ButtonCompare")->click();
        QCOMPARE(recorder->messages, QStringList({message.arg(path)}));
        QVERIFY(!findControl<QWidget>(*tools, "CompareBar")->isVisible());
        QCOMPARE(rows()->rowCount(), 30);
    }

    // A folder whose npc/ cannot be listed says so, and one shown stays.
    void anUnreadableNpcFolderIsNamed()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every folder");
        compareWithBackup();
        fs::permissions(backup / "npc", fs::perms::none);
        findControl<QPushButton>(*tools, "ButtonCompareReload")->click();
        fs::permissions(backup / "npc", fs::perms::owner_all);
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY2(recorder->messages.front().startsWith(
                     QStringLiteral("Não foi possível ler %1/npc/: ").arg(QString::fromStdString(backup.string()))),
                 qPrintable(recorder->messages.front()));
        QVERIFY(compareText().contains("3 diferem"));
    }
};

QTEST_MAIN(TableCompareTest)
#include "TableCompareTest.moc"
