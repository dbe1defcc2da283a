#include "ui/Unit2.h"

#include "app/Guard.h"
#include "creatures/MobFields.h"
#include "ui/Binding.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit* makeEdit(QWidget* parent, const char* name, QRect geometry)
{
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    if (geometry.width() < 40) {
        // The add edits are 28 pixels wide: condensed digits show "-128" whole.
        QFont condensed = edit->font();
        condensed.setStretch(QFont::Condensed);
        edit->setFont(condensed);
    }
    return edit;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    // The labels are as narrow as their captions; condensed letters keep
    // "ItemID" clear of its edit.
    QFont condensed = label->font();
    condensed.setStretch(QFont::Condensed);
    label->setFont(condensed);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, QRect geometry)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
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

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(0, 0, 183, 110);

    Label1 = makeLabel(Panel1, "Label1", "ItemID", {8, 8, 38, 16});
    itemid = makeEdit(Panel1, "itemid", {48, 8, 60, 24});
    Label2 = makeLabel(Panel1, "Label2", "Add1", {8, 32, 32, 16});
    add1 = makeEdit(Panel1, "add1", {48, 32, 28, 24});
    val1 = makeEdit(Panel1, "val1", {80, 32, 28, 24});
    Label3 = makeLabel(Panel1, "Label3", "Add2", {8, 56, 32, 16});
    add2 = makeEdit(Panel1, "add2", {48, 56, 28, 24});
    val2 = makeEdit(Panel1, "val2", {80, 56, 28, 24});
    Label4 = makeLabel(Panel1, "Label4", "Add3", {8, 80, 32, 16});
    add3 = makeEdit(Panel1, "add3", {48, 80, 28, 24});
    val3 = makeEdit(Panel1, "val3", {80, 80, 28, 24});
    Save = makeButton(Panel1, "Save", "Salvar", {112, 8, 65, 25});
    Cancel = makeButton(Panel1, "Cancel", "Cancelar", {112, 40, 65, 33});
    Clear = makeButton(Panel1, "Clear", "Limpar", {112, 80, 65, 25});
    setFocusProxy(itemid);

    ulv::connectGuarded(Save, &QPushButton::clicked, this, [this] { SaveClick(); });
    ulv::connectGuarded(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    ulv::connectGuarded(Clear, &QPushButton::clicked, this, [this] { ClearClick(); });
}

void TItem::editSlot(ItemSlot& slot, QAbstractButton* button)
{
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
    ulv::clearFields(*this, kSlotFields, QStringLiteral("0"));
}

void TItem::reject()
{
    ulv::runGuarded([this] { CancelClick(); });
}
