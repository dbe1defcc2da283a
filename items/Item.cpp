#include "items/Item.h"

#include <cstring>

bool replaceChar(char* text, char from, char to, int max)
{
    if (max <= 0)
        return true;
    if (from == '\0' || to == '\0') {
        // The terminator itself may be replaced, or a replacement may end the
        // text: walk one character at a time.
        for (int i = 0; i < max; ++i) {
            if (text[i] == from)
                text[i] = to;
            if (text[i] == '\0')
                return false;
        }
        return true;
    }
    // Otherwise find the terminator first, then replace in blocks of 16 that
    // the compiler turns into vector instructions.
    auto* terminator = static_cast<char*>(std::memchr(text, '\0', static_cast<std::size_t>(max)));
    std::size_t n = terminator ? static_cast<std::size_t>(terminator - text) : static_cast<std::size_t>(max);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
        for (std::size_t j = i; j < i + 16; ++j)
            text[j] = text[j] == from ? to : text[j];
    for (; i < n; ++i)
        text[i] = text[i] == from ? to : text[i];
    return terminator == nullptr;
}
