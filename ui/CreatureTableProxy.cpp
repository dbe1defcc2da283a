/*
 * Filters and sorts the creature model for the views by keeping lists of its row numbers. shown_
 * has the rows in the order they are seen and shownAt_ the way back, with -1 for a hidden row.
 * While a sort is on, order_ has every model row in sort order, hidden ones too, and numbers_ or
 * texts_ caches the sort value by model row. The model's signals keep these in step, and shownAt_
 * has to be rebuilt after shown_ changes and before the views hear that the change is done.
 * Scattered changes go out as one new layout, the others as runs of rows removed or inserted.
 */
#include "ui/CreatureTableProxy.h"

#include "creatures/MobColumns.h"
#include "ui/CreatureTableModel.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace ulv {

CreatureTableProxy::CreatureTableProxy(CreatureTableModel& model, QObject* parent)
    : QAbstractProxyModel(parent), model_(model)
{
    setSourceModel(&model);
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, &CreatureTableProxy::sourceAboutToBeReset);
    connect(&model, &QAbstractItemModel::modelReset, this, &CreatureTableProxy::sourceReset);
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CreatureTableProxy::sourceRowsAboutToBeRemoved);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &CreatureTableProxy::sourceRowsRemoved);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &CreatureTableProxy::sourceRowsInserted);
    connect(&model, &QAbstractItemModel::dataChanged, this, &CreatureTableProxy::sourceDataChanged);
    // The model may have rows already. No view can be listening during construction, so they are
    // picked without a signal.
    pickShown();
}

// ---- the model of the views ------------------------------------------------

QModelIndex CreatureTableProxy::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // An index carries only its place. Which model row that is gets looked up in shown_ at the
    // time of asking.
    return createIndex(row, column);
}

QModelIndex CreatureTableProxy::parent(const QModelIndex&) const
{
    return {};
}

int CreatureTableProxy::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int CreatureTableProxy::columnCount(const QModelIndex& parent) const
{
    // Columns are neither filtered nor moved, so a column number means the same on both sides.
    return parent.isValid() ? 0 : model_.columnCount();
}

bool CreatureTableProxy::hasChildren(const QModelIndex& parent) const
{
    // The proxy base class would ask the source model, which may have rows while the filter keeps
    // none. This form counts the rows shown here.
    return QAbstractItemModel::hasChildren(parent);
}

// Asked of the model directly: the rows shown may be none.
QVariant CreatureTableProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columnCount() ? model_.headerData(section, orientation, role) : QVariant();
    // The header comes from the model's row, so a row keeps its number under a filter or sort:
    // with shown_ at 4, 1 the headers read 5 and 2.
    return section >= 0 && section < rowCount() ? model_.headerData(shown_[std::size_t(section)], orientation, role)
                                                : QVariant();
}

