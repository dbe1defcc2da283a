#include "ui/CreatureTableModel.h"

#include "creatures/Creatures.h"
#include "ui/Binding.h"
#include "ui/Controls.h"

#include <QFont>

#include <algorithm>

namespace ulv {
namespace {

// Beyond this many records come or gone, the rows are taken afresh.
constexpr std::size_t kRowByRow = 64;

} // namespace

CreatureTableModel::CreatureTableModel(Creatures& creatures, QObject* parent)
    : QAbstractTableModel(parent), creatures_(creatures)
{
    for (const MobColumn& c : mobColumns())
        if (!c.isKept())
            columns_.push_back(&c);
}

int CreatureTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CreatureTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Numbers are numbers to the sort, not texts; a changed record not written
// shows in bold italics, as on the creature page's list.
QVariant CreatureTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Mob& mob = record(index.row());
    const MobColumn& c = column(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (c.isNumber())
            return QVariant::fromValue(qlonglong(c.number(mob)));
        return fieldText(*c.field, mob);
    case Qt::TextAlignmentRole: return c.isNumber() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::FontRole:
        if (creatures_.isUnsaved(mob)) {
            QFont changed;
            changed.setBold(true);
            changed.setItalic(true);
            return changed;
        }
        return {};
    default: return {};
    }
}

QVariant CreatureTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return QString::fromStdString(column(section).name);
    return section + 1;
}

Qt::ItemFlags CreatureTableModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool CreatureTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !editHandler_)
        return false;
    // A copy: the handler may refresh the rows.
    const std::string edited = key(index.row());
    return editHandler_(edited, column(index.column()), value.toString());
}

void CreatureTableModel::reload()
{
    beginResetModel();
    rows_.clear();
    rows_.reserve(creatures_.records().size());
    for (const auto& [key, record] : creatures_.records())
        rows_.push_back({key, record.get()});
    endResetModel();
}

void CreatureTableModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

int CreatureTableModel::rowOf(const std::string& key) const
{
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), key,
                                     [](const Row& row, const std::string& k) { return row.key < k; });
    return at != rows_.end() && at->key == key ? static_cast<int>(at - rows_.begin()) : -1;
}

// The rows stay in key order, as the store keeps its records. The rows
// changed are told in one span, so that the sort and the filter look at
// them in one go.
void CreatureTableModel::refresh(const QStringList& keys)
{
    std::vector<std::string> bytes;
    bytes.reserve(std::size_t(keys.size()));
    for (const QString& shown : keys)
        bytes.push_back(toCp1252(shown));
    refresh(bytes);
}

void CreatureTableModel::refresh(const std::vector<std::string>& keys)
{
    const auto below = [](const Row& row, const std::string& k) { return row.key < k; };
    std::vector<std::string> changed;
    for (const std::string& k : keys) {
        Mob* now = creatures_.find(k);
        const int row = rowOf(k);
        if (row >= 0 && now == rows_[std::size_t(row)].record) {
            changed.push_back(k);
            continue;
        }
        if (row >= 0) {
            beginRemoveRows({}, row, row);
            rows_.erase(rows_.begin() + row);
            endRemoveRows();
        }
        if (now) {
            const auto at = std::lower_bound(rows_.begin(), rows_.end(), k, below);
            const int inserted = static_cast<int>(at - rows_.begin());
            beginInsertRows({}, inserted, inserted);
            rows_.insert(at, Row{k, now});
            endInsertRows();
        }
    }
    int first = -1, last = -1;
    for (const std::string& k : changed) {
        const int row = rowOf(k);
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first >= 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

// Both lists are in key order: one walk finds every difference.
void CreatureTableModel::sync()
{
    std::vector<std::string> differing;
    const auto& records = creatures_.records();
    auto record = records.begin();
    std::size_t row = 0;
    while (record != records.end() || row < rows_.size()) {
        if (record != records.end() && row < rows_.size() && rows_[row].key == record->first) {
            if (rows_[row].record != record->second.get())
                differing.push_back(record->first);
            ++row;
            ++record;
        } else if (record == records.end() || (row < rows_.size() && rows_[row].key < record->first)) {
            differing.push_back(rows_[row++].key);
        } else {
            differing.push_back((record++)->first);
        }
    }
    // Row by row, a whole folder read again would cost more than the rows.
    if (differing.size() > kRowByRow)
        reload();
    else if (!differing.empty())
        refresh(differing);
}

int CreatureTableModel::columnNamed(const QString& name) const
{
    const std::string wanted = name.toStdString();
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i]->name == wanted)
            return static_cast<int>(i);
    return -1;
}

} // namespace ulv
