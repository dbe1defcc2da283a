#pragma once
// The item list box. Row i shows "%i - [%s]" for the record under key i as
// the last refill saw it. While the record has not changed since, that is the
// record's own text, made when the row is drawn or read, so that a list of
// tens of thousands of rows is filled without touching a record or making a
// string per row. Before "Confirmar" changes a record, its row keeps the text
// it shows: a bad number may stop the change part-way, and then the list is
// not refilled.

#include "platform/Progress.h"
#include "ui/RecordList.h"

#include <QListWidgetItem>
#include <QString>

#include <map>

namespace ulv {

class Items;
struct Item;

class ItemListBox : public RecordList {
public:
    explicit ItemListBox(QWidget* parent = nullptr) : RecordList(parent) {}

    // The store whose records the rows show; set once, before the first refill.
    void showRowsOf(Items& items) { items_ = &items; }

    QString rowText(int row) const;
    // A row for each of the keys 0 .. rows-1, in place of the placeholder row
    // or the rows of the last refill; `progress` hears from a refill of
    // millions of rows between batches.
    void refill(int rows, const Progress& progress = {});

    // The row of `item` goes on showing what it shows now, until the next refill.
    void keepRowText(const Item* item);

    // Every row shows its record as it is: after a refill, and when the
    // records are released (a later record may take the address of a gone one).
    void dropKeptTexts() { kept_.clear(); }

private:
    Items* items_ = nullptr;
    std::map<const Item*, QString> kept_;
};

// Row i of the item list.
class ItemListEntry : public QListWidgetItem {
public:
    explicit ItemListEntry(int key) : key_(key) {}

    QVariant data(int role) const override;

private:
    int key_;
};

} // namespace ulv
