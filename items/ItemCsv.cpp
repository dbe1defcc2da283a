#include "items/ItemCsv.h"

#include "platform/Numbers.h"
#include "platform/Scan.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

std::int16_t field16(std::string_view field)
{
    return low16(ulv::atol32(field));
}

// A "%d.%d..." group; a leading full stop counts as a blank. Numbers after
// the first mismatch are 0.
template <std::size_t N>
void readGroup(std::string_view field, std::int16_t* const (&targets)[N])
{
    if (!field.empty() && field.front() == '.')
        field.remove_prefix(1);
    std::int32_t values[N] = {};
    ulv::scanDottedInts(field, values, static_cast<int>(N));
    for (std::size_t i = 0; i < N; ++i)
        *targets[i] = low16(values[i]);
}

// Name and value pairs to the end of the line; a name without a value ends it.
void readAdds(ulv::Tokens& fields, Item_t& item)
{
    std::string_view name, value;
    while (fields.next(name) && fields.next(value))
        item.adds[std::string(name)] = field16(value);
}

// Widest "%d" of a 32-bit value (11 characters) and the separator after it.
constexpr std::size_t kNumberRoom = 12;
constexpr std::size_t kNumbersPerLine = 14;

char* putNumber(char* out, std::int32_t value, char after = ',')
{
    if (value >= 0 && value <= 9) // most fields: one digit, often 0
        *out++ = static_cast<char>('0' + value);
    else
        out = std::to_chars(out, out + kNumberRoom, value).ptr;
    *out++ = after;
    return out;
}

// Text as "%s" writes it in text mode: up to a zero byte, each line feed as
// CR LF.
char* putText(char* out, std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos;) {
        out = std::copy_n(text.data(), lf, out);
        *out++ = '\r';
        *out++ = '\n';
        text.remove_prefix(lf + 1);
    }
    return std::copy_n(text.data(), text.size(), out);
}

bool isEmptyText(const std::string& text)
{
    return text.empty() || text.front() == '\0';
}

} // namespace

bool parseItemLine(std::string& line, Item_t& item)
{
    int walk = static_cast<int>(std::min(line.size() + 1, kItemLineBuffer));
    replaceChar(line.data(), ',', ' ', walk);
    std::string_view text(line.c_str());
    // The line feed ends the line; it is never part of the last field.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);

    ulv::Tokens fields(text);
    std::string_view field;
    if (!fields.next(field))
        return false;
    std::int32_t number = ulv::atol32(field);
    if (number < 1)
        return false;
    item.number = number;

    std::int16_t* const dots[] = {&item.dotFirst, &item.dotSecond};
    std::int16_t* const reqs[] = {&item.reqLevel, &item.reqStr, &item.reqInt, &item.reqDex,
                                  &item.reqCons};
    for (int column = 2; fields.next(field); ++column) {
        switch (column) {
        case 2: item.name = field; break;
        case 3: readGroup(field, dots); break;
        case 4: readGroup(field, reqs); break;
        case 5: item.type = field16(field); break;
        case 6: item.gold = ulv::atol32(field); break;
        case 7: item.posMask = field16(field); break;
        case 8: item.transform = field16(field); break;
        case 9:
            item.effectType = field16(field);
            readAdds(fields, item);
            return true;
        }
    }
    return true;
}

std::size_t itemLineBound(const Item_t& item)
{
    std::size_t bound = kNumbersPerLine * kNumberRoom + 2 * item.name.size() + 7 + 2;
    for (const auto& add : item.adds)
        bound += 2 * add.first.size() + 1 + kNumberRoom;
    return bound;
}

char* writeItemLine(char* out, const Item_t& item)
{
    out = putNumber(out, item.number);
    out = isEmptyText(item.name) ? putText(out, "NO_DEF") : putText(out, item.name);
    *out++ = ',';
    out = putNumber(out, item.meshId);
    if (item.dotFirst || item.dotSecond) {
        out = putNumber(out, item.dotFirst, '.');
        out = putNumber(out, item.dotSecond);
    }
    if (item.reqLevel || item.reqStr || item.reqInt || item.reqDex || item.reqCons) {
        out = putNumber(out, item.reqLevel, '.');
        out = putNumber(out, item.reqStr, '.');
        out = putNumber(out, item.reqInt, '.');
        out = putNumber(out, item.reqDex, '.');
        out = putNumber(out, item.reqCons);
    }
    out = putNumber(out, item.type);
    out = putNumber(out, item.gold);
    out = putNumber(out, item.posMask);
    out = putNumber(out, item.transform);
    out = putNumber(out, item.effectType);
    for (const auto& [name, value] : item.adds) {
        out = putText(out, name);
        *out++ = ',';
        out = putNumber(out, value);
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

void appendItemLine(std::string& out, const Item_t& item)
{
    std::size_t start = out.size();
    out.resize(start + itemLineBound(item));
    char* end = writeItemLine(out.data() + start, item);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string savedFileName(const std::string& path, long long seconds)
{
    return path + "[" + std::to_string(seconds) + "]";
}
