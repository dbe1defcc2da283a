#pragma once
// The creature store as a table: a row per record, a column per value of the
// record (mobColumns without the unused bytes). Cells are read from the
// records when a view asks for them; the model keeps only the keys and the
// records' addresses, which it takes again whenever it is told that the
// store changed (reload, refresh).

#include "creatures/MobColumns.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace ulv {

class Creatures;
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
        Mob* record;
    };

    Creatures& creatures_;
    std::vector<const MobColumn*> columns_;
    std::vector<Row> rows_;
    EditHandler editHandler_;
};

} // namespace ulv
