#pragma once
// Character classes as the C locale has them, whatever locale the process
// runs in: the game server's files are read with its C library's rules.

#include <string>
#include <string_view>

namespace ulv {

// isspace in the C locale: blank, tab, the line ends, vertical tab, form feed.
constexpr bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool isCDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit in either case, or -1 for any other byte.
constexpr int hexValue(char c)
{
    if (isCDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// tolower in the C locale: only A to Z change.
constexpr char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string asciiLowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

} // namespace ulv
