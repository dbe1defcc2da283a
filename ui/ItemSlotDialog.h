#pragma once
// The item-slot dialog: edits the seven numbers of one ItemSlot of the open
// creature and writes them into the record at once on "Salvar". Modeless and
// always on top; created hidden with the main window.

#include <QDialog>

class QAbstractButton;
class QLineEdit;

namespace ulv {

struct ItemSlot;

class ItemSlotDialog : public QDialog {
    Q_OBJECT

public:
    explicit ItemSlotDialog(QWidget* parent = nullptr);

    // Shows `slot` in the edits and the dialog, remembering slot and button.
    void editSlot(ItemSlot& slot, QAbstractButton* button);
    // Hides the dialog and drops the edit, as "Cancelar" does.
    void cancel();

    // The slot being edited (inside a record the store owns) and the page
    // button that shows it; both null while the dialog is idle.
    ItemSlot* editedSlot() const { return slot_; }
    QAbstractButton* editedButton() const { return button_; }

signals:
    // "Salvar" is about to write into the slot.
    void aboutToWriteSlot();
    // "Salvar" wrote into the slot (also when a bad text stopped it halfway).
    void slotWritten();

protected:
    // Escape (and a close by the window manager) drops the edit like "Cancelar".
    void reject() override;

private:
    struct Rows;

    void save();
    void clear();

    ItemSlot* slot_ = nullptr;
    QAbstractButton* button_ = nullptr;

    QLineEdit* itemEdit_ = nullptr;
    QLineEdit* add1Edit_ = nullptr;
    QLineEdit* value1Edit_ = nullptr;
    QLineEdit* add2Edit_ = nullptr;
    QLineEdit* value2Edit_ = nullptr;
    QLineEdit* add3Edit_ = nullptr;
    QLineEdit* value3Edit_ = nullptr;
};

} // namespace ulv
