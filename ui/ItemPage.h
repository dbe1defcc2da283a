#pragma once
// The "Itemlist" page: the item list and its actions on the left; the open
// item's fields, its adds and its equipment positions on the right; and the
// input/output box that chooses and loads the list file. It is given the item
// list store and the effect names; it shows one item of the store (the open
// item), reads it back on "Confirmar" and asks the store to save the list.

#include "ui/EditorPage.h"

#include "platform/Progress.h"

#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace Ui {
class ItemPage;
}

namespace ulv {

class Effects;
class Items;
struct Item;

class ItemListBox;

class ItemPage : public EditorPage {
    Q_OBJECT

public:
    ItemPage(Items& items, Effects& effects, QWidget* parent = nullptr);

    // The item open on the page, or null; the store owns it.
    Item* openRecord() const { return open_; }

    QAbstractButton* saveButton() const override;
    QLineEdit* searchField() const override;
    void reset() override;
    // An item list opens the input/output box with its path; ItemEffect.h
    // only shows the page.
    void prepareFile(const QString& path) override;
    // The items changed by "Confirmar", their adds or their positions since
    // the list was loaded or written.
    UnsavedWork unsavedWork() const override;
    bool saveUnsavedWork() override;

    // Asks for the item list file, starting at `start`; empty when the user
    // gives up. Tests replace it.
    std::function<QString(const QString& start)> chooseListFile;

signals:
    // A right click on the positions group: the window's pop-up menu is wanted there.
    void menuRequested(const QPoint& globalPos);

private:
    struct Rows;

    void takeControls(const Ui::ItemPage& form);

    // The buttons' handlers.
    void openLoadBox();
    void loadList();
    void closeLoadBox();
    void choosePath();
    void openSelected();
    void confirm();
    void saveList();
    // True when the list was written.
    bool writeList();
    // Notes that the items in memory changed since the list was read or
    // written, or no longer did.
    void setListChanged(bool changed);
    void openSelectedAdd();
    void deleteAdd();
    void modifyAdd();
    void insertAdd();
    void togglePosition(QObject* sender); // all fifteen position buttons

    // Record <-> fields.
    void showRecord(const Item& record);
    void readRecord(Item& record);
    void clearRecord();
    // `progress` hears from a refill of millions of rows between batches.
    void refillList(const Progress& progress = {});
    void refreshAdds(const Item& record);
    // The position button of a tag 1..15, or null.
    QPushButton* positionButton(int tag) const;
    // Turns every position button on or off after `mask` and shows it.
    void showPositions(int mask);

    Items& items_;
    Effects& effects_;
    Item* open_ = nullptr;
    bool listChanged_ = false;
    // True until the effect names have been read once with success.
    bool effectsPending_ = true;

    // List group "Lista dos Itens"
    QGroupBox* listGroup_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;      // no behaviour
    QPushButton* confirmButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    ItemListBox* list_ = nullptr;          // row i is the record under key i
    QLabel* countLabel_ = nullptr;
    QPushButton* loadButton_ = nullptr;

    // Group "Item" and its unnamed field box
    QGroupBox* itemGroup_ = nullptr;
    QGroupBox* fieldsGroup_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* meshIdEdit_ = nullptr;
    QLineEdit* transformEdit_ = nullptr;
    QLineEdit* goldEdit_ = nullptr;
    QComboBox* typeCombo_ = nullptr;
    QComboBox* effectCombo_ = nullptr;
    QGroupBox* requirementsGroup_ = nullptr;
    QLineEdit* reqLevelEdit_ = nullptr;
    QLineEdit* reqStrEdit_ = nullptr;
    QLineEdit* reqIntEdit_ = nullptr;
    QLineEdit* reqDexEdit_ = nullptr;
    QLineEdit* reqConsEdit_ = nullptr;
    QGroupBox* classGroup_ = nullptr;      // no behaviour

    // Group "Lista de adicionamentos"
    QListWidget* addsList_ = nullptr;      // row k is the k-th add in name order
    QLabel* addTypeLabel_ = nullptr;
    QLineEdit* modifyValueEdit_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* deleteAddButton_ = nullptr;
    QComboBox* addNameCombo_ = nullptr;
    QLineEdit* addValueEdit_ = nullptr;
    QPushButton* insertAddButton_ = nullptr;

    // Group "Equipamentos": one on/off button per bit of posMask
    QGroupBox* positionsGroup_ = nullptr;
    std::array<QPushButton*, 15> positionButtons_{}; // [t-1] is item_pos_BitBtn0<t>, Tag t
    QLabel* positionMaskLabel_ = nullptr;

    // The input/output box that chooses and loads the list file
    QGroupBox* loadBox_ = nullptr;
    QRadioButton* version6Radio_ = nullptr;
    QRadioButton* version7Radio_ = nullptr;
    QRadioButton* version8Radio_ = nullptr;
    QRadioButton* csvRadio_ = nullptr;
    QRadioButton* binRadio_ = nullptr;
    QRadioButton* xmlRadio_ = nullptr;
    QLineEdit* pathEdit_ = nullptr;
    QToolButton* choosePathButton_ = nullptr; // chooses the file that pathEdit_ names
    QPushButton* loadOkButton_ = nullptr;
    QPushButton* loadCancelButton_ = nullptr;
};

} // namespace ulv
