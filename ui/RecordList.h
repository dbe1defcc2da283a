#pragma once
// The record list of a page: the box of rows on the left of the creature,
// spawn and item pages. One row per record, single selection, one row height
// for tens of thousands of rows (which keeps filling and scrolling quick).
// A double click anywhere in the list, below its last row too, and Enter open
// the selected row.

#include <QListWidget>

#include <functional>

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
    void onOpen(std::function<void()> open) { openRowsOf(this, std::move(open)); }
};

} // namespace ulv
