/*
 * Answers the views' questions about cells from a vector of rows in key order, each a key with the
 * address of its record. One walk over the store's records, joined with the other folder's while a
 * compare is set, decides which rows there should be. A reload takes them all from that walk,
 * while a sync sets the walk against the present rows and hands the keys that differ to refresh,
 * or reloads when they are many. Lookups and insertions search by halves, so each change must
 * leave the rows in key order. Edits are not made here but passed to the handler.
 */
#include "ui/CreatureTableModel.h"

#include "creatures/Creatures.h"
#include "ui/Binding.h"
#include "ui/Controls.h"
#include "ui/TableCompare.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace ulv {
namespace {

// Beyond this many records come or gone, the rows are taken afresh.
constexpr std::size_t kRowByRow = 64;

// The compare's marks are tints laid over the view's own background, so
// that the text keeps the desktop's colour on a light and a dark palette.
const QColor kCellDiffers(255, 150, 0, 140);
// The same orange as a differing cell at a lower alpha, 45 against 140, so that the cells that
// differ stand out within their tinted row.
const QColor kRowDiffers(255, 150, 0, 45);
const QColor kOnlyHere(60, 120, 255, 80);
const QColor kOnlyThere(30, 180, 80, 80);

// The fields a tooltip names before "e mais …".
constexpr std::size_t kFieldsNamed = 8;

// A column that is not a number must have its field set, for it is dereferenced here unchecked.
QString valueText(const MobColumn& column, const Mob& record)
{
    return column.isNumber() ? QString::number(column.number(record)) : fieldText(*column.field, record);
}

} // namespace

CreatureTableModel::CreatureTableModel(Creatures& creatures, QObject* parent)
    : QAbstractTableModel(parent), creatures_(creatures)
{
    // columns_ will hold addresses inside this vector, so it must outlive the model and not be
    // rebuilt.
    const std::vector<MobColumn>& all = mobColumns();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!all[i].isKept()) {
            // The two vectors grow together, so that a table column finds its place in
            // mobColumns(). If entry 2 is the first one left out, table columns 0 and 1 stand for
            // entries 0 and 1, and table column 2 for entry 3.
            columns_.push_back(&all[i]);
            mobIndexes_.push_back(static_cast<int>(i));
        }
    }
}

