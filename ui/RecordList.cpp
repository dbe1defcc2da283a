#include "ui/RecordList.h"

#include "ui/Guard.h"
#include "ui/Keyboard.h"
#include "ui/ListFilter.h"

#include <QColor>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace ulv {
namespace {

// The double click of the form's list boxes: anywhere in the list, below the
// last row too, it runs the action, which acts on the selected row. A click
// below the rows (press to release) does not reach the list, which would drop
// the selection, so that a double click there still has a row to act on.
// Qt's item double click fires only over a row, hence the watch on the rows
// area.
class DoubleClickOpens : public QObject {
public:
    DoubleClickOpens(QListWidget* list, std::function<void()> open)
        : QObject(list->viewport()), list_(list), open_(std::move(open))
    {
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (type == QEvent::MouseButtonRelease)
            return std::exchange(heldBelowRows_, false);
        heldBelowRows_ = !list_->indexAt(mouse->position().toPoint()).isValid();
        const bool belowRows = heldBelowRows_;
        if (type == QEvent::MouseButtonDblClick)
            open_();
        return belowRows;
    }

private:
    QListWidget* list_;
    std::function<void()> open_;
    bool heldBelowRows_ = false; // the press being held was kept from the list
};

// Enter on the list opens the selected row as a double click does.
class EnterOpens : public QObject {
public:
    EnterOpens(QListWidget* list, std::function<void()> open) : QObject(list), open_(std::move(open))
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const bool enter = isPlainEnter(*static_cast<QKeyEvent*>(event));
        if (!enter)
            return false;
        open_();
        return true;
    }

private:
    std::function<void()> open_;
};

} // namespace

void openRowsOf(QListWidget* list, std::function<void()> open)
{
    std::function<void()> guarded = [open = std::move(open)] { runGuarded(open); };
    new DoubleClickOpens(list, guarded);
    new EnterOpens(list, std::move(guarded));
}

int selectedRow(const QListWidget* list)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            return row;
    return -1;
}

RecordList::RecordList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void RecordList::onOpen(std::function<void()> open)
{
    open_ = open;
    openRowsOf(this, std::move(open));
}

void RecordList::openSelected() const
{
    if (open_)
        runGuarded(open_);
}

void RecordList::setLook(Look look)
{
    if (look == Look::Teal) {
        QPalette teal = palette();
        teal.setColor(QPalette::Base, QColor(0, 128, 128));
        teal.setColor(QPalette::Text, Qt::white);
        setPalette(teal);
    }
}

// ---- the filter ---------------------------------------------------------

void RecordList::setFilter(const QString& text)
{
    filter_ = text;
    needle_ = foldForFilter(text);
    if (needle_.isEmpty()) {
        // Every row shown again; the folded texts are made anew with the next filter.
        for (int row = 0; row < static_cast<int>(hidden_.size()); ++row)
            if (hidden_[row])
                setRowHidden(row, false);
        folded_.clear();
        hidden_.clear();
        return;
    }
    if (folded_.size() != static_cast<std::size_t>(count()))
        foldRows();
    showMatching(0, count() - 1);
}

void RecordList::clearFilter()
{
    if (filterField_)
        filterField_->clear(); // which sets the empty filter
    if (!needle_.isEmpty())
        setFilter(QString());
}

int RecordList::firstShownRow() const
{
    for (int row = 0; row < count(); ++row)
        if (needle_.isEmpty() || static_cast<std::size_t>(row) >= hidden_.size() || !hidden_[row])
            return row;
    return -1;
}

void RecordList::foldRows()
{
    for (int row = 0; row < static_cast<int>(hidden_.size()); ++row)
        if (hidden_[row])
            setRowHidden(row, false);
    folded_.clear();
    folded_.reserve(count());
    for (int row = 0; row < count(); ++row)
        folded_.push_back(foldForFilter(item(row)->text()));
    hidden_.assign(folded_.size(), false);
}

// One pass over the rows' folded texts; only the rows whose state changes
// are touched. A selected row that goes out of sight is let go, so that
// Enter and "Deletar" never act on a row that is not shown.
void RecordList::showMatching(int first, int last)
{
    bool hidSelected = false;
    for (int row = first; row <= last; ++row) {
        const bool hide = !folded_[row].contains(needle_);
        if (hide == hidden_[row])
            continue;
        hidden_[row] = hide;
        setRowHidden(row, hide);
        hidSelected = hidSelected || (hide && item(row)->isSelected());
    }
    if (hidSelected)
        clearSelection();
}

void RecordList::reset()
{
    QListWidget::reset(); // which shows every row again
    folded_.clear();
    hidden_.clear();
    if (!needle_.isEmpty()) {
        foldRows();
        showMatching(0, count() - 1);
    }
}

void RecordList::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QListWidget::rowsInserted(parent, start, end);
    if (needle_.isEmpty())
        return;
    if (folded_.size() + (end - start + 1) != static_cast<std::size_t>(count())) {
        // Rows came in unannounced before these (see ItemListBox::refill).
        foldRows();
        showMatching(0, count() - 1);
        return;
    }
    std::vector<QString> added;
    added.reserve(end - start + 1);
    for (int row = start; row <= end; ++row)
        added.push_back(foldForFilter(item(row)->text()));
    folded_.insert(folded_.begin() + start, std::make_move_iterator(added.begin()),
                   std::make_move_iterator(added.end()));
    hidden_.insert(hidden_.begin() + start, end - start + 1, false);
    showMatching(start, end);
}

void RecordList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    if (!needle_.isEmpty() && end < static_cast<int>(folded_.size())) {
        folded_.erase(folded_.begin() + start, folded_.begin() + end + 1);
        hidden_.erase(hidden_.begin() + start, hidden_.begin() + end + 1);
    }
    QListWidget::rowsAboutToBeRemoved(parent, start, end);
}

// A row's font or colour leaves its text as it is.
void RecordList::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QListWidget::dataChanged(topLeft, bottomRight, roles);
    if (needle_.isEmpty() || (!roles.isEmpty() && !roles.contains(Qt::DisplayRole)))
        return;
    const int last = std::min(bottomRight.row(), static_cast<int>(folded_.size()) - 1);
    for (int row = topLeft.row(); row <= last; ++row)
        folded_[row] = foldForFilter(item(row)->text());
    showMatching(topLeft.row(), last);
}

void RecordList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListWidget::selectionChanged(selected, deselected);
    if (needle_.isEmpty())
        return;
    for (const QModelIndex& index : selected.indexes())
        if (index.row() < static_cast<int>(hidden_.size()) && hidden_[index.row()]) {
            clearFilter();
            scrollTo(index);
            return;
        }
}

} // namespace ulv
