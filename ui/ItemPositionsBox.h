#pragma once
// The group "Equipamentos" of the item page: one on/off button per bit of the
// open item's posMask (the button with Tag t for bit t, 1..15) and the mask as
// a number. A click changes the open item at once, not through "Confirmar".

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QPushButton;

namespace Ui {
class ItemPage;
}

namespace ulv {

struct Item;

class ItemPositionsBox : public QObject {
public:
    // Hears of a click that changed the open item, with the item as it was
    // before and the change's name ("Posição 6 de Espada: ligada").
    using Changed = std::function<void(const Item& before, const QString& text)>;

    // Takes the group's controls from the page's form. `open` gives the item
    // open on the page, or null; `changed` hears of every click that changes it.
    ItemPositionsBox(const Ui::ItemPage& form, QObject* parent, std::function<Item*()> open, Changed changed);

    // Turns every button on or off after `mask` and shows it.
    void show(int mask);

private:
    void toggle(QObject* sender); // all fifteen buttons
    // The button of a tag 1..15, or null.
    QPushButton* button(int tag) const;

    std::function<Item*()> open_;
    Changed changed_;
    std::array<QPushButton*, 15> buttons_{}; // [t-1] is item_pos_BitBtn0<t>, Tag t
    QLabel* maskLabel_ = nullptr;
};

} // namespace ulv
