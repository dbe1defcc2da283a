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
    // Otherwise find the terminator first, then jump from one `from` to the next.
    auto* terminator = static_cast<char*>(std::memchr(text, '\0', static_cast<std::size_t>(max)));
    char* end = terminator ? terminator : text + max;
    for (char* p = text; (p = static_cast<char*>(std::memchr(p, from, static_cast<std::size_t>(end - p))));)
        *p++ = to;
    return terminator == nullptr;
}
