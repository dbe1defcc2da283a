#include "items/ItemCsv.h"

#include "items/ItemFields.h"
#include "platform/FileBytes.h"
#include "platform/LastError.h"
#include "platform/ListSize.h"
#include "platform/Numbers.h"
#include "platform/Scan.h"
#include "platform/TextOutput.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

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

constexpr std::size_t kLongestGroup = std::max(kItemDotGroup.size(), kItemReqGroup.size());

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

    // A "%d.%d..." group into the group's fields; a leading full stop counts
    // as a blank, and the numbers from the first mismatch on are 0.
    void group(std::span<const ItemField> group, Item& item)
    {
        std::string_view field = text();
        if (field.starts_with('.'))
            field.remove_prefix(1);
        std::int32_t values[kLongestGroup] = {};
        scanDottedInts(field, values, static_cast<int>(group.size()));
        for (std::size_t i = 0; i < group.size(); ++i)
            group[i].set(item, values[i]);
    }

private:
    std::string_view rest_;
};

// ---- Reading the written layout ---------------------------------------------

// The bytes of a file read at once.
constexpr std::size_t kReadPiece = std::size_t(64) << 10;

// "%d" as the writer prints it: an optional minus and decimal digits, within
// lo..hi.
bool writtenNumber(std::string_view text, long long lo, long long hi, long long& out)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end || text.empty() || text.front() == '+' || value < lo || value > hi)
        return false;
    out = value;
    return true;
}

template <typename T>
bool writtenNumber(std::string_view text, T& out)
{
    long long value = 0;
    if (!writtenNumber(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), value))
        return false;
    out = static_cast<T>(value);
    return true;
}

bool writtenField(std::string_view text, const ItemField& field, Item& item)
{
    long long value = 0;
    if (!writtenNumber(text, field.min(), field.max(), value))
        return false;
    field.set(item, value);
    return true;
}

// A group "a.b..." of exactly the group's fields.
bool writtenGroup(std::string_view text, std::span<const ItemField> group, Item& item)
{
    for (std::size_t i = 0; i < group.size(); ++i) {
        std::size_t dot = i + 1 < group.size() ? text.find('.') : text.size();
        if (dot == std::string_view::npos || !writtenField(text.substr(0, dot), group[i], item))
            return false;
        text.remove_prefix(std::min(text.size(), dot + 1));
    }
    return true;
}

std::size_t fullStops(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '.')); }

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

// "a.b...," of a group's fields; a group whose numbers are all 0 is left out.
void putGroup(TextOutput& out, std::span<const ItemField> group, const Item& item)
{
    if (std::ranges::none_of(group, [&item](const ItemField& field) { return field.get(item) != 0; }))
        return;
    for (const ItemField& field : group)
        out << (&field == group.data() ? "" : ".") << field.get(item);
    out << ',';
}

