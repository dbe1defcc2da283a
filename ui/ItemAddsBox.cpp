/*
 * Shows the open item's adds as list rows and edits them in place. No item pointer is kept: each
 * handler asks open_ for the item again, and a selected row leads to its add by position, since
 * rows and adds are both in name order. Delete, modify and insert copy the item first, change its
 * adds, hand the copy and a text to changed_ if something differs, and then rebuild the rows.
 */
#include "ui/ItemAddsBox.h"

#include "items/Item.h"
#include "platform/Numbers.h"
#include "ui/Binding.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/RecordList.h"
#include "ui_ItemPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdint>
#include <iterator>
#include <string>

namespace ulv {
namespace {

// What a new page shows in the add boxes.
const QString kNoAddType = QStringLiteral("ADD TYPE");
const QString kNoAddName = QStringLiteral("lol");

QString addsRow(const std::string& name, short value)
{
    return QLatin1Char('(') + fromCp1252(name) + QStringLiteral("):[") + QString::number(value) + QLatin1Char(']');
}

// The add at the selected row of the adds list. End when no row is selected,
// or (after saying so) when the item has no add at that row.
ItemAdds::iterator chosenAdd(Item& item, const QListWidget* list)
{
    const int row = selectedRow(list);
    if (row < 0)
        return item.adds.end();
    // A row past the adds means the list is out of step with the item; stepping an iterator that
    // far would run past the end.
    if (static_cast<std::size_t>(row) >= item.adds.size()) {
        showMessage(QStringLiteral("Adds: ") + list->item(row)->text() + QStringLiteral(" não identificado."));
        return item.adds.end();
    }
    // Row 2 is the third add in the container's order, the order show() listed them in.
    return std::next(item.adds.begin(), row);
}

// An add's value is 16 bits: a number beyond both readings of them is refused.
short valueOf(const QLineEdit* edit)
{
    const QString text = edit->text();
    const std::int32_t value = strToInt(text.toStdString());
    if (!typedRange(2).holds(value))
        throw FieldRangeError(QStringLiteral("Valor"), text, typedRange(2));
    // A number that fits only the unsigned reading keeps its bits and turns negative: 65535 is
    // stored as -1.
    return low16(value);
}

} // namespace

ItemAddsBox::ItemAddsBox(const Ui::ItemPage& form, QObject* parent, std::function<Item*()> open, Changed changed)
    : QObject(parent), open_(std::move(open)), changed_(std::move(changed)), list_(form.item_ListBoxAdds),
      typeLabel_(form.item_Label77), modifyValueEdit_(form.item_Mvalue), modifyButton_(form.Button6),
      deleteButton_(form.item_deleteAdd), nameCombo_(form.item_addslist_ComboBox1), valueEdit_(form.item_Avalue),
      insertButton_(form.item_insertAdd)
{
    nameCombo_->addItem(kNoAddName);
    // Adding to an empty combo box selects its first entry; -1 undoes that, so insert() does
    // nothing until a name is picked.
    nameCombo_->setCurrentIndex(-1);
    openRowsOf(list_, [this] { openSelected(); });
    connectClicked(deleteButton_, this, &ItemAddsBox::remove);
    connectClicked(modifyButton_, this, &ItemAddsBox::modify);
    connectClicked(insertButton_, this, &ItemAddsBox::insert);
}

void ItemAddsBox::show(const Item& item)
{
    QStringList rows;
    for (const auto& [name, value] : item.adds)
        rows.append(addsRow(name, value));
    list_->clear();
    list_->addItems(rows);
}

void ItemAddsBox::open(const Item& item)
{
    show(item);
    typeLabel_->setText(kNoAddType);
    modifyValueEdit_->clear();
}

void ItemAddsBox::clear()
{
    list_->clear();
}

// The rows stay as they are; clear() is what empties the list.
void ItemAddsBox::reset()
{
    typeLabel_->setText(kNoAddType);
    modifyValueEdit_->setText(QStringLiteral("0"));
    valueEdit_->setText(QStringLiteral("0"));
    setEffectNames({kNoAddName});
}

void ItemAddsBox::setEffectNames(const QStringList& names)
{
    nameCombo_->clear();
    nameCombo_->addItems(names);
    nameCombo_->setCurrentIndex(-1);
}

// `add` may be used only when the result is not null: otherwise it is the end of the adds or was
// never set.
Item* ItemAddsBox::selectedAdd(ItemAdds::iterator& add) const
{
    Item* item = open_();
    if (!item)
        return nullptr;
    add = chosenAdd(*item, list_);
    return add == item->adds.end() ? nullptr : item;
}

void ItemAddsBox::openSelected()
{
    ItemAdds::iterator add;
    Item* item = selectedAdd(add);
    if (!item)
        return;
    typeLabel_->setText(fromCp1252(add->first));
    modifyValueEdit_->setText(QString::number(add->second));
}

void ItemAddsBox::remove()
{
    ItemAdds::iterator add;
    Item* item = selectedAdd(add);
    if (!item)
        return;
    typeLabel_->setText(kNoAddType);
    modifyValueEdit_->clear();
    const Item before = *item;
    // The name is copied out first because erase() destroys the entry that `add` points to.
    const QString name = fromCp1252(add->first);
    item->adds.erase(add);
    changed_(before, QStringLiteral("Deletar %1 de %2").arg(name, fromCp1252(item->name)));
    show(*item);
}

// Changes the add at the selected row, whatever typeLabel_ shows.
void ItemAddsBox::modify()
{
    ItemAdds::iterator add;
    Item* item = selectedAdd(add);
    if (!item)
        return;
    // Read before anything changes: a refused number throws here and leaves the item as it was.
    const short value = valueOf(modifyValueEdit_);
    const Item before = *item;
    add->second = value;
    // Writing the same value again, such as 5 over 5, is not reported as a change.
    if (before.adds != item->adds)
        changed_(before, QStringLiteral("%1 de %2: %3 → %4")
                             .arg(fromCp1252(add->first), fromCp1252(item->name))
                             .arg(before.adds.at(add->first))
                             .arg(value));
    show(*item);
}

// Without a chosen effect name (the box shows "Indefinido") nothing is added.
void ItemAddsBox::insert()
{
    Item* item = open_();
    if (!item)
        return;
    const int entry = nameCombo_->currentIndex();
    if (entry < 0)
        return;
    const std::string name = toCp1252(nameCombo_->itemText(entry));
    // A name occurs at most once among the adds; a new value for it goes through modify().
    if (item->adds.count(name)) {
        showMessage(QStringLiteral("o item ja possui este add Registrado."));
        return;
    }
    const short value = valueOf(valueEdit_);
    const Item before = *item;
    item->adds.emplace(name, value);
    changed_(before,
             QStringLiteral("Adicionar %1 (%2) a %3").arg(fromCp1252(name)).arg(value).arg(fromCp1252(item->name)));
    show(*item);
}

} // namespace ulv
