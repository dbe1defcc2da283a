#pragma once
// A push button that draws its caption in a smaller font when the caption
// does not fit, so the item numbers on the small buttons of the equipment
// figure stay whole.

#include <QPushButton>

namespace ulv {

class FitButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ulv
