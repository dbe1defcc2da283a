#pragma once
// What the window asks of each of its pages: the button that Ctrl+S clicks
// and the field that Ctrl+F goes to.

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
};

} // namespace ulv
