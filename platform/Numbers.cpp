/*
 * Turns text into signed 32-bit integers in two ways: one reads as far as the digits go and
 * clamps, the other accepts the whole text or throws. The strict path strips spaces, picks
 * hexadecimal or decimal by prefix, and hands the rest to a helper that returns false on failure.
 * Both ways accumulate in 64 bits, so that range checks come before narrowing.
 */
#include "platform/Numbers.h"

#include "platform/CharClass.h"

#include <climits>

namespace ulv {

namespace {

bool parseHex(std::string_view digits, std::int32_t& value)
{
    if (digits.empty())
        return false;
    std::uint64_t v = 0;
    int significant = 0;
    for (char c : digits) {
        int h = hexValue(c);
        if (h < 0)
            return false;
        // Leading zeros are not counted: "0000000001" gives 1, while "100000000" has nine
        // significant digits and fails.
        if (v != 0 || h != 0)
            ++significant;
        if (significant > 8)
            return false;
        v = v * 16 + static_cast<unsigned>(h);
    }
    // The bits are kept as they are: "FFFFFFFF" gives -1 and "80000000" gives INT32_MIN.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
}

bool parseDecimal(std::string_view text, std::int32_t& value)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (!isCDigit(c))
            return false;
        v = v * 10 + (c - '0');
        // One past INT32_MAX is let through until the sign is applied, since "-2147483648" is
        // valid; stopping here also keeps v from overflowing on long input.
        if (v > std::int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

} // namespace

std::int32_t atol32(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t v = 0;
    for (; i < text.size() && isCDigit(text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > std::int64_t(INT32_MAX) + 1)
            v = std::int64_t(INT32_MAX) + 1; // saturate; only the clamp below matters
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

ConvertError::ConvertError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value")
{
}

std::int32_t strToInt(const std::string& text)
{
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    std::int32_t value = 0;
    bool ok;
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        ok = parseHex(rest.substr(2), value);
    else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X"))
        ok = parseHex(rest.substr(1), value);
    else
        ok = parseDecimal(rest, value);
    // The message quotes the text as given, leading spaces included.
    if (!ok)
        throw ConvertError(text);
    return value;
}

} // namespace ulv
