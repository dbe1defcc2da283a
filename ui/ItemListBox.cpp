#include "ui/ItemListBox.h"

#include "items/Items.h"
#include "ui/Controls.h"

#include <QSignalBlocker>

#include <algorithm>

#include <cstdint>
#include <string>

namespace ulv {
namespace {

// "%i - [%s]": the item's number and its name in square brackets.
QString listRow(std::int32_t number, const std::string& name)
{
    return QString::number(number) + QStringLiteral(" - [") + fromCp1252(name) + QLatin1Char(']');
}

} // namespace

QString ItemListBox::rowText(int row) const
{
    const Item* item = items_ ? items_->find(row) : nullptr;
    if (!item)
        return QString();
    if (const auto kept = kept_.find(item); kept != kept_.end())
        return kept->second;
    return listRow(item->number, item->name);
}

// Row i stands for the record under key i, so the rows of the last fill are
// kept and only the count changes. New rows go in with the model's signals
// held back (one notice per row would cost more than reading the file), and
// the view is reset once afterwards, which also drops the selection. The
// list is not painted meanwhile, so the rows can change in batches with the
// window painted between them.
void ItemListBox::refill(int rows, const Progress& progress)
{
    constexpr int kBatch = 16 * 1024;
    const auto batchDone = [&] {
        if (progress)
            progress(0, 0);
    };
    dropKeptTexts();
    setUpdatesEnabled(false);
    if (count() > 0 && !dynamic_cast<ItemListEntry*>(item(0)))
        clear(); // the placeholder row
    while (count() > rows) {
        const int n = std::min(count() - rows, kBatch);
        model()->removeRows(count() - n, n);
        batchDone();
    }
    {
        const QSignalBlocker quiet(model());
        for (int key = count(); key < rows; ++key) {
            addItem(new ItemListEntry(key));
            if (key % kBatch == kBatch - 1)
                batchDone();
        }
    }
    reset();
    // All rows take the first row's size; a width of 0 lets every row span
    // the list and end in an ellipsis when it is longer.
    if (rows > 0)
        item(0)->setSizeHint(QSize(0, sizeHintForRow(0)));
    setUpdatesEnabled(true);
}

void ItemListBox::keepRowText(const Item* item)
{
    // try_emplace leaves an earlier kept text alone, so repeated calls before a refill still show
    // the first one.
    kept_.try_emplace(item, listRow(item->number, item->name));
}

QVariant ItemListEntry::data(int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QListWidgetItem::data(role);
    // The cast is unchecked, so entries belong only in an ItemListBox; outside a list the text is
    // empty.
    const auto* list = static_cast<const ItemListBox*>(listWidget());
    return list ? list->rowText(key_) : QString();
}

} // namespace ulv
