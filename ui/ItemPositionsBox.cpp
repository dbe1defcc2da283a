#include "ui/ItemPositionsBox.h"

#include "items/Item.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui_ItemPage.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <cstdint>

namespace ulv {
namespace {

// The property that holds a button's kind, which is its state.
const char* const kKind = "Kind";
const char* const kKindOk = "OK";
const char* const kKindCancel = "Cancel";

bool isOn(const QAbstractButton* button)
{
    return button->property(kKind).toString() == QLatin1String(kKindOk);
}

// On shows the standard OK glyph, off the standard Cancel glyph; the caption
// stays empty.
void setOn(QPushButton* button, bool on)
{
    button->setText(QString());
    const QString kind = QString::fromLatin1(on ? kKindOk : kKindCancel);
    if (button->property(kKind).toString() == kind)
        return;
    button->setProperty(kKind, kind);
    button->setIcon(button->style()->standardIcon(on ? QStyle::SP_DialogOkButton : QStyle::SP_DialogCancelButton));
}

} // namespace

ItemPositionsBox::ItemPositionsBox(const Ui::ItemPage& form, QObject* parent, std::function<Item*()> open,
                                   Changed changed)
    : QObject(parent), open_(std::move(open)),
      changed_(std::move(changed)), buttons_{form.item_pos_BitBtn01,  form.item_pos_BitBtn02,  form.item_pos_BitBtn03,
                                             form.item_pos_BitBtn04,  form.item_pos_BitBtn05,  form.item_pos_BitBtn06,
                                             form.item_pos_BitBtn07,  form.item_pos_BitBtn08,  form.item_pos_BitBtn09,
                                             form.item_pos_BitBtn010, form.item_pos_BitBtn011, form.item_pos_BitBtn012,
                                             form.item_pos_BitBtn013, form.item_pos_BitBtn014, form.item_pos_BitBtn015},
      maskLabel_(form.item_posLabel77)
{
    for (int tag = 1; tag <= 15; ++tag) {
        QPushButton* on = button(tag);
        on->setProperty("Tag", tag);
        setOn(on, false);
        connectClicked(on, this, &ItemPositionsBox::toggle);
    }
}

void ItemPositionsBox::show(int mask)
{
    for (int tag = 1; tag <= 15; ++tag)
        setOn(button(tag), (mask >> tag) & 1);
    maskLabel_->setText(QString::number(static_cast<std::int16_t>(mask)));
}

void ItemPositionsBox::toggle(QObject* sender)
{
    auto* clicked = qobject_cast<QPushButton*>(sender);
    const int tag = sender->property("Tag").toInt();
    Item* item = open_();
    if (!item || !clicked || button(tag) != clicked)
        return;
    const auto bit = static_cast<std::uint16_t>(1u << tag);
    auto mask = static_cast<std::uint16_t>(item->posMask);
    const bool on = !isOn(clicked);
    mask = static_cast<std::uint16_t>(on ? (mask | bit) : (mask & ~bit));
    const Item before = *item;
    item->posMask = static_cast<std::int16_t>(mask);
    if (before.posMask != item->posMask)
        changed_(before, QStringLiteral("Posição %1 de %2: %3")
                             .arg(tag)
                             .arg(fromCp1252(item->name), on ? QStringLiteral("ligada") : QStringLiteral("desligada")));
    setOn(clicked, on);
    maskLabel_->setText(QString::number(item->posMask));
}

QPushButton* ItemPositionsBox::button(int tag) const
{
    return tag >= 1 && tag <= 15 ? buttons_[tag - 1] : nullptr;
}

} // namespace ulv
