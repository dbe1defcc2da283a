#pragma once
// Keys of a box that answers like a dialog inside a page.

class QPushButton;
class QWidget;

namespace ulv {

// Enter presses `ok` (or `cancel` when it has the focus), Escape presses
// `cancel`. The keys reach the box when the focused control inside it has no
// use for them.
void answerLikeDialog(QWidget* box, QPushButton* ok, QPushButton* cancel);

} // namespace ulv