int CreatureTableModel::rowCount(const QModelIndex& parent) const
{
    // Views ask for the rows below a cell too. Any answer but 0 there would make the table look
    // like a tree.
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
    // The two compare helpers dereference compare_ without looking, so the test for null belongs
    // here and under the tooltip role.
    case Qt::BackgroundRole: return compare_ ? compareBackground(index.row(), index.column()) : QVariant();
    case Qt::ToolTipRole: return compare_ ? compareToolTip(index.row(), index.column()) : QVariant();
    case Qt::ForegroundRole:
        // A creature only there is not in the store: shown as a hint.
        if (isOther(index.row()))
            return QGuiApplication::palette().brush(QPalette::PlaceholderText);
        return {};
    case Qt::FontRole:
        // isOther is asked first, so that the store is asked about its own records and not about
        // one of the other folder.
        if (!isOther(index.row()) && creatures_.isUnsaved(mob)) {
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
    // Rows are numbered from 1 for the reader: section 0 shows as 1.
    return section + 1;
}

Qt::ItemFlags CreatureTableModel::flags(const QModelIndex& index) const
{
    // The base's flags let a cell be selected but open no editor on it.
    if (index.isValid() && isOther(index.row()))
        return QAbstractTableModel::flags(index);
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool CreatureTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Without a handler each edit is refused. The other folder's rows are refused here as well,
    // for a caller that did not ask for the flags first.
    if (!index.isValid() || role != Qt::EditRole || !editHandler_ || isOther(index.row()))
        return false;
    // A copy: the handler may refresh the rows.
    const std::string edited = key(index.row());
    // The handler's answer is the result. No dataChanged goes out from here: the views and the
    // proxy hear of the new value when refresh is called with the key.
    return editHandler_(edited, column(index.column()), value.toString());
}

// The store's records and, while a compare is shown, the other folder's
// that the store lacks: two maps in key order, walked together.
template <typename Take> void CreatureTableModel::forEachWanted(const Take& take) const
{
    const auto& records = creatures_.records();
    auto record = records.begin();
    if (!compare_) {
        for (; record != records.end(); ++record)
            take(record->first, record->second.get(), false);
        return;
    }
    const auto& others = compare_->others();
    auto other = others.begin();
    while (record != records.end() || other != others.end()) {
        // The end tests come before the keys are read. With a and c in the store and b and c in
        // the other folder, a is taken from the store, b from the other folder, and c once, from
        // the store, with both iterators moving on.
        if (other == others.end() || (record != records.end() && record->first < other->first)) {
            take(record->first, record->second.get(), false);
            ++record;
        } else if (record == records.end() || other->first < record->first) {
            // The other folder's records lie in the map by value, so the row will point into the
            // compare's own map.
            take(other->first, &other->second, true);
            ++other;
        } else {
            take(record->first, record->second.get(), false);
            ++record;
            ++other;
        }
    }
}

// Must choose as forEachWanted does, the store before the other folder: refresh settles by this
// lookup what sync found by the walk, and both compare the addresses they get.
const Mob* CreatureTableModel::wanted(const std::string& key, bool& other) const
{
    other = false;
    if (const auto found = creatures_.records().find(key); found != creatures_.records().end())
        return found->second.get();
    const Mob* there = compare_ ? compare_->other(key) : nullptr;
    other = there != nullptr;
    return there;
}

void CreatureTableModel::reload()
{
    beginResetModel();
    rows_.clear();
    // Room for the store's records; rows that come from a compare make the vector grow past it.
    rows_.reserve(creatures_.records().size());
    forEachWanted([this](const std::string& key, const Mob* record, bool other) {
        rows_.push_back({key, record, other});
    });
    endResetModel();
}

void CreatureTableModel::setCompare(const TableCompare* compare)
{
    // Set before the walk, which reads compare_ to decide whether the other folder's creatures get
    // rows. Rows taken under the former compare may point at its records until reload has cleared
    // them.
    compare_ = compare;
    reload();
}

bool CreatureTableModel::differs(int row) const
{
    if (!compare_)
        return false;
    const Row& r = rows_[std::size_t(row)];
    // The compare is given a null record for a creature that this side lacks. compareBackground
    // and compareToolTip ask in the same way, so the filter, the tint and the tooltip agree on a
    // row.
    return compare_->mark(r.key, r.other ? nullptr : r.record) != CompareMark::same;
}

QVariant CreatureTableModel::compareBackground(int row, int column) const
{
    const Row& r = rows_[std::size_t(row)];
    switch (compare_->mark(r.key, r.other ? nullptr : r.record)) {
    case CompareMark::same: return {};
    case CompareMark::onlyHere: return QBrush(kOnlyHere);
    case CompareMark::onlyThere: return QBrush(kOnlyThere);
    case CompareMark::differs: break;
    }
    // The list holds places in mobColumns(), not table columns, hence mobIndex below. It must be
    // in ascending order for the binary search.
    const std::vector<int>& changed = compare_->columns(r.key, r.record);
    return QBrush(std::binary_search(changed.begin(), changed.end(), mobIndex(column)) ? kCellDiffers : kRowDiffers);
}

// A cell that differs shows the other folder's value; the name's cell
// names the fields that differ, the hidden ones too.
QVariant CreatureTableModel::compareToolTip(int row, int column) const
{
    const Row& r = rows_[std::size_t(row)];
    switch (compare_->mark(r.key, r.other ? nullptr : r.record)) {
    case CompareMark::same: return {};
    case CompareMark::onlyHere: return QStringLiteral("Só nesta pasta: a outra não tem npc/%1.").arg(fromCp1252(r.key));
    case CompareMark::onlyThere: return QStringLiteral("Só na outra pasta: \"Copiar do outro lado\" a traz para esta.");
    case CompareMark::differs: break;
    }
    const std::vector<int>& changed = compare_->columns(r.key, r.record);
    // Dereferenced below without a test: a key marked as differing must have a record on both
    // sides.
    const Mob* there = compare_->other(r.key);
    QStringList lines;
    if (std::binary_search(changed.begin(), changed.end(), mobIndex(column)))
        lines << QStringLiteral("Na outra pasta: %1").arg(valueText(this->column(column), *there));
    // When the first column itself differs, its tooltip has two parts: the other folder's value,
    // then on a new line the list of fields.
    if (column == 0) {
        QStringList names;
        for (std::size_t i = 0; i < changed.size() && i < kFieldsNamed; ++i)
            names << QString::fromStdString(mobColumns()[std::size_t(changed[i])].name);
        QString list = names.join(QStringLiteral(", "));
        // With 11 fields changed, 8 are named and the text ends in " e mais 3".
        if (changed.size() > kFieldsNamed)
            list += QStringLiteral(" e mais %1").arg(changed.size() - kFieldsNamed);
        lines << (changed.size() == 1
                      ? QStringLiteral("Difere da outra pasta em 1 campo: %1").arg(list)
                      : QStringLiteral("Difere da outra pasta em %1 campos: %2").arg(changed.size()).arg(list));
    }
    return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
}

void CreatureTableModel::clear()
{
    // The reset makes the views and the proxy give up their rows too. compare_ stays set, so a
    // later reload brings the other folder's rows back with the store's.
    beginResetModel();
    rows_.clear();
    endResetModel();
}

int CreatureTableModel::rowOf(const std::string& key) const
{
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), key,
                                     [](const Row& row, const std::string& k) { return row.key < k; });
    // The search stops at the first row whose key is not below the one asked for, which need not
    // be equal: with rows a and c, b lands on c and gives -1.
    return at != rows_.end() && at->key == key ? static_cast<int>(at - rows_.begin()) : -1;
}

