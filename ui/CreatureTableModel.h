#pragma once
// The creature store as a table: a row per record, a column per value of the
// record (mobColumns without the unused bytes). Cells are read from the
// records when a view asks for them; the model keeps only the keys and the
// records' addresses, which it takes again whenever it is told that the
// store changed (reload, refresh). While a compare with another folder is
// shown, the rows of the creatures only there come in among the others (not
// editable), and the cells say how they stand against the other folder.

#include "creatures/MobColumns.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace ulv {

class Creatures;
class TableCompare;
struct Mob;

class CreatureTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CreatureTableModel(Creatures& creatures, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A cell edit goes to the edit handler, which checks it and changes the
    // record (or refuses it, saying why).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    using EditHandler = std::function<bool(const std::string& key, const MobColumn& column, const QString& text)>;
    void setEditHandler(EditHandler handler) { editHandler_ = std::move(handler); }

    // Every record of the store again, in key order.
    void reload();
    // Lets go of every record (before the store frees them).
    void clear();
    // The records of `keys` changed, came or went.
    void refresh(const QStringList& keys);
    void refresh(const std::vector<std::string>& keys);
    // Takes the records that came or went, or were replaced, since the rows
    // were last taken: whatever changed the store, the rows hold no record
    // it has freed.
    void sync();

    // Shows `compare` (null for none) from now on; the rows are taken again.
    void setCompare(const TableCompare* compare);
    const TableCompare* compare() const { return compare_; }
    // Whether a row is a creature of the other folder only.
    bool isOther(int row) const { return rows_[std::size_t(row)].other; }
    // Whether a row differs from the other folder, or is only on one side.
    bool differs(int row) const;
    // The column's index in mobColumns().
    int mobIndex(int column) const { return mobIndexes_[std::size_t(column)]; }

    const MobColumn& column(int column) const { return *columns_[std::size_t(column)]; }
    // The column's index by its name, or -1.
    int columnNamed(const QString& name) const;
    const std::string& key(int row) const { return rows_[std::size_t(row)].key; }
    const Mob& record(int row) const { return *rows_[std::size_t(row)].record; }
    // The row of a key, or -1.
    int rowOf(const std::string& key) const;

private:
    struct Row {
        std::string key;
        const Mob* record;
        bool other = false; // the other folder's, the store having none
    };
    // Every row there should be, in key order.
    template <typename Take> void forEachWanted(const Take& take) const;
    // The record a row of `key` shows: the store's, else the other folder's.
    const Mob* wanted(const std::string& key, bool& other) const;
    QVariant compareBackground(int row, int column) const;
    QVariant compareToolTip(int row, int column) const;

    Creatures& creatures_;
    const TableCompare* compare_ = nullptr;
    std::vector<const MobColumn*> columns_;
    std::vector<int> mobIndexes_;
    std::vector<Row> rows_;
    EditHandler editHandler_;
};

} // namespace ulv
