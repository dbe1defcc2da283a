#pragma once
// What a text from a file, a name or another process may not carry into a
// terminal or a dialog as it is: controls that move the cursor or change
// colours, and characters that turn the order of what follows around.

#include <string>
#include <string_view>

namespace ulv {

// `text` with each such character written out visibly: line feed, carriage
// return and tab as \n, \r and \t; the other C0 controls and DEL as \x1b;
// the C1 controls (U+0080 to U+009F), the line and paragraph separators
// (U+2028, U+2029) and the marks and embeddings of direction (U+200E,
// U+200F, U+061C, U+202A to U+202E, U+2066 to U+2069) as \u0085, \u202e.
// Any other byte stays as it is, whether or not it is valid UTF-8.
std::string escapeControlText(std::string_view text);

} // namespace ulv
