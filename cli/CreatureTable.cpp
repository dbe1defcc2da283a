#include "cli/CreatureTable.h"

#include "cli/CreatureJson.h"
#include "creatures/MobFields.h"
#include "platform/CharClass.h"
#include "platform/CodePage.h"
#include "platform/Hash128.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace ulv::cli {

namespace {

// One leaf of the record's layout: a single number, a text, or a run of unused bytes.
struct Column {
    Column(std::string name, LayoutKind kind, std::size_t offset, int width, bool isSigned)
        : name(std::move(name)), kind(kind), offset(offset), width(width), isSigned(isSigned),
          lo(kind != LayoutKind::Integer || !isSigned ? 0 : -(1ll << (8 * width - 1))),
          hi(kind != LayoutKind::Integer ? 0 : isSigned ? (1ll << (8 * width - 1)) - 1 : (1ll << (8 * width)) - 1)
    {
    }
    std::string name;
    LayoutKind kind;
    std::size_t offset;
    int width;     // bytes of a number; bytes of a text or an unused run
    bool isSigned;
    long long lo, hi; // the range of a number
};

void addColumns(std::span<const LayoutField> fields, std::size_t base, const std::string& prefix,
                std::vector<Column>& out)
{
    for (const LayoutField& f : fields) {
        const std::string name = prefix + f.name;
        const std::size_t at = base + f.offset;
        switch (f.kind) {
        case LayoutKind::Integer:
            if (f.count == 1)
                out.push_back({name, f.kind, at, f.width, f.isSigned});
            else
                for (int i = 0; i < f.count; ++i)
                    out.push_back({name + "[" + std::to_string(i) + "]", f.kind, at + std::size_t(i * f.width),
                                   f.width, f.isSigned});
            break;
        case LayoutKind::Text:
        case LayoutKind::Unused: out.push_back({name, f.kind, at, int(f.size()), false}); break;
        case LayoutKind::Record:
            if (f.count == 1)
                addColumns(f.fields, at, name + ".", out);
            else
                for (int i = 0; i < f.count; ++i)
                    addColumns(f.fields, at + std::size_t(i * f.width), name + "[" + std::to_string(i) + "].", out);
            break;
        }
    }
}

const std::vector<Column>& fieldColumns()
{
    static const std::vector<Column> columns = [] {
        std::vector<Column> out;
        addColumns(kMobLayout, 0, "", out);
        return out;
    }();
    return columns;
}

// Cells side by side in the record that are written alike: a run of numbers
// of one width and signedness (an item slot's six one-byte values), or a
// single text or unused run. A row is written a run at a time, so that a
// number's cell is not asked its kind and width each, and the plan of a
// whole row stays in the processor's cache.
struct RowRun {
    std::uint16_t offset;
    std::uint16_t width; // of each number; of the text or unused bytes
    std::uint16_t count; // numbers in the run; 1 otherwise
    bool isSigned;
    LayoutKind kind;
};

std::vector<RowRun> makeRowRuns(bool raw)
{
    std::vector<RowRun> out;
    for (const Column& c : fieldColumns()) {
        if (c.kind == LayoutKind::Unused && !raw)
            continue;
        if (!out.empty() && c.kind == LayoutKind::Integer) {
            RowRun& last = out.back();
            if (last.kind == LayoutKind::Integer && last.width == c.width && last.isSigned == c.isSigned &&
                last.offset + std::size_t(last.count) * std::size_t(last.width) == c.offset) {
                ++last.count;
                continue;
            }
        }
        out.push_back({static_cast<std::uint16_t>(c.offset), static_cast<std::uint16_t>(c.width), 1, c.isSigned,
                       c.kind});
    }
    return out;
}

const std::vector<RowRun>& rowRuns(bool raw)
{
    static const std::vector<RowRun> plain = makeRowRuns(false), withUnused = makeRowRuns(true);
    return raw ? withUnused : plain;
}

// The cells of `count` numbers of Width bytes each, a comma before each.
template <int Width, bool Signed>
char* appendNumbers(char* at, const unsigned char* field, int count)
{
    for (int i = 0; i < count; ++i, field += Width) {
        *at++ = ',';
        const long long value = ulv::readLittle(field, Width, Signed);
        // Most cells of a table are a single digit.
        if (value >= 0 && value <= 9)
            *at++ = static_cast<char>('0' + value);
        else
            at = std::to_chars(at, at + 11, value).ptr;
    }
    return at;
}

char* appendNumbers(char* at, const unsigned char* field, const RowRun& run)
{
    switch (run.width) {
    case 1: return run.isSigned ? appendNumbers<1, true>(at, field, run.count) : appendNumbers<1, false>(at, field, run.count);
    case 2: return run.isSigned ? appendNumbers<2, true>(at, field, run.count) : appendNumbers<2, false>(at, field, run.count);
    default: return run.isSigned ? appendNumbers<4, true>(at, field, run.count) : appendNumbers<4, false>(at, field, run.count);
    }
}

const unsigned char* bytes(std::string_view image) { return reinterpret_cast<const unsigned char*>(image.data()); }

std::string cellOf(const Column& c, std::string_view image)
{
    const unsigned char* at = bytes(image) + c.offset;
    switch (c.kind) {
    case LayoutKind::Integer: return std::to_string(ulv::readLittle(at, c.width, c.isSigned));
    case LayoutKind::Text: return fixedText(at, std::size_t(c.width));
    default: return hexText(at, c.width);
    }
}

void appendPlainCsvCell(std::string& out, std::string_view cell)
{
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (char ch : cell)
        out.append(ch == '"' ? 2 : 1, ch);
    out += '"';
}

// A text cell: escaped for spreadsheets where they would change it.
void appendCsvCell(std::string& out, std::string_view cell)
{
    if (!spreadsheetWouldChange(cell)) {
        appendPlainCsvCell(out, cell);
        return;
    }
    std::string escaped;
    escaped.reserve(cell.size() + 1);
    escaped += '\'';
    escaped += cell;
    appendPlainCsvCell(out, escaped);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool startsWithFolded(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != prefix[i])
            return false;
    return true;
}

// A whole number as a spreadsheet writes it back: no sign but '-', no
// leading zero, and few enough digits to be kept exactly.
bool plainInteger(std::string_view text)
{
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    return !text.empty() && text.size() <= 15 && std::all_of(text.begin(), text.end(), isDigit) &&
           (text[0] != '0' || (text.size() == 1 && !negative));
}

// A month's English name or abbreviation followed by a date's next part
// ("Jan 3", "Mar2024"), which spreadsheets read as a date.
bool startsLikeDate(std::string_view text)
{
    if (text.empty() || std::string_view("adfjmnosADFJMNOS").find(text[0]) == std::string_view::npos)
        return false;
    static constexpr std::string_view kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                                   "july",    "august",   "september", "october", "november", "december"};
    for (std::string_view month : kMonths) {
        for (std::string_view name : {month, month.substr(0, 3)}) {
            if (!startsWithFolded(text, name))
                continue;
            const std::string_view rest = text.substr(name.size());
            if (rest.empty() || isDigit(rest[0]) || std::string_view(" -/.,").find(rest[0]) != std::string_view::npos)
                return true;
        }
    }
    return false;
}

