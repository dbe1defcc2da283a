#include "ui/ItemSlotDialog.h"

#include "ui/Guard.h"
#include "creatures/MobFields.h"
#include "ui/Binding.h"
#include "ui/Controls.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ulv {
namespace {

// The dialog is narrow: condensed letters keep "ItemID" clear of its edit and
// show "-128" whole in the 28-pixel add and value edits.
template <typename Widget>
Widget* condensed(Widget* widget)
{
    QFont font = widget->font();
    font.setStretch(QFont::Condensed);
    widget->setFont(font);
    return widget;
}

using SlotRow = Row<ItemSlotDialog, IntField<ItemSlot>>;

} // namespace

struct ItemSlotDialog::Rows {
    // The slot's fields in the order the dialog shows, reads and clears them.
    static const auto& all()
    {
        static const SlotRow rows[] = {
            {&ItemSlotDialog::itemEdit_, "itemid", nullptr, kNoLimit, SlotField::item},
            {&ItemSlotDialog::add1Edit_, "add1", nullptr, kNoLimit, SlotField::add1},
            {&ItemSlotDialog::value1Edit_, "val1", nullptr, kNoLimit, SlotField::val1},
            {&ItemSlotDialog::add2Edit_, "add2", nullptr, kNoLimit, SlotField::add2},
            {&ItemSlotDialog::value2Edit_, "val2", nullptr, kNoLimit, SlotField::val2},
            {&ItemSlotDialog::add3Edit_, "add3", nullptr, kNoLimit, SlotField::add3},
            {&ItemSlotDialog::value3Edit_, "val3", nullptr, kNoLimit, SlotField::val3},
        };
        return rows;
    }

    static const SlotRow& of(QLineEdit* ItemSlotDialog::*edit) { return rowOf(edit, all()); }
};

ItemSlotDialog::ItemSlotDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Item"));
    setWindowTitle(QStringLiteral("Item"));
    setModal(false);
    setFixedSize(183, 110);

    auto* panel = place(new QFrame(this), "Panel1", {0, 0, 183, 110});
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);

    const QString zero = QStringLiteral("0");
    condensed(named(makeLabel(panel, QStringLiteral("ItemID"), {8, 8, 38, 16}), "Label1"));
    makeBoundEdit(*this, Rows::of(&ItemSlotDialog::itemEdit_), panel, zero, {48, 8, 60, 24});
    condensed(named(makeLabel(panel, QStringLiteral("Add1"), {8, 32, 32, 16}), "Label2"));
    condensed(makeBoundEdit(*this, Rows::of(&ItemSlotDialog::add1Edit_), panel, zero, {48, 32, 28, 24}));
    condensed(makeBoundEdit(*this, Rows::of(&ItemSlotDialog::value1Edit_), panel, zero, {80, 32, 28, 24}));
    condensed(named(makeLabel(panel, QStringLiteral("Add2"), {8, 56, 32, 16}), "Label3"));
    condensed(makeBoundEdit(*this, Rows::of(&ItemSlotDialog::add2Edit_), panel, zero, {48, 56, 28, 24}));
    condensed(makeBoundEdit(*this, Rows::of(&ItemSlotDialog::value2Edit_), panel, zero, {80, 56, 28, 24}));
    condensed(named(makeLabel(panel, QStringLiteral("Add3"), {8, 80, 32, 16}), "Label4"));
    condensed(makeBoundEdit(*this, Rows::of(&ItemSlotDialog::add3Edit_), panel, zero, {48, 80, 28, 24}));
    condensed(makeBoundEdit(*this, Rows::of(&ItemSlotDialog::value3Edit_), panel, zero, {80, 80, 28, 24}));
    auto* saveButton = makeButton(panel, "Save", QStringLiteral("Salvar"), {112, 8, 65, 25});
    auto* cancelButton = makeButton(panel, "Cancel", QStringLiteral("Cancelar"), {112, 40, 65, 33});
    auto* clearButton = makeButton(panel, "Clear", QStringLiteral("Limpar"), {112, 80, 65, 25});
    setFocusProxy(itemEdit_);

    connectClicked(saveButton, this, &ItemSlotDialog::save);
    connectClicked(cancelButton, this, &ItemSlotDialog::cancel);
    connectClicked(clearButton, this, &ItemSlotDialog::clear);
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

// A bad text leaves the fields before it changed and the rest as they were.
void ItemSlotDialog::save()
{
    hide();
    if (!slot_)
        return;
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
