// The "Tabela" page driven through its widgets: Load fills it, cell edits and
// bulk edits change the records in memory under the creature page's rules,
// the creature page and the table show each other's changes, the sort takes
// numbers as numbers, the filter narrows the rows, "Salvar todos" writes, and
// the columns chosen are kept.

#include "app/MainWindow.h"
#include "creatures/Creatures.h"
#include "platform/FixedText.h"

#include "EditorWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>

using namespace ulv;

namespace {

// Returns the bytes of a creature file rather than a record, so a test can both write them to disk
// and compare them with what is read back. The level goes into status and statusCopy alike. The
// casts narrow silently: a level must stay within 16 signed bits and a race within 8.
std::string creatureWith(const std::string& name, int level, int race, int gold)
{
    ulv::Mob mob = mobFromImage(creatureFile(name, Fill{0}));
    mob.status.level = mob.statusCopy.level = static_cast<std::int16_t>(level);
    mob.race = static_cast<std::int8_t>(race);
    mob.gold = gold;
    return imageOf(mob);
}

// Runs `answer` on the dialog or menu that the next step opens, once it is up.
void whenOpened(std::function<void(QWidget*)> answer)
{
    // The zero timer fires only once an event loop runs, which here is the loop of the dialog or
    // menu itself. So whenOpened must be called before the step that opens it. `answer` is
    // captured by value because this function has returned by then.
    QTimer::singleShot(0, [answer] {
        QWidget* up = QApplication::activeModalWidget();
        if (!up)
            up = QApplication::activePopupWidget();
        // On failure QVERIFY returns from the lambda only, so `answer` never gets a null widget,
        // but the test function that queued it goes on.
        QVERIFY(up);
        answer(up);
    });
}

} // namespace

// Each test starts from the same four creatures, already loaded into a fresh editor on the table
// page. The helpers look up widgets, columns and rows by name at every call, because sorting,
// filtering and edits move the rows, and one test replaces the whole editor.
class TablePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<MainWindow> tools;

    QTableView* table() const { return findControl<QTableView>(*tools, "TableCreatures"); }
    QAbstractItemModel* rows() const { return table()->model(); }
    // Searches hidden columns too, so a test can read a field that the view does not show. A wrong
    // name ends the whole run, as qFatal does not return.
    int column(const QString& name) const
    {
        for (int c = 0; c < rows()->columnCount(); ++c)
            if (rows()->headerData(c, Qt::Horizontal).toString() == name)
                return c;
        qFatal("no column %s", qPrintable(name));
    }
    QVariant cell(int row, const QString& name) const { return rows()->index(row, column(name)).data(); }
    // Gives the row as shown now, so it holds only until the next sort, filter or edit. It is -1
    // when the filter has dropped the creature.
    int rowOf(const QString& creature) const
    {
        for (int r = 0; r < rows()->rowCount(); ++r)
            if (cell(r, "name").toString() == creature)
                return r;
        return -1;
    }
    // Lists the names from top to bottom, so that one comparison checks which rows are shown and
    // their order as well.
    QStringList names() const
    {
        QStringList shown;
        for (int r = 0; r < rows()->rowCount(); ++r)
            shown << cell(r, "name").toString();
        return shown;
    }
    // Goes through the model's setData, as a cell editor does when it commits. The creature must
    // be among the rows shown. The result is false when the model refuses the text.
    bool edit(const QString& creature, const QString& name, const QString& text)
    {
        return rows()->setData(rows()->index(rowOf(creature), column(name)), text);
    }
    // Asks the store at every call instead of keeping the pointer, since a load can put another
    // record under the same key.
    ulv::Mob* record(const char* key) const { return tools->creatures().find(key); }
    QString countText() const { return findControl<QLabel>(*tools, "LabelTableCount")->text(); }
    void load() { findControl<QPushButton>(*tools, "Button29")->click(); }
    void openOnCreaturePage(const QString& name)
    {
        // The exact match keeps "Lobo" from also finding "Lobo_Cinzento". The creature must be in
        // the list, as front() on an empty result is undefined.
        auto* list = findControl<QListWidget>(*tools, "ListBox1");
        doubleClickRow(list, list->row(list->findItems(name, Qt::MatchExactly).front()));
    }
    QString fieldText(const char* edit) const { return findControl<QLineEdit>(*tools, edit)->text(); }

    // "Alterar campo…" with the field, the operation and the value chosen
    // in its dialog; the dialog stays open on a refusal and is closed then.
    void bulkEdit(const QString& field, const QString& operation, const QString& value)
    {
        // Queued before the click at the end, because the open dialog holds up that click and
        // nothing after it could fill in the fields.
        whenOpened([=](QWidget* dialog) {
            auto* fields = findControl<QComboBox>(*dialog, "ComboBulkField");
            // A text that is not in the box gives index -1, which leaves nothing chosen, so the
            // labels passed in must match exactly.
            fields->setCurrentIndex(fields->findText(field));
            auto* operations = findControl<QComboBox>(*dialog, "ComboBulkOperation");
            operations->setCurrentIndex(operations->findText(operation));
            findControl<QLineEdit>(*dialog, "EditBulkValue")->setText(value);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            buttons->button(QDialogButtonBox::Ok)->click();
            // Still visible after Ok means the dialog refused the value. Without Cancel it would
            // stay open and the test would hang in it.
            if (dialog->isVisible())
                buttons->button(QDialogButtonBox::Cancel)->click();
        });
        findControl<QPushButton>(*tools, "ButtonBulkEdit")->click();
    }