// The version of the image (see versionText) written at `at`; where it ends.
char* appendVersion(char* at, std::string_view image)
{
    const Hash128 hash = hash128(image);
    static constexpr char kDigits[] = "0123456789abcdef";
    *at++ = 'x';
    for (int i = 0; i < 16; ++i) {
        at[i] = kDigits[(hash.high >> (60 - 4 * i)) & 15];
        at[16 + i] = kDigits[(hash.low >> (60 - 4 * i)) & 15];
    }
    return at + 32;
}

// Where an unquoted cell ends: at a comma, a line end or the end of the text.
std::size_t cellEnd(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
        ++i;
    return i;
}

} // namespace

const std::vector<std::string>& tableColumns(bool raw)
{
    static const auto names = [](bool withUnused) {
        std::vector<std::string> out{kFileColumn};
        for (const auto& c : fieldColumns())
            if (withUnused || c.kind != LayoutKind::Unused)
                out.push_back(c.name);
        out.push_back(kVersionColumn);
        return out;
    };
    static const std::vector<std::string> plain = names(false), withUnused = names(true);
    return raw ? withUnused : plain;
}

int fieldIndex(std::string_view column)
{
    const auto& columns = fieldColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == column)
            return static_cast<int>(i);
    return -1;
}

std::string versionText(std::string_view image)
{
    std::string text(33, 'x');
    appendVersion(text.data(), image);
    return text;
}

bool isVersionText(std::string_view cell)
{
    return cell.size() == 33 && lower(cell[0]) == 'x' &&
           std::all_of(cell.begin() + 1, cell.end(), [](char c) { return ulv::hexValue(c) >= 0; });
}

bool spreadsheetWouldChange(std::string_view text)
{
    if (text.empty() || plainInteger(text))
        return false;
    const char first = text[0];
    // Formulas, the escape itself, and what reads as a number, a date or a
    // time: digits, a decimal point, currency, a negative in brackets, an
    // error value, blanks around a number, a percentage.
    if (std::string_view("=+-@\t\r'.,($#% ").find(first) != std::string_view::npos || isDigit(first) ||
        text.starts_with("\xe2\x82\xac") || text.starts_with("\xc2\xa3") || text.back() == ' ' || text.back() == '%')
        return true;
    for (std::string_view truth : {"true", "false", "verdadeiro", "falso"})
        if (text.size() == truth.size() && startsWithFolded(text, truth))
            return true;
    return startsLikeDate(text);
}

