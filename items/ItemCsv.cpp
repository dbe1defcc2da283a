#include "items/ItemCsv.h"

#include "platform/Numbers.h"
#include "platform/Scan.h"
#include "platform/TextOutput.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ulv {

namespace {

// ---- Reading ----------------------------------------------------------------
//
// A line is read straight from the bytes: commas and spaces both end a field
// (the reader's commas-to-spaces step and its space tokens in one pass).

bool isSeparator(char c)
{
    return c == ' ' || c == ',';
}

// A name stored from the line never keeps the line feed that ends it.
std::string_view withoutLineFeed(std::string_view text)
{
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    return text;
}

class LineFields {
public:
    explicit LineFields(std::string_view line) : rest_(line) {}

    // Moves to the start of the next field; false when none is left.
    bool next()
    {
        while (!rest_.empty() && isSeparator(rest_.front()))
            rest_.remove_prefix(1);
        return !rest_.empty();
    }

    // The field at the cursor as text; the cursor moves past it.
    std::string_view text()
    {
        std::size_t end = 0;
        while (end < rest_.size() && !isSeparator(rest_[end]))
            ++end;
        const std::string_view field = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return field;
    }

    // The field at the cursor read like atol; the cursor moves past it.
    std::int32_t number() { return atol32(text()); }

    // A "%d.%d..." group of N numbers; a leading full stop counts as a blank,
    // and the numbers from the first mismatch on are 0.
    template <std::size_t N>
    void group(std::int16_t* const (&targets)[N])
    {
        std::string_view field = text();
        if (field.starts_with('.'))
            field.remove_prefix(1);
        std::int32_t values[N] = {};
        scanDottedInts(field, values, static_cast<int>(N));
        for (std::size_t i = 0; i < N; ++i)
            *targets[i] = low16(values[i]);
    }

private:
    std::string_view rest_;
};

// ---- Writing ------------------------------------------------------------------

// Text as "%s" writes it: up to a zero byte (the output turns each line feed
// into CR LF).
std::string_view cString(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

bool isEmptyText(const std::string& text)
{
    return text.empty() || text.front() == '\0';
}

// number,name,meshId,[dotFirst.dotSecond,][reqLevel.reqStr.reqInt.reqDex.reqCons,]
// type,gold,posMask,transform,effectType,{addName,addValue,}
void writeLine(TextOutput& out, const Item& item)
{
    out << item.number << ',' << (isEmptyText(item.name) ? "NO_DEF" : cString(item.name)) << ',' << item.meshId
        << ',';
    if (item.dotFirst || item.dotSecond)
        out << item.dotFirst << '.' << item.dotSecond << ',';
    if (item.reqLevel || item.reqStr || item.reqInt || item.reqDex || item.reqCons)
        out << item.reqLevel << '.' << item.reqStr << '.' << item.reqInt << '.' << item.reqDex << '.' << item.reqCons
            << ',';
    out << item.type << ',' << item.gold << ',' << item.posMask << ',' << item.transform << ',' << item.effectType
        << ',';
    for (const auto& [name, value] : item.adds)
        out << cString(name) << ',' << value << ',';
    out << '\n';
}

} // namespace

bool parseItemText(std::string_view line, Item& item)
{
    // The line is a C string: it ends at a zero byte. Its line feed stays on
    // the last field, so a line feed after a final comma is a field of its
    // own: a value of 0 for the add name before it.
    if (const void* zero = std::memchr(line.data(), '\0', line.size()))
        line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - line.data()));

    LineFields fields(line);
    if (!fields.next())
        return false;
    std::int32_t number = fields.number();
    if (number < 1)
        return false;
    item.number = number;

    std::int16_t* const dots[] = {&item.dotFirst, &item.dotSecond};
    std::int16_t* const reqs[] = {&item.reqLevel, &item.reqStr, &item.reqInt, &item.reqDex,
                                  &item.reqCons};
    if (!fields.next())
        return true;
    item.name = withoutLineFeed(fields.text());
    if (!fields.next())
        return true;
    fields.group(dots);
    if (!fields.next())
        return true;
    fields.group(reqs);
    std::int16_t* const singles[] = {&item.type, nullptr, &item.posMask, &item.transform,
                                     &item.effectType};
    for (std::int16_t* target : singles) {
        if (!fields.next())
            return true;
        if (target)
            *target = low16(fields.number());
        else
            item.gold = fields.number();
    }
    // Name and value pairs to the end of the line; a name without a value
    // ends it.
    while (fields.next()) {
        std::string_view name = fields.text();
        if (!fields.next())
            break;
        item.adds.insert_or_assign(std::string(withoutLineFeed(name)), low16(fields.number()));
    }
    return true;
}

bool writeItemLines(const std::map<int, Item>& items, const std::function<bool(std::string_view)>& take)
{
    TextOutput out(take);
    for (const auto& entry : items)
        writeLine(out, entry.second);
    return out.finish();
}

void appendItemLine(std::string& out, const Item& item)
{
    TextOutput line([&out](std::string_view piece) {
        out += piece;
        return true;
    });
    writeLine(line, item);
    line.finish();
}

std::string savedFileName(const std::string& path, long long seconds)
{
    return path + "[" + std::to_string(seconds) + "]";
}

} // namespace ulv