QModelIndex CreatureTableProxy::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid())
        return {};
    return model_.index(shown_[std::size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex CreatureTableProxy::mapFromSource(const QModelIndex& sourceIndex) const
{
    // The size test also covers rows that the model has just inserted and that shownAt_ does not
    // reach until sourceRowsInserted has run.
    if (!sourceIndex.isValid() || std::size_t(sourceIndex.row()) >= shownAt_.size())
        return {};
    const int row = shownAt_[std::size_t(sourceIndex.row())];
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

// ---- the filter -------------------------------------------------------------

bool CreatureTableProxy::keeps(int row) const
{
    // Without a compare no row differs, so asking for differences alone then shows an empty table.
    return (!onlyDifferences_ || model_.differs(row)) && filter_.matches(model_.record(row));
}

// A new filter keeps and drops rows all over the table. The views take it
// as one new layout: told run by run of rows, they would go over every row
// once for each run.
void CreatureTableProxy::setFilter(CreatureFilter filter)
{
    filter_ = std::move(filter);
    relayout(QAbstractItemModel::NoLayoutChangeHint, [this] { pickShown(); });
}

void CreatureTableProxy::setOnlyDifferences(bool only)
{
    onlyDifferences_ = only;
    relayout(QAbstractItemModel::NoLayoutChangeHint, [this] { pickShown(); });
}

// The filter reads the records in key order, in one pass over the store;
// the order only picks from the rows it kept.
void CreatureTableProxy::pickShown()
{
    const int count = model_.rowCount();
    std::vector<char> kept(std::size_t(count), 0);
    for (int row = 0; row < count; ++row)
        kept[std::size_t(row)] = keeps(row);
    shown_.clear();
    // order_ must already match the model's present rows. With rows 0, 2 and 3 kept and an order
    // of 3, 1, 0, 2, the rows shown are 3, 0, 2.
    if (sorted()) {
        for (const int row : order_)
            if (kept[std::size_t(row)])
                shown_.push_back(row);
    } else {
        for (int row = 0; row < count; ++row)
            if (kept[std::size_t(row)])
                shown_.push_back(row);
    }
    indexShown();
}

void CreatureTableProxy::indexShown()
{
    // Rebuilt whole each time: shown_ of 3, 0 over four model rows gives 1, -1, -1, 0.
    shownAt_.assign(std::size_t(model_.rowCount()), -1);
    for (std::size_t at = 0; at < shown_.size(); ++at)
        shownAt_[std::size_t(shown_[at])] = static_cast<int>(at);
}

// Runs a change of shown_ as one new layout and carries the views' persistent indexes, such as the
// selection, over to it. The change must leave shownAt_ rebuilt and must not add or remove model
// rows, since the indexes are found again by their model row.
template <typename Change>
void CreatureTableProxy::relayout(QAbstractItemModel::LayoutChangeHint hint, const Change& change)
{
    emit layoutAboutToBeChanged({}, hint);
    // Asked for after the signal, because listeners may make persistent indexes in answer to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> rows;
    rows.reserve(std::size_t(before.size()));
    // The model row is noted before the change, while the old places still hold. An index on model
    // row 7 follows it to its new place, or becomes invalid if 7 is now hidden.
    for (const QModelIndex& at : before)
        rows.push_back(shown_[std::size_t(at.row())]);
    change();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = shownAt_[std::size_t(rows[std::size_t(i)])];
        after << (row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, hint);
}

// ---- the sort ----------------------------------------------------------------

bool CreatureTableProxy::before(int a, int b) const
{
    // Swapping the two sides turns the order round but leaves equal values equal, neither before
    // the other. Negating the result instead would put each before the other, which the sorting
    // algorithms do not allow.
    if (sortOrder_ == Qt::DescendingOrder)
        std::swap(a, b);
    return byText_ ? texts_[std::size_t(a)] < texts_[std::size_t(b)]
                   : numbers_[std::size_t(a)] < numbers_[std::size_t(b)];
}

// Reads the row's sort value into the cache and tells whether it differs from the one there. The
// row must already have its slot in texts_ or numbers_, whichever byText_ selects.
bool CreatureTableProxy::takeValue(int row)
{
    const MobColumn& column = model_.column(sortColumn_);
    const Mob& record = model_.record(row);
    if (byText_) {
        std::string text = column.textKey(record);
        const bool changed = text != texts_[std::size_t(row)];
        texts_[std::size_t(row)] = std::move(text);
        return changed;
    }
    const long long number = column.number(record);
    const bool changed = number != numbers_[std::size_t(row)];
    numbers_[std::size_t(row)] = number;
    return changed;
}

// Equal values in key order: the model's rows are in key order.
void CreatureTableProxy::orderEveryRow()
{
    const auto count = std::size_t(model_.rowCount());
    byText_ = model_.column(sortColumn_).isText();
    // Just one of the two caches gets slots; the other is left empty.
    numbers_ = std::vector<long long>(byText_ ? 0 : count);
    texts_ = std::vector<std::string>(byText_ ? count : 0);
    for (int row = 0; row < static_cast<int>(count); ++row)
        takeValue(row);
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), 0);
    // Values 5, 2, 5, 1 give the order 3, 1, 0, 2 when ascending and 0, 2, 1, 3 when descending:
    // row 0 stays before row 2 both ways.
    std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) { return before(a, b); });
}

// Gives the named rows their right place in order_ without sorting the rest. The cache must hold
// their new values, and each row whose value changed must be among them, or what stays in order_
// is not sorted and the merge goes wrong. Rows not yet in order_ are simply added.
void CreatureTableProxy::placeInOrder(std::vector<int> rows)
{
    std::vector<char> placed(std::size_t(model_.rowCount()), 0);
    for (const int row : rows)
        placed[std::size_t(row)] = 1;
    std::erase_if(order_, [&](int row) { return placed[std::size_t(row)]; });
    const auto inOrder = [this](int a, int b) { return ordered(a, b); };
    std::sort(rows.begin(), rows.end(), inOrder);
    std::vector<int> merged;
    merged.reserve(order_.size() + rows.size());
    std::merge(order_.begin(), order_.end(), rows.begin(), rows.end(), std::back_inserter(merged), inOrder);
    order_.swap(merged);
}