// The rows stay in key order, as the store keeps its records. The rows
// changed are told in one span, so that the sort and the filter look at
// them in one go.
void CreatureTableModel::refresh(const QStringList& keys)
{
    std::vector<std::string> bytes;
    bytes.reserve(std::size_t(keys.size()));
    // The rows' keys are Windows-1252 bytes, so the texts are turned into those before any
    // comparison.
    for (const QString& shown : keys)
        bytes.push_back(toCp1252(shown));
    refresh(bytes);
}

void CreatureTableModel::refresh(const std::vector<std::string>& keys)
{
    const auto below = [](const Row& row, const std::string& k) { return row.key < k; };
    std::vector<std::string> changed;
    for (const std::string& k : keys) {
        bool other = false;
        const Mob* now = wanted(k, other);
        const int row = rowOf(k);
        // The same address means that the record may have changed in place, and its row can stay.
        // This looks at the old address alone, not at what it points to.
        if (row >= 0 && now == rows_[std::size_t(row)].record) {
            // The key is kept rather than the row number, which later removals and insertions in
            // this loop may shift.
            changed.push_back(k);
            continue;
        }
        // A record that went or was replaced loses its row. If the key still has a record, the row
        // comes in again below with the new address.
        if (row >= 0) {
            beginRemoveRows({}, row, row);
            rows_.erase(rows_.begin() + row);
            endRemoveRows();
        }
        if (now) {
            // Searched again after the removal, which may have moved the rows; inserting at this
            // place keeps the key order.
            const auto at = std::lower_bound(rows_.begin(), rows_.end(), k, below);
            const int inserted = static_cast<int>(at - rows_.begin());
            beginInsertRows({}, inserted, inserted);
            rows_.insert(at, Row{k, now, other});
            endInsertRows();
        }
    }
    int first = -1, last = -1;
    for (const std::string& k : changed) {
        const int row = rowOf(k);
        // The span may take in rows that did not change: for rows 3 and 9 it runs from 3 to 9. A
        // first of -1 means that there is nothing to tell.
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
    std::size_t row = 0;
    forEachWanted([&](const std::string& key, const Mob* record, bool) {
        // Rows whose keys the walk has passed are no longer wanted. With rows a, b, d and a, c, d
        // wanted, reaching c reports b as gone and then c as new.
        while (row < rows_.size() && rows_[row].key < key)
            differing.push_back(rows_[row++].key);
        if (row < rows_.size() && rows_[row].key == key) {
            // Only another address counts. A record changed in place is not noticed here and has
            // to be named to refresh.
            if (rows_[row].record != record)
                differing.push_back(key);
            ++row;
        } else {
            differing.push_back(key);
        }
    });
    // The rows left lie after the last wanted key, so they are gone too.
    while (row < rows_.size())
        differing.push_back(rows_[row++].key);
    // Row by row, a whole folder read again would cost more than the rows.
    if (differing.size() > kRowByRow)
        reload();
    else if (!differing.empty())
        refresh(differing);
}

int CreatureTableModel::columnNamed(const QString& name) const
{
    // The match is exact, case included. The columns that the constructor left out are not found
    // by name and give -1.
    const std::string wanted = name.toStdString();
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i]->name == wanted)
            return static_cast<int>(i);
    return -1;
}

} // namespace ulv
