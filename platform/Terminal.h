#pragma once
// What the program can learn of the terminal it prints to.

namespace ulv {

// The width in columns of the terminal that standard output goes to, or 0
// when it goes to no terminal or the terminal does not tell.
int standardOutputColumns();

// Whether standard output goes to a terminal.
bool standardOutputIsTerminal();

} // namespace ulv
