#pragma once
// The "Tabela" page: every creature of the creature store in one grid, a row
// per creature and a column per value of the record, the name column kept
// in place while the others scroll. A filter narrows the rows, a click on a
// column's header sorts by it, its context menu chooses the columns. A cell
// edit changes the record in memory under the creature page's rules, and
// "Alterar campo…" changes one field of many rows at once; "Salvar todos"
// writes them as the creature page's does. The page shows the store the
// creature page shows: the window tells it when that page changed the store
// (storeLoading, storeChanged) and tells that page of its edits
// (recordsEdited). "Comparar com pasta…" shows how the store stands against
// another working folder (TableCompare), and "Copiar do outro lado" takes
// that folder's values into the store.

#include "creatures/Mob.h"
#include "ui/EditorPage.h"
#include "ui/UndoStep.h"

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace ulv {

class Creatures;
class CreatureTableModel;
class CreatureTableProxy;
class TableCompare;
struct MobColumn;

// The ways "Alterar campo…" changes a field.
enum class BulkOperation { set, add, multiply, percent };

// What "Copiar do outro lado" takes from the compared folder: the current
// cell's value, the whole records of the rows of the selection, or every
// difference the selection holds (the cells selected, whole records for
// whole rows selected).
enum class CopyScope { cell, rows, selection };

class TablePage : public EditorPage {
    Q_OBJECT

public:
    TablePage(Creatures& creatures, QWidget* parent = nullptr);
    ~TablePage() override;

    QAbstractButton* saveButton() const override;
    QLineEdit* searchField() const override;
    void reset() override;

    // The store is about to free its records (a Load): the grid lets go of them.
    void storeLoading();
    // The records of `keys` changed, came or went; every record when empty.
    void storeChanged(const QStringList& keys = {});
    // Which records are unsaved may have changed, or which records the
    // store holds.
    void showUnsavedMarks();

    // The columns hidden, by name; the settings keep them.
    QStringList hiddenColumns() const;
    void setHiddenColumns(const QStringList& names);

    // Changes `column` of the rows `keys` as "Alterar campo…" does: every
    // new value is checked first, and one that does not fit its field
    // refuses the whole change, naming the rows. False when refused.
    bool changeField(const std::vector<std::string>& keys, const MobColumn& column, BulkOperation operation,
                     const QString& value);

    // "Comparar com pasta…": asks for the folder, then compares with it.
    void chooseCompareFolder();
    // Reads the working folder `folder` (its creatures, once, without its
    // lock and writing nothing there) and shows how the store stands
    // against it; false, saying why, when it cannot be read.
    bool compareWith(const QString& folder);
    // "Recarregar": reads the compared folder again.
    bool reloadCompare();
    void endCompare();
    bool comparing() const { return compare_ != nullptr; }
    // "Copiar do outro lado" as one step of the page's history; false when
    // there was nothing to take.
    bool copyFromOther(CopyScope scope);

signals:
    // The page changed these records in memory.
    void recordsEdited(const QStringList& keys);
    // "Salvar todos": the creature page writes every changed record.
    void saveAllRequested();
    // The user showed or hid a column.
    void columnsChosen();

private:
    bool editCell(const std::string& key, const MobColumn& column, const QString& text);
    // A record's images before and after a change, by its key.
    using Change = RecordChange<std::string, Mob>;
    // A cell edit or a bulk edit: the records take their images after the
    // change, which becomes one step of the page's history named `text`.
    void change(std::vector<Change> changes, const QString& text);
    // The one way the page changes records: each record of `changes` takes
    // its image after the change (before it, on an undo).
    void apply(const std::vector<Change>& changes, bool undo);
    void applyFilter();
    void showCount();
    void bulkEdit();
    void chooseColumns(const QPoint& at);
    // The keys of the selected rows, or of every row the filter keeps.
    std::vector<std::string> chosenKeys() const;
    // Reads `folder` and shows the compare with it, or says why it could
    // not be read.
    bool showCompare(const std::string& folder);
    void showCompareCount();

    Creatures& creatures_;
    CreatureTableModel* model_ = nullptr;
    CreatureTableProxy* proxy_ = nullptr;
    QTableView* names_ = nullptr;
    QTableView* table_ = nullptr;
    QLineEdit* filterEdit_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QPushButton* bulkButton_ = nullptr;
    QPushButton* saveAllButton_ = nullptr;
    QString filterError_;

    std::unique_ptr<TableCompare> compare_;
    QWidget* compareBar_ = nullptr;
    QLabel* compareLabel_ = nullptr;
    QCheckBox* onlyDifferences_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QAction* copyValue_ = nullptr;
    QAction* copyRows_ = nullptr;
    QAction* copySelection_ = nullptr;
};

} // namespace ulv
