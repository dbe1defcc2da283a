#pragma once
// Number reading: the lenient C-library rules the data files are read with,
// and the strict conversion that edit fields go through.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ulv {

// atol rules: leading white space, optional sign, decimal digits up to the
// first other character; no digits gives 0. Values beyond the signed 32-bit
// range are clamped to it, as strtol with a 32-bit long does.
std::int32_t atol32(std::string_view text);

// The error of the strict conversion; what() is the text shown to the user.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const std::string& text);
};

// The whole text of an edit as a signed 32-bit integer: leading spaces, then
// either [+|-]decimal digits within the 32-bit range, or a hexadecimal number
// after "$", "x", "X", "0x" or "0X" (no sign, at most 8 significant digits,
// two's complement). Nothing may follow. Anything else throws ConvertError
// with "'<text>' is not a valid integer value".
std::int32_t strToInt(const std::string& text);

} // namespace ulv
