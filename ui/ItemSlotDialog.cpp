#include "ui/ItemSlotDialog.h"

#include "ui/Guard.h"
#include "creatures/MobFields.h"
#include "ui/Binding.h"
#include "ui_ItemSlotDialog.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <initializer_list>

namespace ulv {
namespace {

// The dialog is narrow: condensed letters keep "ItemID" clear of its edit and
// show "-128" whole in the 28-pixel add and value edits. A form declares no
// font stretch, so the letters are narrowed here.
void condensed(QWidget* widget)
{
    QFont font = widget->font();
    font.setStretch(QFont::Condensed);
    widget->setFont(font);
}

using SlotRow = Row<ItemSlotDialog, Field<ItemSlot>>;

} // namespace

struct ItemSlotDialog::Rows {
    // The slot's fields in the order the dialog shows, reads and clears them.
    static const auto& all()
    {
        static const SlotRow rows[] = {
            {&ItemSlotDialog::itemEdit_, "itemid", "ItemID", kNoLimit, SlotField::item},
            {&ItemSlotDialog::add1Edit_, "add1", "Add1", kNoLimit, SlotField::add1},
            {&ItemSlotDialog::value1Edit_, "val1", "Add1", kNoLimit, SlotField::val1},
            {&ItemSlotDialog::add2Edit_, "add2", "Add2", kNoLimit, SlotField::add2},
            {&ItemSlotDialog::value2Edit_, "val2", "Add2", kNoLimit, SlotField::val2},
            {&ItemSlotDialog::add3Edit_, "add3", "Add3", kNoLimit, SlotField::add3},
            {&ItemSlotDialog::value3Edit_, "val3", "Add3", kNoLimit, SlotField::val3},
        };
        return rows;
    }
};

ItemSlotDialog::ItemSlotDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    Ui::ItemSlotDialog form;
    form.setupUi(this);
    bindEdits(*this, Rows::all(), *this);
    for (QWidget* narrow : std::initializer_list<QWidget*>{form.Label1, form.Label2, form.Label3, form.Label4, form.add1,
                                                          form.val1, form.add2, form.val2, form.add3, form.val3})
        condensed(narrow);
    setFocusProxy(itemEdit_);

    connectClicked(form.Save, this, &ItemSlotDialog::save);
    connectClicked(form.Cancel, this, &ItemSlotDialog::cancel);
    connectClicked(form.Clear, this, &ItemSlotDialog::clear);
}

void ItemSlotDialog::editSlot(ItemSlot& slot, QAbstractButton* button)
{
    slot_ = &slot;
    button_ = button;
    showFields(*this, Rows::all(), slot);
    show();
    raise();
    itemEdit_->setFocus();
}

// A number that does not fit its field changes nothing; a text that is no
// number leaves the fields before it changed and the rest as they were.
void ItemSlotDialog::save()
{
    hide();
    if (!slot_)
        return;
    emit aboutToWriteSlot();
    try {
        readFields(*this, Rows::all(), *slot_);
    } catch (...) {
        emit slotWritten();
        throw;
    }
    emit slotWritten();
    slot_ = nullptr;
    if (button_)
        button_->setText(itemEdit_->text());
    button_ = nullptr;
}

void ItemSlotDialog::cancel()
{
    hide();
    slot_ = nullptr;
    button_ = nullptr;
}

void ItemSlotDialog::clear()
{
    clearFields(*this, Rows::all(), QStringLiteral("0"));
}

void ItemSlotDialog::reject()
{
    runGuarded([this] { cancel(); });
}

} // namespace ulv
