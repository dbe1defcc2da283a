#include "items/Item.h"

#include <cstring>

bool replaceChar(char* text, char from, char to, int max)
{
    for (int i = 0; i < max; ++i) {
        if (text[i] == from)
            text[i] = to;
        if (text[i] == '\0')
            return false;
    }
    return true;
}
