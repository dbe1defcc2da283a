#pragma once
// Keys of a box that answers like a dialog inside a page.

class QKeyEvent;
class QPushButton;
class QWidget;

namespace ulv {

// Return or Enter (the keypad's too) with no modifier.
bool isPlainEnter(const QKeyEvent& key);

// Enter presses `ok` (or `cancel` when it has the focus), Escape presses
// `cancel`. The keys reach the box when the focused control inside it has no
// use for them.
void answerLikeDialog(QWidget* box, QPushButton* ok, QPushButton* cancel);

} // namespace ulv
