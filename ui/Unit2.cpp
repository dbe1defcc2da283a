/*
 * Edits the numbers of one item slot through a small modeless dialog that is built once and
 * pointed at a new slot for each edit. editSlot stores the slot and its page button, fills the
 * edits from the slot and shows the window. Until "Salvar" the typed text lives only in the edits;
 * saving reads it back into the slot through the same field table that filled them. Saving and
 * cancelling both end by nulling the two pointers, so a later save finds no target.
 */
#include "ui/Unit2.h"

#include "app/Guard.h"
#include "creatures/MobFields.h"
#include "ui/Binding.h"
#include "ui/Controls.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ulv::makeButton;
using ulv::makeEdit;
using ulv::makeLabel;
using ulv::named;
using ulv::place;

namespace {

// The dialog is narrow: condensed letters keep "ItemID" clear of its edit and
// show "-128" whole in the 28-pixel add and value edits.
template <typename Widget>
Widget* condensed(Widget* widget)
{
    // Works on a copy of the widget's font, so family and size stay; returning the widget lets the
    // call wrap its creation.
    QFont font = widget->font();
    font.setStretch(QFont::Condensed);
    widget->setFont(font);
    return widget;
}

using SlotEdit = ulv::EditField<TItem, ulv::IntField<ItemSlot>>;

// The slot's fields in the order the dialog shows, reads and clears them.
const SlotEdit kSlotFields[] = {
    {&TItem::itemid, SlotField::item}, {&TItem::add1, SlotField::add1}, {&TItem::val1, SlotField::val1},
    {&TItem::add2, SlotField::add2},   {&TItem::val2, SlotField::val2}, {&TItem::add3, SlotField::add3},
    {&TItem::val3, SlotField::val3},
};

} // namespace

TItem::TItem(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Item"));
    setWindowTitle(QStringLiteral("Item"));
    setModal(false);
    setFixedSize(183, 110);

    Panel1 = place(new QFrame(this), "Panel1", {0, 0, 183, 110});
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    // Rows are 24 pixels apart, at 8, 32, 56 and 80, so the last edit ends at 104 inside the
    // 110-pixel panel.
    const QString zero = QStringLiteral("0");
    Label1 = condensed(named(makeLabel(Panel1, QStringLiteral("ItemID"), {8, 8, 38, 16}), "Label1"));
    itemid = makeEdit(Panel1, "itemid", zero, {48, 8, 60, 24});
    Label2 = condensed(named(makeLabel(Panel1, QStringLiteral("Add1"), {8, 32, 32, 16}), "Label2"));
    add1 = condensed(makeEdit(Panel1, "add1", zero, {48, 32, 28, 24}));
    val1 = condensed(makeEdit(Panel1, "val1", zero, {80, 32, 28, 24}));
    Label3 = condensed(named(makeLabel(Panel1, QStringLiteral("Add2"), {8, 56, 32, 16}), "Label3"));
    add2 = condensed(makeEdit(Panel1, "add2", zero, {48, 56, 28, 24}));
    val2 = condensed(makeEdit(Panel1, "val2", zero, {80, 56, 28, 24}));
    Label4 = condensed(named(makeLabel(Panel1, QStringLiteral("Add3"), {8, 80, 32, 16}), "Label4"));
    add3 = condensed(makeEdit(Panel1, "add3", zero, {48, 80, 28, 24}));
    val3 = condensed(makeEdit(Panel1, "val3", zero, {80, 80, 28, 24}));
    Save = makeButton(Panel1, "Save", QStringLiteral("Salvar"), {112, 8, 65, 25});
    Cancel = makeButton(Panel1, "Cancel", QStringLiteral("Cancelar"), {112, 40, 65, 33});
    Clear = makeButton(Panel1, "Clear", QStringLiteral("Limpar"), {112, 80, 65, 25});
    setFocusProxy(itemid);

    ulv::connectGuarded(Save, &QPushButton::clicked, this, [this] { SaveClick(); });
    ulv::connectGuarded(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    ulv::connectGuarded(Clear, &QPushButton::clicked, this, [this] { ClearClick(); });
}

void TItem::editSlot(ItemSlot& slot, QAbstractButton* button)
{
    // The address outlives this call, so the slot must stay in place until the edit ends. A call
    // while the dialog is open retargets it and replaces unsaved text.
    targetSlot = &slot;
    targetButton = button;
    ulv::showFields(*this, kSlotFields, slot);
    show();
    raise();
    itemid->setFocus();
}

// A bad text leaves the fields before it changed and the rest as they were.
void TItem::SaveClick()
{
    hide();
    if (!targetSlot)
        return;
    ulv::readFields(*this, kSlotFields, *targetSlot);
    targetSlot = nullptr;
    // A null button is allowed: the slot is still written, only no caption changes.
    if (targetButton)
        targetButton->setText(itemid->text());
    targetButton = nullptr;
}

void TItem::CancelClick()
{
    hide();
    targetSlot = nullptr;
    targetButton = nullptr;
}

void TItem::ClearClick()
{
    // Only the edits are zeroed; the slot keeps its numbers until "Salvar".
    ulv::clearFields(*this, kSlotFields, QStringLiteral("0"));
}

void TItem::reject()
{
    // Qt calls this directly, not through the guarded connections, so it needs its own guard.
    // QDialog::reject is not called, so no rejected signal follows.
    ulv::runGuarded([this] { CancelClick(); });
}