// A sort from the rows in key order shows them as the order has them; a
// sort from another sort keeps equal values as they were shown.
void CreatureTableProxy::sort(int column, Qt::SortOrder order)
{
    if (column >= columnCount() || (column == sortColumn_ && order == sortOrder_))
        return;
    relayout(QAbstractItemModel::VerticalSortHint, [&] {
        // Read before sortColumn_ changes, for sorted() would then speak of the new sort.
        const bool fromSorted = sorted();
        // Any negative column means no sort, and is kept as -1.
        sortColumn_ = std::max(column, -1);
        sortOrder_ = order;
        if (!sorted()) {
            order_ = {};
            numbers_ = {};
            texts_ = {};
            // Model rows are in key order, so ascending row numbers bring that order back.
            std::sort(shown_.begin(), shown_.end());
        } else {
            orderEveryRow();
            if (fromSorted) {
                // shown_ still stands as the old sort left it, and a stable sort keeps that among
                // equals. Rows 4, 1, 6 with new values 2, 2, 1 become 6, 4, 1, though order_ has 1
                // before 4.
                std::stable_sort(shown_.begin(), shown_.end(), [this](int a, int b) { return before(a, b); });
            } else {
                shown_.clear();
                for (const int row : order_)
                    if (shownAt_[std::size_t(row)] >= 0)
                        shown_.push_back(row);
            }
        }
        indexShown();
    });
}

// ---- the rows shown, row by row -------------------------------------------------

void CreatureTableProxy::removeShown(std::vector<int> places)
{
    std::sort(places.begin(), places.end());
    while (!places.empty()) {
        const int last = places.back();
        int first = last;
        places.pop_back();
        while (!places.empty() && places.back() == first - 1) {
            first = places.back();
            places.pop_back();
        }
        beginRemoveRows({}, first, last);
        shown_.erase(shown_.begin() + first, shown_.begin() + last + 1);
        // Must come before endRemoveRows, whose signal lets listeners map indexes at once.
        indexShown();
        endRemoveRows();
    }
}

// Searches shown_ itself rather than order_, since equal values may stand differently in the two
// after one sort has followed another. A new 3 among the values 1, 3, 3, 8 gets place 3, after its
// equals. Without a sort the row number decides.
int CreatureTableProxy::placeAmongShown(int row) const
{
    const auto at =
        sorted() ? std::upper_bound(shown_.begin(), shown_.end(), row, [this](int a, int b) { return before(a, b); })
                 : std::lower_bound(shown_.begin(), shown_.end(), row);
    return static_cast<int>(at - shown_.begin());
}

// The rows come in model order: equal values in key order.
void CreatureTableProxy::insertShown(std::vector<int> rows)
{
    if (sorted())
        std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) { return before(a, b); });
    std::vector<int> places;
    places.reserve(rows.size());
    // The places are all found before anything goes in, so they count the rows shown now. As the
    // rows are in order, the places ascend.
    for (const int row : rows)
        places.push_back(placeAmongShown(row));
    // From the last place up, so that the places above stay where they are.
    std::size_t end = rows.size();
    while (end > 0) {
        std::size_t begin = end - 1;
        // Rows bound for the same place go in as one run. For places 1, 1, 4 the last row goes in
        // at 4 first, then the other two take 1 and 2.
        while (begin > 0 && places[begin - 1] == places[end - 1])
            --begin;
        const int place = places[begin];
        beginInsertRows({}, place, place + static_cast<int>(end - begin) - 1);
        shown_.insert(shown_.begin() + place, rows.begin() + std::ptrdiff_t(begin), rows.begin() + std::ptrdiff_t(end));
        indexShown();
        endInsertRows();
        end = begin;
    }
}

// ---- what the model tells ------------------------------------------------------

void CreatureTableProxy::sourceAboutToBeReset()
{
    // The views' reset encloses the model's: it opens before the model touches its rows and closes
    // once the lists here are rebuilt.
    beginResetModel();
}

void CreatureTableProxy::sourceReset()
{
    // Before pickShown, which walks order_ and would otherwise use row numbers from before the
    // reset.
    if (sorted())
        orderEveryRow();
    pickShown();
    endResetModel();
}

void CreatureTableProxy::sourceRowsAboutToBeRemoved(const QModelIndex&, int first, int last)
{
    // Done while the model still has the rows, so that the old numbers lead to their places and
    // the views can still read the cells. Hidden rows have no place to remove.
    std::vector<int> places;
    for (int row = first; row <= last; ++row)
        if (const int at = shownAt_[std::size_t(row)]; at >= 0)
            places.push_back(at);
    removeShown(std::move(places));
}

void CreatureTableProxy::sourceRowsRemoved(const QModelIndex&, int first, int last)
{
    const int count = last - first + 1;
    // Once rows 3 and 4 are gone, row 7 becomes 5. The rows shown were taken out before the
    // removal, but order_ still has the removed ones and drops them here.
    const auto renumber = [&](std::vector<int>& rows) {
        std::erase_if(rows, [&](int row) { return row >= first && row <= last; });
        for (int& row : rows)
            if (row > last)
                row -= count;
    };
    renumber(shown_);
    if (sorted()) {
        renumber(order_);
        // The cache goes by model row, so the same span must leave it, or each later row would
        // read another's value.
        if (byText_)
            texts_.erase(texts_.begin() + first, texts_.begin() + last + 1);
        else
            numbers_.erase(numbers_.begin() + first, numbers_.begin() + last + 1);
    }
    indexShown();
}

