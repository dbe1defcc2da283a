#include "platform/Scan.h"

#include "platform/Numbers.h"

namespace ulv {

namespace {

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One "%d": true and the value when a number starts at `pos` (after white
// space); `pos` then stands after its last digit.
bool scanInt(std::string_view text, std::size_t& pos, std::int32_t& value)
{
    std::size_t i = pos;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i == digits)
        return false;
    value = atol32(text.substr(start, i - start));
    pos = i;
    return true;
}

} // namespace

bool Tokens::next(std::string_view& token)
{
    std::size_t start = rest_.find_first_not_of(delimiter_);
    if (start == std::string_view::npos) {
        rest_ = {};
        return false;
    }
    std::size_t end = rest_.find(delimiter_, start);
    if (end == std::string_view::npos)
        end = rest_.size();
    token = rest_.substr(start, end - start);
    rest_.remove_prefix(end);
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
        if (!scanInt(text, pos, values[n]))
            return n;
    }
    return count;
}

} // namespace ulv
