#pragma once
// The editor's keys: Enter on a list opens its entry as a double click does,
// Enter and Escape in the item page's input/output box press "Ok" and
// "Cancel", Ctrl+S presses the shown page's "Salvar" and Ctrl+F puts the
// cursor in the shown page's search field.

class TTools;

namespace ulv {

// Called once, when every page of the window is built.
void installKeyboard(TTools& tools);

} // namespace ulv
