#include "items/ItemCsv.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// ---- Reading ----------------------------------------------------------------
//
// A line is read straight from the bytes: commas and spaces both end a field
// (the reader's commas-to-spaces step and its space tokens in one pass), and
// each number is read as it is passed.

bool isSeparator(char c)
{
    return c == ' ' || c == ',';
}

// White space to the C library; a field never holds a space, so within a
// field this is tab, line feed, vertical tab, form feed and CR.
bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// Whether any of the eight bytes of `word` is `c`.
bool hasByte(std::uint64_t word, char c)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return ((x - kOnes) & ~x & kHighs) != 0;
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
    LineFields(const char* begin, const char* end) : p_(begin), end_(end) {}

    // Moves to the start of the next field; false when none is left.
    bool next()
    {
        while (p_ != end_ && isSeparator(*p_))
            ++p_;
        return p_ != end_;
    }

    // The field at the cursor as text; the cursor moves past it.
    std::string_view text()
    {
        const char* start = p_;
        skip();
        return {start, static_cast<std::size_t>(p_ - start)};
    }

    // The field at the cursor read like atol; the cursor moves past it.
    std::int32_t number()
    {
        std::int32_t value = 0;
        readInt(value);
        skip();
        return value;
    }

    // A "%d.%d..." group of N numbers; a leading full stop counts as a blank,
    // and the numbers from the first mismatch on are 0.
    template <std::size_t N>
    void group(std::int16_t* const (&targets)[N])
    {
        std::int32_t values[N] = {};
        if (*p_ == '.')
            ++p_;
        for (std::size_t n = 0; n < N; ++n) {
            if (n > 0) {
                if (p_ == end_ || *p_ != '.')
                    break;
                ++p_;
            }
            if (!readInt(values[n]))
                break;
        }
        for (std::size_t i = 0; i < N; ++i)
            *targets[i] = low16(values[i]);
        skip();
    }

private:
    // To the end of the field, eight bytes at a time while they hold no
    // separator (names and effect names are mostly longer than that).
    void skip()
    {
        while (end_ - p_ >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p_, 8);
            if (hasByte(word, ' ') || hasByte(word, ','))
                break;
            p_ += 8;
        }
        while (p_ != end_ && !isSeparator(*p_))
            ++p_;
    }

    // White space, an optional sign and decimal digits, within the field;
    // beyond 32 bits the value is clamped. False, and `value` untouched, when
    // there is no digit (the cursor may then have moved inside the field).
    bool readInt(std::int32_t& value)
    {
        while (p_ != end_ && *p_ != ' ' && isCSpace(*p_))
            ++p_;
        bool negative = false;
        if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
            negative = *p_++ == '-';
        // Nine digits never leave 32 bits; only a longer number is clamped.
        const char* digits = p_;
        const char* plain = end_ - p_ > 9 ? p_ + 9 : end_;
        std::uint32_t small = 0;
        for (; p_ != plain && isDigit(*p_); ++p_)
            small = small * 10 + static_cast<std::uint32_t>(*p_ - '0');
        if (p_ == digits)
            return false;
        constexpr std::int64_t kLimit = std::int64_t(INT32_MAX) + 1;
        std::int64_t v = small;
        for (; p_ != end_ && isDigit(*p_); ++p_) {
            v = v * 10 + (*p_ - '0');
            if (v > kLimit)
                v = kLimit;
        }
        if (negative)
            v = -v;
        value = static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : v);
        return true;
    }

    const char* p_;
    const char* end_;
};

// ---- Writing ------------------------------------------------------------------

// Widest "%d" of a 32-bit value (11 characters) and the separator after it.
constexpr std::size_t kNumberRoom = 12;
constexpr std::size_t kNumbersPerLine = 14;
// The line without its adds: numbers, "NO_DEF," and CR LF; the name's own
// bytes (each line feed may become two) come on top.
constexpr std::size_t kFixedRoom = kNumbersPerLine * kNumberRoom + 7 + 2;

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324"
                               "25262728293031323334353637383940414243444546474849"
                               "50515253545556575859606162636465666768697071727374"
                               "75767778798081828384858687888990919293949596979899";

// 0..99 without a leading zero.
char* putBelow100(char* out, std::uint32_t v)
{
    if (v < 10) {
        *out = static_cast<char>('0' + v);
        return out + 1;
    }
    std::memcpy(out, kDigitPairs + 2 * v, 2);
    return out + 2;
}

