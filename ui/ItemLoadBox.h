#pragma once
// The item page's input/output box: the server version and the layout of the
// list, its path and the button that chooses it, the layout "Salvar" writes
// (kept in the settings), and "OK" and "Cancelar", whose clicks the page
// handles.

#include "items/ItemCsv.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace Ui {
class ItemPage;
}

namespace ulv {

// Asks for an item list file in a file dialog over `parent`, starting at
// `start`; empty when the user gives up.
QString askForItemList(QWidget* parent, const QString& start);

class ItemLoadBox : public QObject {
public:
    // Takes the box's controls from the page's form; `choose` asks for the
    // list file, starting at the path the box holds.
    ItemLoadBox(const Ui::ItemPage& form, QObject* parent, std::function<QString(const QString&)> choose);

    void open();
    void close();
    bool isOpen() const;
    // The path edit takes the keyboard.
    void focusPath();

    QString path() const;
    void setPath(const QString& path);
    // The chosen layout (0, 1, 2 for csv, bin, xml), as the store takes it.
    std::uint8_t layout() const;
    // The layout "Salvar" writes: the editor's, or the server's (the read
    // layout), as "Layout da gravação" chooses it.
    ItemListLayout saveLayout() const;
    // The choices and the path the page was built with; the save layout
    // stays as the settings keep it.
    void reset();

    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

private:
    void choosePath();
    // "Layout da gravação" below the path, the box grown to hold it.
    void addSaveLayoutChoice();

    std::function<QString(const QString&)> choose_;
    QGroupBox* box_ = nullptr;
    QRadioButton* version6Radio_ = nullptr; // the version reset() chooses
    QRadioButton* csvRadio_ = nullptr;
    QRadioButton* binRadio_ = nullptr;
    QLineEdit* pathEdit_ = nullptr;
    QToolButton* choosePathButton_ = nullptr; // chooses the file that pathEdit_ names
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QComboBox* saveLayoutCombo_ = nullptr; // "editor" or "servidor"
};

} // namespace ulv
