// The strict conversion of the edit fields, and the lenient atol reading of
// the data files, each against a plain model of its rules.

#include "FuzzSupport.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

bool isDecimal(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string_view withoutLeadingZeros(std::string_view digits)
{
    return digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
}

std::optional<std::int32_t> hexModel(std::string_view digits)
{
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isHex))
        return std::nullopt;
    std::string significant(withoutLeadingZeros(digits));
    if (significant.size() > 8)
        return std::nullopt;
    unsigned long value = significant.empty() ? 0 : std::strtoul(significant.c_str(), nullptr, 16);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> decimalModel(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDecimal))
        return std::nullopt;
    std::string significant(withoutLeadingZeros(text));
    if (significant.size() > 10)
        return std::nullopt;
    long long value = significant.empty() ? 0 : std::strtoll(significant.c_str(), nullptr, 10);
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> strictModel(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (text.starts_with("0x") || text.starts_with("0X"))
        return hexModel(text.substr(2));
    if (text.starts_with("$") || text.starts_with("x") || text.starts_with("X"))
        return hexModel(text.substr(1));
    return decimalModel(text);
}

// atol on a C string: strtoll stops at the zero byte, and a 64-bit result
// clamped to 32 bits is what a 32-bit long gives.
std::int32_t lenientModel(const std::string& text)
{
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);

    std::optional<std::int32_t> expected = strictModel(text);
    try {
        std::int32_t value = ulv::strToInt(text);
        FUZZ_CHECK(expected && *expected == value);
    } catch (const ulv::ConvertError& error) {
        FUZZ_CHECK(!expected);
        // what() is a C string: a zero byte in the text ends the message there.
        std::string message = "'" + text + "' is not a valid integer value";
        FUZZ_CHECK(error.what() == message.substr(0, message.find('\0')));
    }

    FUZZ_CHECK(ulv::atol32(text) == lenientModel(text));
    return 0;
}
