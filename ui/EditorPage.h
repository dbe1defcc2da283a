#pragma once
// What the window asks of each of its pages: the button that Ctrl+S clicks,
// the field that Ctrl+F goes to, and forgetting what was loaded when the
// working folder changes.

#include <QWidget>

class QAbstractButton;
class QLineEdit;

namespace ulv {

class EditorPage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual QAbstractButton* saveButton() const = 0;
    // Null on a page without a search.
    virtual QLineEdit* searchField() const = 0;
    // Lets go of the open record and shows the list and the fields as a new
    // page shows them. Called before the page's store is replaced, so the
    // page holds nothing of it afterwards.
    virtual void reset() = 0;
};

} // namespace ulv
