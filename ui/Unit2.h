#pragma once
// TItem, the item-slot dialog: edits the seven numbers of one ItemSlot of the
// open creature and writes them into the record at once on "Salvar".
// Modeless and always on top; created hidden with the main window.

#include <QDialog>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
struct ItemSlot;

class TItem : public QDialog {
    Q_OBJECT

public:
    explicit TItem(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* itemid = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* add1 = nullptr;
    QLineEdit* val1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* add2 = nullptr;
    QLineEdit* val2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* add3 = nullptr;
    QLineEdit* val3 = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Clear = nullptr;

    // The slot being edited (inside a record the store owns) and the page
    // button that shows it; both null while the dialog is idle.
    ItemSlot* targetSlot = nullptr;
    QAbstractButton* targetButton = nullptr;

    // Shows `slot` in the edits and the dialog, remembering slot and button.
    void editSlot(ItemSlot& slot, QAbstractButton* button);
    void SaveClick();
    void CancelClick();
    void ClearClick();

protected:
    // Escape (and a close by the window manager) drops the edit like "Cancelar".
    void reject() override;
};
