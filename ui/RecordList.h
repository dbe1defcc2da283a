#pragma once
// The record list of a page: the box of rows on the left of the creature,
// spawn and item pages. One row per record, single selection, one row height
// for tens of thousands of rows (which keeps filling and scrolling quick).
// A double click anywhere in the list, below its last row too, and Enter open
// the selected row. A filter may hide the rows whose text does not hold a
// given text; rows keep their numbers, so a row is the same record whether
// the filter shows it or not.

#include <QListWidget>
#include <QString>

#include <functional>
#include <vector>

class QLineEdit;

namespace ulv {

// Runs `open` through the handler guard on a double click anywhere in `list`
// (below its last row too) and on Enter; `open` acts on the selected row.
void openRowsOf(QListWidget* list, std::function<void()> open);

// The first selected row of a list box, counting from the top; -1 when no row
// is selected.
int selectedRow(const QListWidget* list);

class RecordList : public QListWidget {
public:
    enum class Look { Plain, Teal };

    explicit RecordList(QWidget* parent = nullptr);

    void setLook(Look look);

    int selectedRow() const { return ulv::selectedRow(this); }
    // What a double click and Enter do; see openRowsOf.
    void onOpen(std::function<void()> open);
    // Runs that, through the handler guard, as a double click does.
    void openSelected() const;

    // Shows only the rows whose text holds `text`, whatever the case and the
    // accents; an empty text shows every row. Rows added later are matched
    // as they come. A selected row that the filter hides is no longer
    // selected, and a row that is selected while hidden (the page opened
    // it) empties the filter, so the open entry is always in sight.
    void setFilter(const QString& text);
    const QString& filter() const { return filter_; }
    // Shows every row, the filter field emptied.
    void clearFilter();
    // The first row from the top that the filter shows; -1 when none does.
    int firstShownRow() const;
    // The field whose text is the filter (see addFilterField); it is
    // emptied with the filter.
    void setFilterField(QLineEdit* field) { filterField_ = field; }
    QLineEdit* filterField() const { return filterField_; }

    void reset() override;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    // The folded texts of every row, made in one pass while a filter is set
    // and kept in step with the rows, so that a keystroke compares texts
    // and reads nothing else.
    void foldRows();
    void showMatching(int first, int last);

    std::function<void()> open_;
    QLineEdit* filterField_ = nullptr;
    QString filter_;
    QString needle_; // filter_ folded; empty while no filter is set
    std::vector<QString> folded_;
    std::vector<bool> hidden_;
};

} // namespace ulv