std::string_view unescapedCell(std::string_view cell)
{
    if (cell.starts_with('\'') && spreadsheetWouldChange(cell.substr(1)))
        cell.remove_prefix(1);
    return cell;
}

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The C1 controls, as UTF-8 gives them (U+0080 to U+009F).
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (byte >= 32 && byte != 127 && !c1) {
            out += text[i];
            continue;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        switch (text[i]) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            const unsigned code = c1 ? static_cast<unsigned char>(text[++i]) : byte;
            out += c1 ? "\\u00" : "\\x";
            out += kHex[code >> 4];
            out += kHex[code & 15];
        }
        }
    }
    return out;
}

void appendCsvRow(std::string& out, const std::vector<std::string>& cells)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i)
            out += ',';
        appendPlainCsvCell(out, cells[i]);
    }
    out += "\r\n";
}

std::size_t longestCsvRow()
{
    static const std::size_t longest = [] {
        std::size_t n = 2;
        // A text or hex cell may take an apostrophe and two quotes.
        for (const auto& c : fieldColumns())
            n += 1 + (c.kind == LayoutKind::Integer ? 11 : 3 * std::size_t(c.width) + 3);
        return n + 1 + 33;
    }();
    return longest;
}

void appendCsvRow(std::string& out, const std::string& fileName, std::string_view image, bool raw)
{
    appendCsvCell(out, ulv::cp1252ToUtf8(fileName));
    // The numbers and hex digits, most of a row, are written straight into
    // room made for the longest row: twenty thousand rows of six hundred
    // cells each are a table a spreadsheet user waits for.
    static std::vector<char> row(longestCsvRow());
    static std::string text;
    char* at = row.data();
    for (const RowRun& r : rowRuns(raw)) {
        const unsigned char* field = bytes(image) + r.offset;
        if (r.kind == LayoutKind::Integer) {
            at = appendNumbers(at, field, r);
            continue;
        }
        *at++ = ',';
        if (r.kind == LayoutKind::Unused) {
            // Digits alone ("0909") would be taken for a number.
            char* cell = at;
            *at++ = '\'';
            static constexpr char kDigits[] = "0123456789abcdef";
            for (int i = 0; i < r.width; ++i) {
                *at++ = kDigits[field[i] >> 4];
                *at++ = kDigits[field[i] & 0xF];
            }
            if (!spreadsheetWouldChange(std::string_view(cell + 1, at)))
                at = std::copy(cell + 1, at, cell);
        } else {
            // At most three bytes a character in UTF-8 (a quote doubled takes
            // two), the apostrophe and the two quotes around.
            text.clear();
            appendCsvCell(text, fixedText(field, std::size_t(r.width)));
            at = std::copy(text.begin(), text.end(), at);
        }
    }
    *at++ = ',';
    at = appendVersion(at, image);
    *at++ = '\r';
    *at++ = '\n';
    out.append(row.data(), at);
}

bool CsvReader::next(std::vector<std::string_view>& cells, int& line)
{
    while (!rest_.empty() && !failed_) {
        cells.clear();
        unquoted_.clear();
        line = line_;
        for (;;) {
            if (!rest_.empty() && rest_.front() == '"') {
                std::string& cell = unquoted_.emplace_back();
                std::size_t i = 1;
                for (;; ++i) {
                    if (i >= rest_.size()) {
                        failed_ = true;
                        line_ = line;
                        return false;
                    }
                    if (rest_[i] == '"') {
                        if (i + 1 < rest_.size() && rest_[i + 1] == '"') {
                            cell += '"';
                            ++i;
                            continue;
                        }
                        break;
                    }
                    line_ += rest_[i] == '\n';
                    cell += rest_[i];
                }
                rest_.remove_prefix(i + 1);
                // Text between the closing quote and the separator stays in the cell.
                const std::size_t end = cellEnd(rest_);
                cell += rest_.substr(0, end);
                rest_.remove_prefix(end);
                cells.push_back(cell);
            } else {
                const std::size_t end = cellEnd(rest_);
                cells.push_back(rest_.substr(0, end));
                rest_.remove_prefix(end);
            }
            if (rest_.empty() || rest_.front() != ',')
                break;
            rest_.remove_prefix(1);
        }
        if (!rest_.empty() && rest_.front() == '\r')
            rest_.remove_prefix(1);
        if (!rest_.empty() && rest_.front() == '\n')
            rest_.remove_prefix(1);
        ++line_;
        // A blank line (a spreadsheet's last one) is no row.
        if (cells.size() > 1 || !cells[0].empty())
            return true;
    }
    return false;
}

