#pragma once
// The rows of the "Tabela" grid as they are shown: those the filter keeps,
// in the order of the column sorted by. Each row's value in that column is
// taken out of its record once per sort, and the order of every row is
// worked out from those values then and kept up to date as records change,
// come and go; a new filter only picks the rows it keeps from that order,
// so a keystroke in the filter costs the same with and without a sort.
//
// The order is the grid's: numbers as numbers, names by their characters.
// A sort keeps rows of equal values in the order they were shown in; a row
// whose value an edit moved out of place, or that comes in, goes after the
// rows of its value; a new filter shows rows of equal values in key order.

#include "creatures/CreatureFilter.h"

#include <QAbstractProxyModel>

#include <string>
#include <vector>

namespace ulv {

class CreatureTableModel;

class CreatureTableProxy : public QAbstractProxyModel {
    Q_OBJECT

public:
    explicit CreatureTableProxy(CreatureTableModel& model, QObject* parent = nullptr);

    void setFilter(CreatureFilter filter);
    // Keeps only the rows that differ from the compared folder.
    void setOnlyDifferences(bool only);
    // The column sorted by, -1 for none (the rows in key order).
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    // A column's caption, and a row's number in key order.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // Whether the filter keeps the model's row.
    bool keeps(int row) const;
    bool sorted() const { return sortColumn_ >= 0; }
    // Takes the model row's value in the sort column, as the sort compares
    // it; true when it is not the one taken before.
    bool takeValue(int row);
    // Takes every row's value, then works out the order of every row.
    void orderEveryRow();
    // Whether model row `a` comes before `b` in the sort (equal values: neither).
    bool before(int a, int b) const;
    // The sort's own order, equal values in key order: `before`, then the
    // model rows (which are in key order).
    bool ordered(int a, int b) const { return before(a, b) || (!before(b, a) && a < b); }
    // `rows` (some of them in `order_`, some not) in their places there.
    void placeInOrder(std::vector<int> rows);

    // The rows shown: those the filter keeps, picked from the order (from
    // the model's rows when unsorted).
    void pickShown();
    void indexShown();
    // A change of the rows shown as one new layout; the persistent indexes
    // (the selection, the current cell) follow their model rows, and those
    // the filter no longer keeps are let go.
    template <typename Change> void relayout(QAbstractItemModel::LayoutChangeHint hint, const Change& change);
    // Removes the rows shown at these places, told run by run.
    void removeShown(std::vector<int> places);
    // Shows these model rows after the rows shown of their values (in key
    // order when unsorted), told place by place.
    void insertShown(std::vector<int> rows);
    // Where model row `row` comes among the rows shown.
    int placeAmongShown(int row) const;

    void sourceAboutToBeReset();
    void sourceReset();
    void sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex& parent, int first, int last);
    void sourceRowsInserted(const QModelIndex& parent, int first, int last);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    CreatureTableModel& model_;
    CreatureFilter filter_;
    bool onlyDifferences_ = false;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool byText_ = false;
    std::vector<int> shown_;   // the model row of each row shown
    std::vector<int> shownAt_; // the row shown of each model row, -1 when the filter drops it
    std::vector<int> order_;   // every model row in the sort's own order; empty when unsorted
    // Each model row's value in the sort column: a number, or a name as
    // bytes that compare as its characters do.
    std::vector<long long> numbers_;
    std::vector<std::string> texts_;
};

} // namespace ulv
