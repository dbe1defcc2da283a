#pragma once
// Field scanning with the C-library rules the text data files were written
// for: tokens split at one delimiter character (strtok), and numbers joined by
// full stops (sscanf with "%d.%d", "%d.%d.%d.%d.%d", ...).

#include <cstdint>
#include <string_view>

namespace ulv {

// strtok(text, " ")-style tokens: runs of the delimiter separate, leading and
// trailing delimiters give no token, and no other character separates.
class Tokens {
public:
    explicit Tokens(std::string_view text, char delimiter = ' ')
        : rest_(text), delimiter_(delimiter) {}
    // The next token; false when none is left.
    bool next(std::string_view& token);

private:
    std::string_view rest_;
    char delimiter_;
};

// sscanf(text, "%d.%d...") with `count` conversions: each number skips white
// space and takes an optional sign and at least one decimal digit (clamped to
// 32 bits like atol32); each full stop must match the next character exactly.
// Scanning stops at the first mismatch and leaves the values from there on
// untouched. Returns how many values were set.
int scanDottedInts(std::string_view text, std::int32_t* values, int count);

} // namespace ulv
