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

void appendNumber(std::string& out, std::int32_t value, char after = ',')
{
    char digits[12];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
    out += after;
}

// Text as "%s" writes it in text mode: up to a zero byte, each line feed as
// CR LF.
void appendText(std::string& out, std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos;) {
        out.append(text.substr(0, lf));
        out += "\r\n";
        text.remove_prefix(lf + 1);
    }
    out.append(text);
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

void appendItemLine(std::string& out, const Item_t& item)
{
    appendNumber(out, item.number);
    std::string_view itemName = std::string_view(item.name).substr(0, item.name.find('\0'));
    appendText(out, itemName.empty() ? "NO_DEF" : itemName);
    out += ',';
    appendNumber(out, item.meshId);
    if (item.dotFirst || item.dotSecond) {
        appendNumber(out, item.dotFirst, '.');
        appendNumber(out, item.dotSecond);
    }
    if (item.reqLevel || item.reqStr || item.reqInt || item.reqDex || item.reqCons) {
        appendNumber(out, item.reqLevel, '.');
        appendNumber(out, item.reqStr, '.');
        appendNumber(out, item.reqInt, '.');
        appendNumber(out, item.reqDex, '.');
        appendNumber(out, item.reqCons);
    }
    appendNumber(out, item.type);
    appendNumber(out, item.gold);
    appendNumber(out, item.posMask);
    appendNumber(out, item.transform);
    appendNumber(out, item.effectType);
    for (const auto& [name, value] : item.adds) {
        appendText(out, name);
        out += ',';
        appendNumber(out, value);
    }
    out += "\r\n";
}

std::string savedFileName(const std::string& path, long long seconds)
{
    return path + "[" + std::to_string(seconds) + "]";
}