private slots:
    // Qt Test runs this once, ahead of the first init, so the settings are arranged before any
    // editor opens.
    void initTestCase() { useOwnSettings(); }
    // Runs before every test and every data row. The files are written before the load that reads
    // them. The values serve the tests: the gold amounts sort differently as numbers and as text,
    // two creatures share race 3 to give a tie, and level 32000 is close to the 16-bit limit of
    // 32767.
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        writeCreature("Lobo", creatureWith("Lobo", 50, 3, 900));
        writeCreature("Lobo_Cinzento", creatureWith("Lobo_Cinzento", 60, 3, 10));
        writeCreature("Kobold", creatureWith("Kobold", 10, 1, 100));
        writeCreature("Orc", creatureWith("Orc", 32000, 2, 9));
        tools = openEditor("PageTable");
        load();
    }
    void cleanup()
    {
        // The editor goes first, while the recorder and the folder it works with still exist. The
        // settings are cleared last, so neither the columns chosen in a test nor anything stored
        // as the editor closes reaches the next one.
        tools.reset();
        recorder.reset();
        dir.reset();
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Tools-Ulv", "tools-ulv").clear();
    }

    void loadFillsTheTable()
    {
        // Key order, not the order in which init wrote the files, where Lobo came first.
        QCOMPARE(names(), QStringList({"Kobold", "Lobo", "Lobo_Cinzento", "Orc"}));
        QCOMPARE(cell(rowOf("Orc"), "status.level").toLongLong(), 32000);
        QCOMPARE(cell(rowOf("Lobo"), "gold").toLongLong(), 900);
        QCOMPARE(countText(), QStringLiteral("4 de 4"));
        // The name stays in a view of its own while the others scroll.
        QVERIFY(table()->isColumnHidden(column("name")));
        QVERIFY(!findControl<QTableView>(*tools, "TableCreatureNames")->isColumnHidden(column("name")));

        // A second Load takes in a file added since the first and puts it in its place by key,
        // without any message.
        writeCreature("Troll", creatureWith("Troll", 1, 1, 1));
        load();
        QCOMPARE(names(), QStringList({"Kobold", "Lobo", "Lobo_Cinzento", "Orc", "Troll"}));
        QVERIFY(recorder->messages.isEmpty() && recorder->errors.isEmpty());
    }

    // Another folder forgets the rows, as it forgets the store's records.
    void anotherFolderEmptiesTheTable()
    {
        // Set before the folder changes, so the test can tell that the expression is cleared along
        // with the rows.
        findControl<QLineEdit>(*tools, "EditTableFilter")->setText("race=3");
        const QString other = QString::fromStdString((dir->path() / "other").string());
        QDir().mkdir(other);
        QVERIFY(tools->openFolder(other));
        QCOMPARE(rows()->rowCount(), 0);
        QCOMPARE(findControl<QLineEdit>(*tools, "EditTableFilter")->text(), QString());
        QCOMPARE(countText(), QStringLiteral("0 de 0"));
    }

    // The edit is in memory only, unsaved as the creature page marks it, and
    // that page shows it in the fields not typed into.
    void aCellEditChangesTheRecordAndShowsOnTheCreaturePage()
    {
        openOnCreaturePage("Lobo");
        // Typed but not saved, so the record still has race 3 when the table changes it to 4. The
        // page must then refresh its gold field and leave this one alone.
        findControl<QLineEdit>(*tools, "EditMobRace")->setText("7");
        QVERIFY(edit("Lobo", "gold", "5000"));
        QVERIFY(edit("Lobo", "race", "4"));
        QCOMPARE(record("Lobo")->gold, 5000);
        QCOMPARE(record("Lobo")->race, 4);
        QVERIFY(tools->creatures().isUnsaved(*record("Lobo")));
        // The file still holds the old bytes, with race 3 and gold 900, although the record in
        // memory has changed.
        QCOMPARE(readCreature("Lobo"), creatureWith("Lobo", 50, 3, 900));
        QCOMPARE(fieldText("EditMobGold"), QStringLiteral("5000"));
        QCOMPARE(fieldText("EditMobRace"), QStringLiteral("7")); // typed, so kept
        // An edited row is bold, while an untouched one gives no font at all.
        QVERIFY(rows()->index(rowOf("Lobo"), 0).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!rows()->index(rowOf("Orc"), 0).data(Qt::FontRole).isValid());
        auto* list = findControl<QListWidget>(*tools, "ListBox1");
        QVERIFY(list->findItems("Lobo", Qt::MatchExactly).front()->font().italic());
        QCOMPARE(findControl<QLabel>(*tools, "StatusUnsaved")->text(), QStringLiteral("1 criatura não salva"));
    }

    // Each row fills either `message` or `error`, never both: a bad name arrives as a message, a
    // bad number as an error.
    void aCellEditIsRefusedAsTheCreaturePageRefusesIt_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        // A single cell takes values up to 65535, the unsigned reading of 16 bits, so 70000 is
        // refused. The bulk edit is stricter and stops at 32767.
        QTest::newRow("too large") << "status.level"
                                   << "70000"
                                   << ""
                                   << "status.level: 70000 não cabe no campo (-32768..65535)";
        QTest::newRow("no number") << "gold"
                                   << "abc"
                                   << ""
                                   << "'abc' is not a valid integer value";
        QTest::newRow("a name that is no file name") << "name"
                                                     << "a/b"
                                                     << "Nome de criatura inválido: a/b."
                                                     << "";
        QTest::newRow("an empty name") << "name"
                                       << ""
                                       << "Nome de criatura inválido: ."
                                       << "";
    }
    void aCellEditIsRefusedAsTheCreaturePageRefusesIt()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, error);
        // The whole image is kept, so the comparison at the end also catches a change to some
        // other field.
        const std::string before = imageOf(*record("Lobo"));
        QVERIFY(!edit("Lobo", field, text));
        // Waits with the event loop running, as the message may come only after setData has
        // returned false. The sum of both lists must be exactly one, so a second message fails
        // too.
        QTRY_COMPARE(recorder->messages.size() + recorder->errors.size(), 1);
        QCOMPARE(recorder->messages, message.isEmpty() ? QStringList() : QStringList({message}));
        QCOMPARE(recorder->errors, error.isEmpty() ? QStringList() : QStringList({error}));
        QCOMPARE(imageOf(*record("Lobo")), before);
        QVERIFY(!tools->creatures().isUnsaved(*record("Lobo")));
    }

    void anEditOnTheCreaturePageShowsInTheTable()
    {
        showPage(*tools, "CreaturePage");
        openOnCreaturePage("Kobold");
        findControl<QLineEdit>(*tools, "EditMobGold")->setText("777");
        // The table follows the save on the creature page, with no new Load in between.
        findControl<QPushButton>(*tools, "SaveMob")->click();
        QCOMPARE(cell(rowOf("Kobold"), "gold").toLongLong(), 777);

        findControl<QPushButton>(*tools, "NewMob")->click();
        findControl<QLineEdit>(*tools, "NameOnUseMob")->setText("Zumbi");
        findControl<QPushButton>(*tools, "NewMob")->click();
        QVERIFY(names().contains("Zumbi"));
        QCOMPARE(countText(), QStringLiteral("5 de 5"));
        // A creature just made is marked in italics, where an edited one is bold.
        QVERIFY(rows()->index(rowOf("Zumbi"), 0).data(Qt::FontRole).value<QFont>().italic());

        findControl<QPushButton>(*tools, "DeleteMob")->click();
        QVERIFY(!names().contains("Zumbi"));
        QCOMPARE(countText(), QStringLiteral("4 de 4"));
    }

    // The creature page's own undo reaches the table too: a record put back,
    // and one that goes again.
    void anUndoOnTheCreaturePageShowsInTheTable()
    {
        // Searched for inside the creature page, because the table page has a stack of its own
        // under the same object name.
        auto* history = findControl<QUndoStack>(*findControl<QWidget>(*tools, "CreaturePage"), "UndoStack");
        showPage(*tools, "CreaturePage");
        openOnCreaturePage("Kobold");
        findControl<QLineEdit>(*tools, "EditMobGold")->setText("5000");
        findControl<QPushButton>(*tools, "SaveMob")->click();
        findControl<QPushButton>(*tools, "NewMob")->click();
        findControl<QLineEdit>(*tools, "NameOnUseMob")->setText("Zumbi");
        findControl<QPushButton>(*tools, "NewMob")->click();
        QVERIFY(names().contains("Zumbi"));
        // The creation was the last step, so the first undo takes Zumbi away and leaves Kobold's
        // gold at 5000.
        history->undo();
        QVERIFY(!names().contains("Zumbi"));
        table()->sortByColumn(column("gold"), Qt::AscendingOrder);
        QCOMPARE(names(), QStringList({"Orc", "Lobo_Cinzento", "Lobo", "Kobold"}));
        // Kobold's gold goes from 5000 back to 100, which also moves its row from the end to
        // before Lobo with 900. The redo moves it back again.
        history->undo();
        QCOMPARE(cell(rowOf("Kobold"), "gold").toLongLong(), 100);
        QCOMPARE(names(), QStringList({"Orc", "Lobo_Cinzento", "Kobold", "Lobo"}));
        history->redo();
        QCOMPARE(names(), QStringList({"Orc", "Lobo_Cinzento", "Lobo", "Kobold"}));
    }

    // A creature read again from its changed file shows its new bytes.
    void aCreatureReadAgainFromDiskShowsInTheTable()
    {
        // Sorted first, so reading the file again must move the row as well as refresh the cell:
        // Orc goes from first with 9 to last with 99999.
        table()->sortByColumn(column("gold"), Qt::AscendingOrder);
        writeCreature("Orc", creatureWith("Orc", 32000, 2, 99999));
        QVERIFY(findControl<ulv::CreaturePage>(*tools, "CreaturePage")->reloadFromDisk({"./npc/Orc"}, false));
        QCOMPARE(cell(rowOf("Orc"), "gold").toLongLong(), 99999);
        QCOMPARE(names(), QStringList({"Lobo_Cinzento", "Kobold", "Lobo", "Orc"}));
    }

    // A record that came or went without its key told is found when the
    // creature page's unsaved work changes.
    void recordsThatCameOrWentAreFoundByTheirKeys()
    {
        auto* creaturePage = findControl<ulv::CreaturePage>(*tools, "CreaturePage");
        // Created straight in the store, so the creature page has not reported it. The signal
        // emitted next is what makes the table look.
        QVERIFY(tools->creatures().create("Zumbi"));
        emit creaturePage->unsavedWorkChanged();
        QCOMPARE(names(), QStringList({"Kobold", "Lobo", "Lobo_Cinzento", "Orc", "Zumbi"}));
        QVERIFY(tools->creatures().remove("Zumbi"));
        QVERIFY(tools->creatures().load("Kobold")); // a new record under the same key
        // One signal has to cover both changes: a key that is gone and a key whose record was
        // replaced.
        emit creaturePage->unsavedWorkChanged();
        QCOMPARE(names(), QStringList({"Kobold", "Lobo", "Lobo_Cinzento", "Orc"}));
        QCOMPARE(cell(rowOf("Kobold"), "gold").toLongLong(), 100);
    }

    // 9 < 10 < 100 < 900, not "10" < "100" < "9".
    void sortingTakesNumbersAsNumbers()
    {
        table()->sortByColumn(column("gold"), Qt::AscendingOrder);
        QCOMPARE(names(), QStringList({"Orc", "Lobo_Cinzento", "Kobold", "Lobo"}));
        table()->sortByColumn(column("gold"), Qt::DescendingOrder);
        QCOMPARE(names(), QStringList({"Lobo", "Kobold", "Lobo_Cinzento", "Orc"}));
        // The name column is hidden in this view but can still be sorted by.
        table()->sortByColumn(column("name"), Qt::AscendingOrder);
        QCOMPARE(names(), QStringList({"Kobold", "Lobo", "Lobo_Cinzento", "Orc"}));
    }

    // A sort keeps rows of equal values in the order they were shown in; a
    // new filter shows them in key order. Both views show the sort.
    void equalValuesKeepTheOrderShownUntilTheFilterChanges()
    {
        // This local hides the method of the same name, hence `this->names()` below.
        auto* names = findControl<QTableView>(*tools, "TableCreatureNames");
        table()->sortByColumn(column("gold"), Qt::AscendingOrder);
        table()->sortByColumn(column("race"), Qt::AscendingOrder);
        // Race gives Kobold 1, Orc 2 and 3 for the other two. Those two stay as the gold sort left
        // them, 10 before 900, and not in key order.
        QCOMPARE(this->names(), QStringList({"Kobold", "Orc", "Lobo_Cinzento", "Lobo"}));
        for (QTableView* view : {names, table()}) {
            QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), column("race"));
            QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        }
        // Every creature passes this filter, so the only thing that can change is the order of the
        // tie: Lobo now comes before Lobo_Cinzento.
        findControl<QLineEdit>(*tools, "EditTableFilter")->setText("level>=1");
        QCOMPARE(this->names(), QStringList({"Kobold", "Orc", "Lobo", "Lobo_Cinzento"}));
        table()->sortByColumn(column("race"), Qt::DescendingOrder);
        // A descending sort does not reverse equal values: Lobo stays ahead of Lobo_Cinzento.
        QCOMPARE(this->names(), QStringList({"Lobo", "Lobo_Cinzento", "Orc", "Kobold"}));
        QCOMPARE(names->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // Section -1 means no sort column, which brings back key order and clears the indicator in
        // both views.
        table()->sortByColumn(-1, Qt::AscendingOrder);
        QCOMPARE(this->names(), QStringList({"Kobold", "Lobo", "Lobo_Cinzento", "Orc"}));
        QCOMPARE(names->horizontalHeader()->sortIndicatorSection(), -1);
    }

    // The rows a new filter keeps come in the sorted order, still selected,
    // and the current cell stays where it was; a selected row the filter
    // drops is no longer selected when it comes back.
    void aFilterWhileSortedKeepsTheOrderAndTheSelection()
    {
        QItemSelectionModel* selection = table()->selectionModel();
        // selectedRows counts only rows selected across all their columns, which is why the
        // selection below is made with the Rows flag. The names are sorted because the order of
        // that list is not fixed.
        const auto selectedNames = [&] {
            QStringList shown;
            for (const QModelIndex& row : selection->selectedRows(column("name")))
                shown << row.data().toString();
            shown.sort();
            return shown;
        };
        table()->sortByColumn(column("gold"), Qt::DescendingOrder);
        QCOMPARE(names(), QStringList({"Lobo", "Kobold", "Lobo_Cinzento", "Orc"}));
        for (const char* creature : {"Kobold", "Lobo_Cinzento"})
            selection->select(rows()->index(rowOf(creature), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current cell without touching the two selected rows.
        selection->setCurrentIndex(rows()->index(rowOf("Kobold"), column("gold")), QItemSelectionModel::NoUpdate);

        auto* filter = findControl<QLineEdit>(*tools, "EditTableFilter");
        filter->setFocus();
        // Typed key by key, so the filter also passes through "gold>=1" and "gold>=10" on the way.
        // Kobold with 100 passes each of them and must keep its selection throughout.
        QTest::keyClicks(filter, "gold>=100");
        QCOMPARE(names(), QStringList({"Lobo", "Kobold"}));
        QCOMPARE(countText(), QStringLiteral("2 de 4"));
        QCOMPARE(selectedNames(), QStringList({"Kobold"}));
        QCOMPARE(selection->currentIndex(), rows()->index(rowOf("Kobold"), column("gold")));

        filter->clear();
        QCOMPARE(names(), QStringList({"Lobo", "Kobold", "Lobo_Cinzento", "Orc"}));
        QCOMPARE(selectedNames(), QStringList({"Kobold"}));
        QCOMPARE(selection->currentIndex(), rows()->index(rowOf("Kobold"), column("gold")));
    }

    // A value edited out of its place moves the row, and the current cell
    // with it, after the rows of its new value; one still in its place
    // stays. A row that an edit brings into the filter comes in the same
    // way, and a new filter shows equal values in key order again.
    void anEditInTheSortedColumnMovesTheRow()
    {
        QItemSelectionModel* selection = table()->selectionModel();
        table()->sortByColumn(column("gold"), Qt::AscendingOrder);
        QCOMPARE(names(), QStringList({"Orc", "Lobo_Cinzento", "Kobold", "Lobo"}));
        selection->setCurrentIndex(rows()->index(rowOf("Orc"), column("gold")), QItemSelectionModel::NoUpdate);
        // From 9 to 100, the same as Kobold, so Orc lands after Kobold and before Lobo with 900.
        QVERIFY(edit("Orc", "gold", "100"));
        QCOMPARE(names(), QStringList({"Lobo_Cinzento", "Kobold", "Orc", "Lobo"}));
        QCOMPARE(selection->currentIndex(), rows()->index(rowOf("Orc"), column("gold")));
        // From 10 to 50 is still below 100, so the row has no reason to move.
        QVERIFY(edit("Lobo_Cinzento", "gold", "50"));
        QCOMPARE(names(), QStringList({"Lobo_Cinzento", "Kobold", "Orc", "Lobo"}));

        auto* filter = findControl<QLineEdit>(*tools, "EditTableFilter");
        filter->setText("race>=2");
        QCOMPARE(names(), QStringList({"Lobo_Cinzento", "Orc", "Lobo"}));
        QVERIFY(edit("Lobo", "gold", "5"));
        QCOMPARE(names(), QStringList({"Lobo", "Lobo_Cinzento", "Orc"}));
        showPage(*tools, "CreaturePage");
        openOnCreaturePage("Kobold");
        // Race 2 brings Kobold into the filter. Its gold of 100 ties with Orc's, so it comes in
        // after Orc, until clearing the filter puts the tie back in key order.
        findControl<QLineEdit>(*tools, "EditMobRace")->setText("2");
        findControl<QPushButton>(*tools, "SaveMob")->click();
        QCOMPARE(names(), QStringList({"Lobo", "Lobo_Cinzento", "Orc", "Kobold"}));
        QCOMPARE(countText(), QStringLiteral("4 de 4"));
        filter->clear();
        QCOMPARE(names(), QStringList({"Lobo", "Lobo_Cinzento", "Kobold", "Orc"}));

        // Undone, each value goes back where it sorts.
        auto* history = findControl<QUndoStack>(*findControl<QWidget>(*tools, "PageTable"), "UndoStack");
        // Kobold's race was saved on the creature page, so it is not a step of this history. The
        // last step here is Lobo's gold, which returns from 5 to 900 and takes the row to the end.
        history->undo();
        QCOMPARE(names(), QStringList({"Lobo_Cinzento", "Kobold", "Orc", "Lobo"}));
    }

    // `count` is the text expected in the label, which holds the number of rows for a valid
    // expression and the reason for an invalid one.
    void theFilterNarrowsTheRowsAsOneTypes_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("count");
        const QStringList all{"Kobold", "Lobo", "Lobo_Cinzento", "Orc"};
        QTest::newRow("nothing") << "" << all << "4 de 4";
        QTest::newRow("one term") << "level>=50" << QStringList({"Lobo", "Lobo_Cinzento", "Orc"}) << "3 de 4";
        // All terms must hold: Kobold fails on level and Orc on race. The name match ignores case,
        // as "lobo" finds "Lobo".
        QTest::newRow("every term") << "level>=50 race=3 name~lobo gold<1000" << QStringList({"Lobo", "Lobo_Cinzento"})
                                    << "2 de 4";
        // A number beyond what the level field can hold is still a valid filter that matches
        // nothing.
        QTest::newRow("no row") << "level>=40000" << QStringList() << "0 de 4";
        QTest::newRow("an unknown field keeps the last rows") << "lvl>=50" << all << "campo desconhecido: lvl";
        QTest::newRow("not a number") << "level>=x" << all << "valor não é número: level>=x";
    }
    void theFilterNarrowsTheRowsAsOneTypes()
    {
        QFETCH(QString, expression);
        QFETCH(QStringList, shown);
        QFETCH(QString, count);
        auto* filter = findControl<QLineEdit>(*tools, "EditTableFilter");
        filter->setFocus();
        // Typing sends every unfinished text through the filter too, and those must not drop rows
        // that the full expression would show.
        QTest::keyClicks(filter, expression);
        QCOMPARE(names(), shown);
        QCOMPARE(countText(), count);
        // A record edited out of the filter leaves the rows.
        if (shown.contains("Lobo") && !expression.isEmpty() && count.endsWith("de 4")) {
            // Level 1 fails the level>=50 in these rows. The condition skips the empty filter,
            // which would keep Lobo, and the invalid ones, whose label does not end in "de 4".
            QVERIFY(edit("Lobo", "status.level", "1"));
            QVERIFY(!names().contains("Lobo"));
        }
    }

    // One row that would not fit refuses the change for every row, naming it.
    void aBulkEditThatOneRowCannotTakeIsRefusedWhole()
    {
        const std::string orc = imageOf(*record("Orc"));
        const std::string lobo = imageOf(*record("Lobo"));
        // Nothing is selected, so the change is meant for all rows shown. Only Orc fails, with
        // 32000 + 1000 = 33000 above 32767.
        bulkEdit("status.level", "Somar", "1000");
        QCOMPARE(recorder->messages, QStringList({"status.level: 33000 não cabe no campo (-32768..32767)\n"
                                                  "Nada foi alterado: o valor novo não cabe em 1 criatura (Orc)."}));
        recorder->messages.clear();
        // Kobold's 10 × 1000 = 10000 would fit, yet it is not changed either. The value quoted is
        // that of the first row to fail, Lobo with 50 × 1000.
        bulkEdit("status.level", "Multiplicar por", "1000");
        QCOMPARE(recorder->messages,
                 QStringList({"status.level: 50000 não cabe no campo (-32768..32767)\n"
                              "Nada foi alterado: o valor novo não cabe em 3 criaturas (Lobo, Lobo_Cinzento, Orc)."}));
        QCOMPARE(imageOf(*record("Orc")), orc);
        QCOMPARE(imageOf(*record("Lobo")), lobo);
        QVERIFY(tools->creatures().unsavedKeys().empty());

        // Without Orc in the filter, every row the filter keeps takes it.
        findControl<QLineEdit>(*tools, "EditTableFilter")->setText("level<1000");
        // Twenty per cent more turns 50 into 60, 60 into 72 and 10 into 12.
        bulkEdit("status.level", "Mudar em %", "20");
        QCOMPARE(record("Lobo")->status.level, 60);
        QCOMPARE(record("Lobo_Cinzento")->status.level, 72);
        QCOMPARE(record("Kobold")->status.level, 12);
        QCOMPARE(record("Orc")->status.level, 32000);
        QCOMPARE(tools->creatures().unsavedKeys().size(), std::size_t(3));

        // The selected rows only.
        findControl<QLineEdit>(*tools, "EditTableFilter")->clear();
        // One selected cell is enough to limit the change to its row, even without the Rows flag.
        table()->selectionModel()->select(rows()->index(rowOf("Orc"), column("gold")), QItemSelectionModel::Select);
        // The decimal sign is a comma, and 22.5 rounds up to 23.
        bulkEdit("gold", "Multiplicar por", "2,5");
        QCOMPARE(record("Orc")->gold, 23); // 9 × 2.5, rounded
        QCOMPARE(record("Lobo")->gold, 900);
        // The dollar sign marks hexadecimal. With all 32 bits set, the signed field reads -1, so
        // this is accepted and not refused as too large.
        bulkEdit("gold", "Definir como", "$FFFFFFFF");
        QCOMPARE(record("Orc")->gold, -1); // as a field takes it
        bulkEdit("gold", "Definir como", "1x");
        QCOMPARE(recorder->errors, QStringList({"'1x' is not a valid integer value"}));
        QCOMPARE(record("Orc")->gold, -1);
    }

    // Each cell edit and each bulk edit is one step of the page's history;
    // an undo puts every record back and shows on the creature page.
    void editsAreUndoneAndRedoneOneStepAtATime()
    {
        auto* history = findControl<QUndoStack>(*findControl<QWidget>(*tools, "PageTable"), "UndoStack");
        const std::string lobo = imageOf(*record("Lobo"));
        openOnCreaturePage("Lobo");
        QVERIFY(edit("Lobo", "gold", "5000"));
        QCOMPARE(history->undoText(), QStringLiteral("gold de Lobo: 900 → 5000"));
        // With no selection this reaches all four creatures but counts as a single step, so one
        // undo takes it back from each of them.
        bulkEdit("gold", "Somar", "1");
        QCOMPARE(history->count(), 2);
        QCOMPARE(history->undoText(), QStringLiteral("gold de 4 criaturas"));
        QCOMPARE(record("Lobo")->gold, 5001);
        QCOMPARE(record("Orc")->gold, 10);

        history->undo();
        QCOMPARE(record("Lobo")->gold, 5000);
        QCOMPARE(record("Orc")->gold, 9);
        QCOMPARE(cell(rowOf("Orc"), "gold").toLongLong(), 9);
        history->undo();
        QCOMPARE(imageOf(*record("Lobo")), lobo);
        QCOMPARE(fieldText("EditMobGold"), QStringLiteral("900"));
        // Undoing the last step also removes the unsaved mark, since the records are again as they
        // were loaded.
        QVERIFY(tools->creatures().unsavedKeys().empty());
        QVERIFY(!findControl<QLabel>(*tools, "StatusUnsaved")->isVisible());
        history->redo();
        history->redo();
        QCOMPARE(record("Lobo")->gold, 5001);
        QCOMPARE(tools->creatures().unsavedKeys().size(), std::size_t(4));

        // A Load reads the records again: the steps would no longer be theirs.
        recorder->saveAnswers = {ulv::SaveAnswer::discard};
        load();
        QCOMPARE(history->count(), 0);
    }

    void salvarTodosWritesTheEditedRecords()
    {
        QVERIFY(edit("Orc", "gold", "12345"));
        findControl<QPushButton>(*tools, "ButtonTableSaveAll")->click();
        // Read from the file itself, as the record in memory had the new value before the save.
        QCOMPARE(mobFromImage(readCreature("Orc")).gold, 12345);
        QVERIFY(tools->creatures().unsavedKeys().empty());
        QVERIFY(!rows()->index(rowOf("Orc"), 0).data(Qt::FontRole).isValid());
        QCOMPARE(recorder->messages, QStringList());
    }

    void theColumnsChosenAreKept()
    {
        QVERIFY(!table()->isColumnHidden(column("gold")));
        QVERIFY(table()->isColumnHidden(column("equip[0].item")));
        // Queued before the signal that opens the menu, for the same reason as in bulkEdit.
        whenOpened([](QWidget* menu) {
            for (QAction* action : menu->actions())
                if (action->text() == "gold")
                    action->trigger();
            // Triggering an action from code does not close its menu, so it is closed here to let
            // the test go on.
            menu->close();
        });
        // Emits the header's request directly, in place of a right click.
        emit table()->horizontalHeader()->customContextMenuRequested(QPoint(10, 5));
        QVERIFY(table()->isColumnHidden(column("gold")));

        // The new editor is built before the assignment destroys the old one, so the choice must
        // already be stored by then and cannot wait for the old window to close. No Load is
        // needed, as the columns are there without rows.
        tools = openEditor("PageTable");
        QVERIFY(table()->isColumnHidden(column("gold")));
        QVERIFY(table()->isColumnHidden(column("equip[0].item")));
        QVERIFY(!table()->isColumnHidden(column("exp")));
    }
};

// Supplies main with the QApplication that widgets need. The .moc include after it is required
// because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TablePageTest)
#include "TablePageTest.moc"