// "%d" of a value of two digits or more, then `after`. The values of the
// list are mostly below 10,000: those take two pairs of digits.
[[gnu::noinline]] char* putWideNumber(char* out, std::int32_t value, char after)
{
    std::uint32_t v = static_cast<std::uint32_t>(value);
    if (value < 0) {
        *out++ = '-';
        v = 0u - v;
    }
    if (v < 100) {
        out = putBelow100(out, v);
    } else if (v < 10000) {
        out = putBelow100(out, v / 100);
        std::memcpy(out, kDigitPairs + 2 * (v % 100), 2);
        out += 2;
    } else {
        out = std::to_chars(out, out + kNumberRoom, v).ptr;
    }
    *out++ = after;
    return out;
}

// "%d" of the value, then `after`; most fields are one digit, often 0.
inline char* putNumber(char* out, std::int32_t value, char after = ',')
{
    if (static_cast<std::uint32_t>(value) > 9)
        return putWideNumber(out, value, after);
    out[0] = static_cast<char>('0' + value);
    out[1] = after;
    return out + 2;
}

// Whether the text holds neither a zero byte nor a line feed, looked at a
// word at a time (the last word overlaps the one before it).
bool isPlainText(std::string_view text)
{
    const char* p = text.data();
    const std::size_t n = text.size();
    auto plain8 = [](const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        return !hasByte(word, '\0') && !hasByte(word, '\n');
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (!plain8(p + i))
                return false;
        return plain8(p + n - 8);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == '\0' || p[i] == '\n')
            return false;
    return true;
}

// Text as "%s" writes it in text mode: up to a zero byte, each line feed as
// CR LF.
char* putText(char* out, std::string_view text)
{
    if (isPlainText(text)) {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    for (char c : text) {
        if (c == '\0')
            break;
        if (c == '\n')
            *out++ = '\r';
        *out++ = c;
    }
    return out;
}

bool isEmptyText(const std::string& text)
{
    return text.empty() || text.front() == '\0';
}

// Writes the line, asking `room(out, bytes)` before each part for a pointer
// with at least that many bytes free after it.
template <typename Room>
char* writeLine(char* out, const Item_t& item, Room&& room)
{
    out = room(out, kFixedRoom + 2 * item.name.size());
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
        out = room(out, 2 * name.size() + 1 + kNumberRoom + 2);
        out = putText(out, name);
        *out++ = ',';
        out = putNumber(out, value);
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

} // namespace

bool parseItemText(std::string_view line, Item_t& item)
{
    // The line is a C string: it ends at a zero byte. Its line feed stays on
    // the last field, so a line feed after a final comma is a field of its
    // own: a value of 0 for the add name before it.
    if (const void* zero = std::memchr(line.data(), '\0', line.size()))
        line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - line.data()));

    LineFields fields(line.data(), line.data() + line.size());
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

bool parseItemLine(std::string& line, Item_t& item)
{
    int walk = static_cast<int>(std::min(line.size() + 1, kItemLineBuffer));
    replaceChar(line.data(), ',', ' ', walk);
    return parseItemText(line, item);
}

std::size_t itemLineBound(const Item_t& item)
{
    std::size_t bound = kFixedRoom + 2 * item.name.size();
    for (const auto& add : item.adds)
        bound += 2 * add.first.size() + 1 + kNumberRoom + 2;
    return bound;
}

char* writeItemLine(char* out, const Item_t& item)
{
    return writeLine(out, item, [](char* at, std::size_t) { return at; });
}

bool writeItemLines(const std::map<int, Item_t>& items, const std::function<bool(std::string_view)>& take)
{
    // One buffer, used again for each piece, so that it stays in the cache;
    // a part longer than a piece makes it grow.
    std::size_t capacity = kItemPieceSize;
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    bool ok = true;
    auto room = [&](char* out, std::size_t bytes) {
        if (static_cast<std::size_t>(buffer.get() + capacity - out) >= bytes)
            return out;
        const auto used = static_cast<std::size_t>(out - buffer.get());
        ok = ok && take(std::string_view(buffer.get(), used));
        if (bytes > capacity) {
            capacity = std::max(2 * capacity, bytes);
            buffer = std::make_unique_for_overwrite<char[]>(capacity);
        }
        return buffer.get();
    };
    char* out = buffer.get();
    for (auto it = items.begin(); ok && it != items.end(); ++it)
        out = writeLine(out, it->second, room);
    return ok && take(std::string_view(buffer.get(), static_cast<std::size_t>(out - buffer.get())));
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
