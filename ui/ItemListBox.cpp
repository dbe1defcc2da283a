/*
 * Makes row texts on demand: an entry asks its list, which prefers a kept text to one built from
 * the record.
 */
#include "ui/ItemListBox.h"

#include "items/Items.h"
#include "ui/Controls.h"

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