std::string_view CsvReader::plainFirstCell() const
{
    if (failed_ || rest_.starts_with('"'))
        return {};
    return rest_.substr(0, cellEnd(rest_));
}

bool CsvReader::skipRow(std::string_view row)
{
    if (failed_ || !rest_.starts_with(row))
        return false;
    std::string_view after = rest_.substr(row.size());
    if (!after.empty() && after.front() != '\r' && after.front() != '\n')
        return false;
    // Line breaks inside quoted cells.
    for (std::size_t at = row.find('\n'); at != std::string_view::npos; at = row.find('\n', at + 1))
        ++line_;
    rest_ = after;
    if (!rest_.empty() && rest_.front() == '\r')
        rest_.remove_prefix(1);
    if (!rest_.empty() && rest_.front() == '\n')
        rest_.remove_prefix(1);
    ++line_;
    return true;
}

nlohmann::ordered_json rowJson(const std::string& fileName, std::string_view image, bool raw)
{
    // The names are all different, so each is added at the end without
    // looking for it first among the six hundred before.
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    auto& fields = record.get_ref<nlohmann::ordered_json::object_t&>();
    using Fields = nlohmann::ordered_json::object_t::Container;
    fields.reserve(fieldColumns().size() + 2);
    fields.Fields::emplace_back(kFileColumn, ulv::cp1252ToUtf8(fileName));
    for (const auto& c : fieldColumns()) {
        if (c.kind == LayoutKind::Integer)
            fields.Fields::emplace_back(c.name, ulv::readLittle(bytes(image) + c.offset, c.width, c.isSigned));
        else if (c.kind == LayoutKind::Text || raw)
            fields.Fields::emplace_back(c.name, cellOf(c, image));
    }
    fields.Fields::emplace_back(kVersionColumn, versionText(image));
    return record;
}

bool setField(int field, std::string_view cell, std::string& image, std::string& reason)
{
    static const std::vector<Column>& columns = fieldColumns();
    const Column& c = columns[std::size_t(field)];
    unsigned char* at = reinterpret_cast<unsigned char*>(image.data()) + c.offset;
    switch (c.kind) {
    case LayoutKind::Integer: {
        const long long lo = c.lo, hi = c.hi;
        long long value = 0;
        const char* end = cell.data() + cell.size();
        auto [p, ec] = std::from_chars(cell.data() + (cell.starts_with("+") ? 1 : 0), end, value);
        if (ec != std::errc() || p != end || value < lo || value > hi) {
            reason = "'" + printable(cell) + "' não é um número inteiro de " + std::to_string(lo) + " a " + std::to_string(hi);
            return false;
        }
        ulv::writeLittle(at, c.width, value);
        return true;
    }
    case LayoutKind::Text: {
        std::string text = ulv::utf8ToCp1252(cell);
        if (ulv::cp1252ToUtf8(text) != cell) {
            reason = "tem caracteres fora do código de página Windows-1252";
            return false;
        }
        if (text.size() > std::size_t(c.width)) {
            reason = "tem " + std::to_string(text.size()) + " bytes; cabem " + std::to_string(c.width);
            return false;
        }
        std::memset(at, 0, std::size_t(c.width));
        std::memcpy(at, text.data(), text.size());
        return true;
    }
    default: {
        // A spreadsheet drops the leading zeros of a cell of digits alone:
        // they are put back.
        const std::size_t digits = std::size_t(2 * c.width);
        bool ok = !cell.empty() && cell.size() <= digits &&
                  std::all_of(cell.begin(), cell.end(), [](char ch) { return ulv::hexValue(ch) >= 0; });
        if (!ok) {
            reason = "esperado um texto de " + std::to_string(2 * c.width) + " dígitos hexadecimais";
            return false;
        }
        const std::string full = std::string(digits - cell.size(), '0') + std::string(cell);
        for (int i = 0; i < c.width; ++i)
            at[i] = static_cast<unsigned char>(ulv::hexValue(full[std::size_t(2 * i)]) * 16 +
                                               ulv::hexValue(full[std::size_t(2 * i + 1)]));
        return true;
    }
    }
}

std::vector<std::string> changedFields(std::string_view before, std::string_view after)
{
    std::vector<std::string> changes;
    for (const auto& c : fieldColumns()) {
        if (std::memcmp(before.data() + c.offset, after.data() + c.offset, std::size_t(c.width)) != 0)
            changes.push_back(c.name + " " + printable(cellOf(c, before)) + " → " + printable(cellOf(c, after)));
    }
    return changes;
}

} // namespace ulv::cli
