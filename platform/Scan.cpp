/*
 * Splits text at one delimiter and reads integers joined by full stops, without copying the text.
 * Tokens hands out views into the caller's text, which must outlive them, and keeps the unread
 * rest between calls. scanDottedInts holds one position that scanInt moves past each number.
 */
#include "platform/Scan.h"

#include "platform/CharClass.h"

#include <algorithm>
#include <climits>

namespace ulv {

namespace {

// One "%d": true and the value when a number starts at `pos` (after white
// space); `pos` then stands after its last digit.
bool scanInt(std::string_view text, std::size_t& pos, std::int32_t& value)
{
    std::size_t i = pos;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::size_t digits = i;
    std::int64_t v = 0;
    // One above INT32_MAX, so that -2147483648 can be reached; the clamp below brings the positive
    // case down to 2147483647. Capping at each digit keeps long numbers from overflowing.
    constexpr std::int64_t kLimit = std::int64_t(INT32_MAX) + 1;
    for (; i < text.size() && isCDigit(text[i]); ++i)
        v = std::min(v * 10 + (text[i] - '0'), kLimit);
    if (i == digits)
        return false;
    v = negative ? -v : v;
    value = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    pos = i;
    return true;
}

} // namespace

bool Tokens::next(std::string_view& token)
{
    const char* p = rest_.data();
    const char* end = p + rest_.size();
    while (p != end && *p == delimiter_)
        ++p;
    if (p == end) {
        rest_ = {};
        return false;
    }
    const char* start = p;
    while (p != end && *p != delimiter_)
        ++p;
    token = std::string_view(start, static_cast<std::size_t>(p - start));
    rest_ = std::string_view(p, static_cast<std::size_t>(end - p));
    return true;
}

int scanDottedInts(std::string_view text, std::int32_t* values, int count)
{
    std::size_t pos = 0;
    for (int n = 0; n < count; ++n) {
        if (n > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return n;
            ++pos;
        }
        // "1.2.x" with count 3 returns 2 and leaves values[2] alone.
        if (!scanInt(text, pos, values[n]))
            return n;
    }
    return count;
}

} // namespace ulv
