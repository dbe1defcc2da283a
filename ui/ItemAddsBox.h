#pragma once
// The group "Lista de adicionamentos" of the item page: the open item's adds,
// one row each in name order, and the boxes that change, delete and insert
// one. An add changes the open item at once, not through "Confirmar".

#include "items/Item.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Ui {
class ItemPage;
}

namespace ulv {

class ItemAddsBox : public QObject {
public:
    // Hears of a change to the open item, with the item as it was before
    // and the change's name ("Adicionar EF_B a Espada").
    using Changed = std::function<void(const Item& before, const QString& text)>;

    // Takes the group's controls from the page's form. `open` gives the item
    // open on the page, or null; `changed` hears of every change to its adds.
    ItemAddsBox(const Ui::ItemPage& form, QObject* parent, std::function<Item*()> open, Changed changed);

    void show(const Item& item);
    // Shows another item: its adds, and no add chosen in "Modificar".
    void open(const Item& item);
    void clear();
    // The texts and the one choice the page was built with.
    void reset();
    // The effect names an add can be inserted under.
    void setEffectNames(const QStringList& names);

private:
    // The buttons' handlers.
    void openSelected();
    void remove();
    void modify();
    void insert();
    // The open item, with its add at the selected row in `add`; null when no
    // item is open or no add is chosen.
    Item* selectedAdd(ItemAdds::iterator& add) const;

    std::function<Item*()> open_;
    Changed changed_;

    QListWidget* list_ = nullptr; // row k is the k-th add in name order
    QLabel* typeLabel_ = nullptr;
    QLineEdit* modifyValueEdit_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QComboBox* nameCombo_ = nullptr;
    QLineEdit* valueEdit_ = nullptr;
    QPushButton* insertButton_ = nullptr;
};

} // namespace ulv