// number,name,meshId,[dotFirst.dotSecond,][reqLevel.reqStr.reqInt.reqDex.reqCons,]
// type,gold,posMask,transform,effectType,{addName,addValue,}
void writeLine(TextOutput& out, const Item& item)
{
    out << item.number << ',' << (isEmptyText(item.name) ? "NO_DEF" : cString(item.name)) << ',' << item.meshId
        << ',';
    putGroup(out, kItemDotGroup, item);
    putGroup(out, kItemReqGroup, item);
    for (const ItemField* field : kItemTrailer)
        out << field->get(item) << ',';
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

    if (!fields.next())
        return true;
    item.name = withoutLineFeed(fields.text());
    if (!fields.next())
        return true;
    fields.group(kItemDotGroup, item);
    if (!fields.next())
        return true;
    fields.group(kItemReqGroup, item);
    for (const ItemField* field : kItemTrailer) {
        if (!fields.next())
            return true;
        field->set(item, fields.number());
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

bool parseWrittenItemLine(std::string_view line, Item& item)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    // Every written piece ends with its comma, so the last field is empty.
    if (fields.size() < 9 || !fields.back().empty())
        return false;
    fields.pop_back();
    if (!writtenNumber(fields[0], item.number) || fields[1].empty() || !writtenNumber(fields[2], item.meshId))
        return false;
    item.name = std::string(fields[1]);
    std::size_t next = 3;
    // A group is told by its full stops, one fewer than its numbers.
    for (std::span<const ItemField> group : {kItemDotGroup, kItemReqGroup})
        if (next < fields.size() && fullStops(fields[next]) == group.size() - 1 &&
            !writtenGroup(fields[next++], group, item))
            return false;
    if (fields.size() < next + std::size(kItemTrailer) || (fields.size() - next - std::size(kItemTrailer)) % 2 != 0)
        return false;
    for (const ItemField* field : kItemTrailer)
        if (!writtenField(fields[next++], *field, item))
            return false;
    for (std::size_t i = next; i < fields.size(); i += 2) {
        std::int16_t value = 0;
        if (fields[i].empty() || !writtenNumber(fields[i + 1], value))
            return false;
        item.adds.insert_or_assign(std::string(fields[i]), value);
    }
    return true;
}

bool readWrittenLayout(const std::string& path, std::map<int, Item>& items, int& badLine, const Progress& progress)
{
    items.clear();
    badLine = 0;
    std::size_t size = 0;
    UniqueFd fd(openRegularFile(path, size));
    if (!fd.ok())
        return false;
    if (std::string tooLarge = listSizeRefusal(static_cast<std::int64_t>(size)); !tooLarge.empty()) {
        setLastError(std::move(tooLarge));
        return false;
    }
    int lineNumber = 0;
    // A blank line is passed over; any other must be a written line.
    auto take = [&](std::string_view text) {
        ++lineNumber;
        if (text.empty())
            return true;
        Item item;
        if (!parseWrittenItemLine(text, item)) {
            badLine = lineNumber;
            return false;
        }
        items.emplace_hint(items.end(), static_cast<int>(items.size()), std::move(item));
        return true;
    };
    // The file is read a piece at a time, and a list in another layout only
    // as far as its first line.
    ProgressCounter counter(progress, size, kProgressBytes);
    std::string piece(kReadPiece, '\0');
    std::string line; // the start of a line that the next piece ends
    std::size_t done = 0;
    bool ok = true;
    for (bool more = true; ok && more;) {
        std::size_t got = 0;
        if (!readUpTo(fd.get(), piece.data(), piece.size(), got)) {
            ok = false;
            break;
        }
        more = got == piece.size();
        counter.at(done += got);
        std::string_view bytes(piece.data(), got);
        for (std::size_t lf; ok && (lf = bytes.find('\n')) != std::string_view::npos; bytes.remove_prefix(lf + 1)) {
            line.append(bytes.substr(0, lf));
            // CR LF on disk: the CR belongs to the line end.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            ok = take(line);
            line.clear();
        }
        line.append(bytes);
    }
    fd.reset();
    // The last line may have no line end.
    if (ok && !line.empty())
        ok = take(line);
    if (!ok) {
        items.clear();
        return false;
    }
    // A list in another layout is read again by its own reader, whose
    // progress starts over: only a whole reading ends here.
    counter.finish();
    return true;
}

bool readSavedItemList(const std::string& path, std::map<int, Item>& items, const Progress& progress)
{
    int badLine = 0;
    return readWrittenLayout(path, items, badLine, progress) && !items.empty();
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

namespace {

bool hasSeparator(const std::string& text)
{
    return text.find_first_of(" ,") != std::string::npos;
}

// A record with nothing but its number (a meshId, which the read layout
// drops, aside).
bool isBare(const Item& item)
{
    Item bare;
    bare.number = item.number;
    bare.meshId = item.meshId;
    return item == bare;
}

} // namespace

void appendReadLayoutLine(std::string& out, const Item& item, const ItemAddList& adds,
                          std::vector<ReadLayoutFault>& faults)
{
    using Kind = ReadLayoutFault::Kind;
    const auto number = [](long long value) { return std::to_string(value); };
    if (item.number < 1)
        faults.push_back({Kind::numberBelowOne, {}});
    // A line of the number alone gives a record with nothing else; a name
    // is needed for any later column to land in its place.
    if (isBare(item) && item.name.empty()) {
        out += number(item.number) + "\r\n";
        return;
    }
    if (item.name.empty())
        faults.push_back({Kind::emptyName, {}});
    else if (hasSeparator(item.name))
        faults.push_back({Kind::nameSeparator, item.name});
    std::string line = number(item.number) + "," + item.name + "," + number(item.dotFirst);
    if (item.dotSecond)
        line.append(".").append(number(item.dotSecond));
    line += ',';
    for (const ItemField& field : kItemReqGroup)
        line.append(&field == kItemReqGroup.data() ? "" : ".").append(number(field.get(item)));
    for (const ItemField* field : kItemTrailer)
        line.append(",").append(number(field->get(item)));
    for (const auto& [name, value] : adds) {
        if (hasSeparator(name))
            faults.push_back({Kind::addSeparator, name});
        line += "," + name + "," + number(value);
    }
    // One read takes at most kItemLineBuffer - 1 characters, line feed included.
    if (line.size() + 1 > kItemLineBuffer - 1)
        faults.push_back({Kind::lineTooLong, {}, line.size() + 1});
    out += line + "\r\n";
}

void appendReadLayoutLine(std::string& out, const Item& item, std::vector<ReadLayoutFault>& faults)
{
    appendReadLayoutLine(out, item, ItemAddList(item.adds.begin(), item.adds.end()), faults);
}

std::vector<std::string> readLayoutLosses(const Item& item, std::vector<ReadLayoutFault>& faults)
{
    const std::size_t known = faults.size();
    std::string line;
    appendReadLayoutLine(line, item, faults);
    std::vector<std::string> lost;
    if (faults.size() != known) {
        if (item.meshId != 0)
            lost.emplace_back(itemField<&Item::meshId>().name);
        return lost;
    }
    line.erase(line.size() - 2, 1); // as text mode hands it to the reader
    Item back;
    parseItemText(line, back);
    for (const ItemField& field : kItemFields)
        if (field.isText() ? field.bytes(item) != field.bytes(back) : field.get(item) != field.get(back))
            lost.emplace_back(field.name);
    if (item.adds != back.adds)
        lost.emplace_back("adds");
    return lost;
}

std::string savedFileName(const std::string& path, long long seconds)
{
    return path + "[" + std::to_string(seconds) + "]";
}

} // namespace ulv