void CreatureTableProxy::sourceRowsInserted(const QModelIndex&, int first, int last)
{
    const int count = last - first + 1;
    // With two rows inserted at 3, the old row 3 becomes 5. The numbers are shifted before the new
    // rows are added, lest the new ones be shifted as well.
    const auto renumber = [&](std::vector<int>& rows) {
        for (int& row : rows)
            if (row >= first)
                row += count;
    };
    renumber(shown_);
    std::vector<int> added(static_cast<std::size_t>(count));
    std::iota(added.begin(), added.end(), first);
    if (sorted()) {
        renumber(order_);
        if (byText_)
            texts_.insert(texts_.begin() + first, std::size_t(count), std::string());
        else
            numbers_.insert(numbers_.begin() + first, std::size_t(count), 0);
        // The slots were made just above and the model has the rows already, so the values can be
        // read under the new numbers. placeInOrder needs them.
        for (const int row : added)
            takeValue(row);
        placeInOrder(added);
    }
    // Makes shownAt_ as long as the model's new row count, with the new rows hidden, before the
    // filter picks those to show.
    indexShown();
    std::erase_if(added, [this](int row) { return !keeps(row); });
    insertShown(std::move(added));
}

// As the rows shown change: those the filter no longer keeps go, those
// whose value moved out of place among the rows shown go after the rows of
// their new value, and those the filter now keeps come in.
void CreatureTableProxy::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                           const QList<int>& roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    // A change that leaves the sort column outside its span cannot move a row, so the cached
    // values stand.
    const bool sortValues = sorted() && sortColumn_ >= topLeft.column() && sortColumn_ <= bottomRight.column();
    std::vector<int> gone, come, still, revalued, moved;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // Done for hidden rows too, because order_ holds them and a later filter may bring them
        // in.
        const bool newValue = sortValues && takeValue(row);
        if (newValue)
            revalued.push_back(row);
        const int at = shownAt_[std::size_t(row)];
        const bool kept = keeps(row);
        if (at >= 0 && !kept) {
            // gone holds places among the rows shown, as removeShown wants; the other lists hold
            // model rows.
            gone.push_back(at);
        } else if (at < 0 && kept) {
            come.push_back(row);
        } else if (at >= 0) {
            still.push_back(row);
            if (newValue)
                moved.push_back(row);
        }
    }
    // Before the rows shown are touched, order_ takes in each new value, hidden rows' included.
    if (!revalued.empty())
        placeInOrder(std::move(revalued));
    removeShown(std::move(gone));

    // A row is out of place when it belongs before the one above or after the one below; equals do
    // not count. In 2, 5, 9 a 5 that becomes 7 stays, and one that becomes 10 moves. Two
    // neighbours in the wrong order must include a changed row, so asking the changed rows is
    // enough.
    const auto outOfPlace = [this](int row) {
        const auto at = std::size_t(shownAt_[std::size_t(row)]);
        return (at > 0 && before(row, shown_[at - 1])) || (at + 1 < shown_.size() && before(shown_[at + 1], row));
    };
    if (std::any_of(moved.begin(), moved.end(), outOfPlace)) {
        relayout(QAbstractItemModel::VerticalSortHint, [&] {
            std::vector<char> moving(std::size_t(model_.rowCount()), 0);
            for (const int row : moved)
                moving[std::size_t(row)] = 1;
            // The rows left have their old values and so are still in order, which the merge below
            // needs.
            std::erase_if(shown_, [&](int row) { return moving[std::size_t(row)]; });
            const auto inOrder = [this](int a, int b) { return before(a, b); };
            std::stable_sort(moved.begin(), moved.end(), inOrder);
            std::vector<int> merged;
            merged.reserve(shown_.size() + moved.size());
            // On equal values the merge takes from shown_ first, so a moved row lands after the
            // rows that already had its value.
            std::merge(shown_.begin(), shown_.end(), moved.begin(), moved.end(), std::back_inserter(merged), inOrder);
            shown_.swap(merged);
            indexShown();
        });
    }

    if (!still.empty()) {
        int top = rowCount(), bottom = -1;
        for (const int row : still) {
            // Read after the move, so the span covers the places where the rows now stand. It may
            // take in rows between them that did not change.
            top = std::min(top, shownAt_[std::size_t(row)]);
            bottom = std::max(bottom, shownAt_[std::size_t(row)]);
        }
        emit dataChanged(index(top, topLeft.column()), index(bottom, bottomRight.column()), roles);
    }
    // Last, because the search for a place needs shown_ in order, and that holds again only once
    // the moved rows are settled.
    insertShown(std::move(come));
}

} // namespace ulv
