#pragma once
// The "Itemlist" page: the item list and its actions on the left; the open
// item's fields, its adds and its equipment positions on the right; and the
// input/output box that chooses and loads the list file. It is given the item
// list store and the effect names; it shows one item of the store (the open
// item), reads it back on "Confirmar" and asks the store to save the list.

#include "ui/EditorPage.h"

#include "items/Item.h"
#include "platform/Progress.h"
#include "ui/UndoStep.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class ItemPage;
}

namespace ulv {

class Effects;
class WhereUsed;
class WhereUsedList;
class Items;

class ItemAddsBox;
class ItemListBox;
class ItemLoadBox;
class ItemPositionsBox;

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
    // Another program's changes, and the recovery file (see EditorPage).
    bool reloadFromDisk(const QStringList& files, bool ask) override;
    PageRecovery recoveryState() const override;
    void restoreRecovery(const PageRecovery& state) override;

    // Adds the list of the creatures that carry the open item
    // ("ListWhereUsedItem", WhereUsedPages.cpp); a double click on one asks
    // for it with openCreature.
    void showWhereUsed(WhereUsed& index);

signals:
    void openCreature(const QString& key);
    // A right click on the positions group: the window's pop-up menu is wanted there.
    void menuRequested(const QPoint& globalPos);

private:
    struct Rows;

    void takeControls(const Ui::ItemPage& form);

    // The buttons' handlers.
    void openLoadBox();
    void loadList();
    void closeLoadBox();
    void openSelected();
    void confirm();
    // True when the fields went into the open item; false, having said why,
    // for a name the list file cannot hold.
    bool confirmOpen();
    void saveList();
    // True when the list was written.
    bool writeList();
    // "Procurar" (by number or name) and "Novo".
    void setUpSearch(const Ui::ItemPage& form);
    void search();
    void newItem();
    // Notes that the items in memory changed since the list was read or
    // written, or no longer did.
    void setListChanged(bool changed);

    // Whether the fields hold anything typed or chosen that the open item
    // does not: a field that "Confirmar" would store differently, or could
    // not store. What "Limpar" or opening an item put there is not typed.
    bool hasTypedEdits() const;
    // Before the open item's fields are replaced by another item or by
    // itself again: asks when they hold typed edits ("Salvar" confirms
    // them). False to stay.
    bool mayLeaveOpen();
    // What the question calls the open item: its name.
    QString openName() const;
    // The fields' texts and choices, and those the page put there itself last.
    QStringList fieldTexts() const;
    void noteShownTexts();

    // Record <-> fields.
    void showRecord(const Item& record);
    void readRecord(Item& record) const;
    void clearRecord();
    // `progress` hears from a refill of millions of rows between batches.
    void refillList(const Progress& progress = {});

    // ---- the history (UndoItems.cpp) ----
    using ItemChange = RecordChange<int, Item>;
    // Pushes the step that took the open item from `before` to what it is
    // now; nothing when it did not change. An empty `text` names it after
    // the change.
    void pushStep(const Item& before, QString text = QString());
    // Pushes "Novo" of the item under `key`; its undo shows the item under
    // `wasOpen` again (none for -1).
    void pushNewStep(int key, int wasOpen);
    // Puts the images in place; an item without an image goes, and then the
    // item under `undoFocus` is shown.
    void applyImages(const std::vector<ItemChange>& changes, bool undo, int undoFocus = -1);
    // Opens the item under `key`, selected in the list; none for a key
    // without an item, with the fields emptied.
    void showOpen(int key);
    // "Limpar" as a step: the texts and choices it took, and those the page
    // had put there.
    void clearAsStep();
    void putTexts(const QStringList& texts, const QStringList& shown);
    // readRecord into the open item; when a bad number stops it, what it
    // stored is pushed as a step before the error goes on.
    void readTypedIntoOpen();

    Items& items_;
    Effects& effects_;
    Item* open_ = nullptr;
    WhereUsedList* whereUsed_ = nullptr;
    int openRow_ = -1; // the open item's list row
    bool listChanged_ = false;
    QStringList shownTexts_;
    // True until the effect names have been read once with success.
    bool effectsPending_ = true;

    // List group "Lista dos Itens"
    QGroupBox* listGroup_ = nullptr;
    QLineEdit* searchEdit_ = nullptr; // a number or a name for "Procurar"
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

    // Groups "Lista de adicionamentos" and "Equipamentos"
    ItemAddsBox* adds_ = nullptr;
    QGroupBox* positionsGroup_ = nullptr;
    ItemPositionsBox* positions_ = nullptr;

    // The input/output box that chooses and loads the list file
    ItemLoadBox* loadBox_ = nullptr;
};

} // namespace ulv
