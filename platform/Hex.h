#pragma once
// Hexadecimal digits as the system writes them: lowercase in its own names
// and escapes, uppercase where a format asks for it (percent-encoding).

#include <string>

namespace ulv {

// The digit of the low four bits of `value`.
constexpr char hexDigit(unsigned value)
{
    return "0123456789abcdef"[value & 15];
}
constexpr char upperHexDigit(unsigned value)
{
    return "0123456789ABCDEF"[value & 15];
}

// Appends a byte as two digits, the high one first.
inline void appendHexByte(std::string& out, unsigned char byte)
{
    out += hexDigit(byte >> 4);
    out += hexDigit(byte);
}

} // namespace ulv
