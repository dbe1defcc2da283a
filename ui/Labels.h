#pragma once
// What the window says about its controls beyond their captions and the
// names its forms give the edits: the whole text of a list row that the list
// cuts, in a tooltip; and the bit and the state of each position button.

class QWidget;

namespace ulv {

// Called once, when every page of the window and the item-slot dialog are built;
// the item page's position buttons are found by their names.
void installLabels(QWidget& window);

} // namespace ulv
