#include "cli/CreatureTable.h"

#include "cli/CreatureJson.h"
#include "creatures/CreatureFolder.h"
#include "creatures/MobColumns.h"
#include "creatures/MobFields.h"
#include "platform/CharClass.h"
#include "platform/CodePage.h"
#include "platform/ControlText.h"
#include "platform/Hash128.h"
#include "platform/Hex.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cerrno>
#include <cstring>

namespace ulv::cli {

namespace {

using Column = MobColumn;

const std::vector<Column>& fieldColumns()
{
    return mobColumns();
}

Mob recordOf(std::string_view image)
{
    Mob record;
    std::memcpy(&record, image.data(), sizeof record);
    return record;
}

const unsigned char* bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

long long numberOf(const Column& c, const Mob& record)
{
    return c.number(record);
}

std::string cellOf(const Column& c, const Mob& record)
{
    if (c.isNumber())
        return std::to_string(numberOf(c, record));
    const std::string raw = c.field->bytes(record);
    return c.isKept() ? hexText(bytes(raw), int(raw.size())) : fixedText(bytes(raw), raw.size());
}

void appendPlainCsvCell(std::string& out, std::string_view cell, char separator)
{
    const char special[] = {separator, '"', '\r', '\n', '\0'};
    if (cell.find_first_of(special) == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (char ch : cell)
        out.append(ch == '"' ? 2 : 1, ch);
    out += '"';
}

// A text cell: escaped for spreadsheets where they would change it.
void appendCsvCell(std::string& out, std::string_view cell, char separator)
{
    if (!spreadsheetWouldChange(cell)) {
        appendPlainCsvCell(out, cell, separator);
        return;
    }
    std::string escaped;
    escaped.reserve(cell.size() + 1);
    escaped += '\'';
    escaped += cell;
    appendPlainCsvCell(out, escaped, separator);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// `prefix` is in lower case; the text's ASCII letters and its 'Ç' (UTF-8
// C3 87, of "MARÇO") are compared in lower case.
bool startsWithFolded(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const bool cedilla = i > 0 && text[i - 1] == '\xc3' && text[i] == '\x87' && prefix[i] == '\xa7';
        if (ulv::asciiLower(text[i]) != prefix[i] && !cedilla)
            return false;
    }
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
// ("Jan 3", "Mar2024"), which spreadsheets read as a date, and the
// Portuguese ones, which a spreadsheet in pt_BR reads ("Set-1", "dez 3",
// "março 5"; "marco" as typed without the cedilla).
bool startsLikeDate(std::string_view text)
{
    if (text.empty() || std::string_view("adfjmnosADFJMNOS").find(text[0]) == std::string_view::npos)
        return false;
    static constexpr std::string_view kMonths[] = {
        "january", "february", "march",    "april",    "may",       "june",         "july",    "august", "september",
        "october", "november", "december", "janeiro",  "fevereiro", "mar\xc3\xa7o", "marco",   "abril",  "maio",
        "junho",   "julho",    "agosto",   "setembro", "outubro",   "novembro",     "dezembro"};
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
    *at++ = 'x';
    for (int i = 0; i < 16; ++i) {
        at[i] = ulv::hexDigit(static_cast<unsigned>(hash.high >> (60 - 4 * i)));
        at[16 + i] = ulv::hexDigit(static_cast<unsigned>(hash.low >> (60 - 4 * i)));
    }
    return at + 32;
}

// The first line of a text, up to its line end.
std::string_view firstLine(std::string_view text)
{
    return text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
}

bool isColumnName(std::string_view cell)
{
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
    return cell == kFileColumn || cell == kVersionColumn || fieldIndex(cell) >= 0;
}

} // namespace

// Where an unquoted cell ends: at the separator, a line end or the end of the text.
std::size_t CsvReader::cellEnd(std::string_view text) const
{
    std::size_t i = 0;
    while (i < text.size() && text[i] != separator_ && text[i] != '\n' && text[i] != '\r')
        ++i;
    return i;
}

char tableSeparator(std::string_view text)
{
    const std::string_view header = firstLine(text);
    if (header.find(',') != std::string_view::npos || header.find(';') == std::string_view::npos)
        return kComma;
    for (std::size_t start = 0; start <= header.size();) {
        const std::size_t end = std::min(header.find(';', start), header.size());
        if (isColumnName(header.substr(start, end - start)))
            return kSemicolon;
        start = end + 1;
    }
    return kComma;
}

std::string fileNameText(std::string_view name)
{
    return ulv::isValidUtf8(name) ? std::string(name) : ulv::cp1252ToUtf8(name);
}

bool fileOfShownName(std::string_view shown, const ulv::CreatureFolder& folder, std::string& file)
{
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    std::string image;
    if (!std::all_of(shown.begin(), shown.end(), ascii) &&
        shown.find_first_of(std::string_view("\0/", 2)) == std::string_view::npos &&
        folder.read(std::string(shown), image) != ENOENT) {
        file = std::string(shown);
        return true;
    }
    file = ulv::utf8ToCp1252(shown);
    return ulv::cp1252ToUtf8(file) == shown;
}

const std::vector<std::string>& tableColumns(bool raw)
{
    static const auto names = [](bool withUnused) {
        std::vector<std::string> out{kFileColumn};
        for (const auto& c : fieldColumns())
            if (withUnused || !c.isKept())
                out.push_back(c.name);
        out.push_back(kVersionColumn);
        return out;
    };
    static const std::vector<std::string> plain = names(false), withUnused = names(true);
    return raw ? withUnused : plain;
}

int fieldIndex(std::string_view column)
{
    return mobColumnIndex(column);
}

std::string versionText(std::string_view image)
{
    std::string text(33, 'x');
    appendVersion(text.data(), image);
    return text;
}

bool isVersionText(std::string_view cell)
{
    return cell.size() == 33 && ulv::asciiLower(cell[0]) == 'x' &&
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

std::string terminalLines(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        end = end == std::string_view::npos ? text.size() : end;
        const std::size_t body = end > 0 && text[end - 1] == '\r' ? end - 1 : end;
        out += ulv::escapeControlText(text.substr(0, body));
        out += text.substr(body, end < text.size() ? end + 1 - body : end - body);
        text.remove_prefix(end < text.size() ? end + 1 : end);
    }
    return out;
}

void appendCsvRow(std::string& out, const std::vector<std::string>& cells, char separator)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i)
            out += separator;
        appendPlainCsvCell(out, cells[i], separator);
    }
    out += "\r\n";
}

std::size_t longestCsvRow()
{
    static const std::size_t longest = [] {
        std::size_t n = 2;
        // A text or hex cell may take an apostrophe and two quotes.
        for (const auto& c : fieldColumns())
            n += 1 + (c.isNumber() ? 11 : 3 * std::size_t(c.field->width) + 3);
        return n + 1 + 33;
    }();
    return longest;
}

// The cells are written into room for the longest row, which is then cut to
// what they took: `ulv creatures apply` writes every row of the folder again
// to compare it with the table's, and its benchmark row ("apply, nothing
// changed", at most 3 times its floor) is not met with a text append per cell.
void appendCsvRow(std::string& out, const std::string& fileName, std::string_view image, bool raw, char separator)
{
    appendCsvCell(out, fileNameText(fileName), separator);
    const std::size_t start = out.size();
    out.resize(start + longestCsvRow());
    char* at = out.data() + start;
    const auto put = [&at](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
    const Mob record = recordOf(image);
    std::string text;
    for (const Column& c : fieldColumns()) {
        if (c.isKept() && !raw)
            continue;
        *at++ = separator;
        if (c.isNumber()) {
            // Most cells of a table are a single digit.
            const long long value = numberOf(c, record);
            if (value >= 0 && value <= 9)
                *at++ = static_cast<char>('0' + value);
            else
                at = std::to_chars(at, at + 20, value).ptr;
        } else if (c.isKept()) {
            // Digits alone ("0909") would be taken for a number.
            const std::string hex = cellOf(c, record);
            if (spreadsheetWouldChange(hex))
                *at++ = '\'';
            put(hex);
        } else {
            text.clear();
            appendCsvCell(text, cellOf(c, record), separator);
            put(text);
        }
    }
    *at++ = separator;
    put(versionText(image));
    put("\r\n");
    out.resize(std::size_t(at - out.data()));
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
            if (rest_.empty() || rest_.front() != separator_)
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
    fields.Fields::emplace_back(kFileColumn, fileNameText(fileName));
    const Mob mob = recordOf(image);
    for (const auto& c : fieldColumns()) {
        if (c.isNumber())
            fields.Fields::emplace_back(c.name, numberOf(c, mob));
        else if (!c.isKept() || raw)
            fields.Fields::emplace_back(c.name, cellOf(c, mob));
    }
    fields.Fields::emplace_back(kVersionColumn, versionText(image));
    return record;
}

bool setField(int field, std::string_view cell, std::string& image, std::string& reason)
{
    static const std::vector<Column>& columns = fieldColumns();
    const Column& c = columns[std::size_t(field)];
    const Field<Mob>& f = *c.field;
    Mob record = recordOf(image);
    switch (f.kind) {
    case FieldKind::Number: {
        const NumberRange range = f.range();
        long long value = 0;
        const char* end = cell.data() + cell.size();
        auto [p, ec] = std::from_chars(cell.data() + (cell.starts_with("+") ? 1 : 0), end, value);
        if (ec != std::errc() || p != end || !range.holds(value)) {
            reason = "'" + ulv::escapeControlText(cell) + "' não é um número inteiro de " + std::to_string(range.min) +
                     " a " + std::to_string(range.max);
            return false;
        }
        f.set(record, c.index, value);
        break;
    }
    case FieldKind::Text: {
        std::string text = ulv::utf8ToCp1252(cell);
        if (ulv::cp1252ToUtf8(text) != cell) {
            reason = "tem caracteres fora do código de página Windows-1252";
            return false;
        }
        if (text.size() > f.size()) {
            reason = "tem " + std::to_string(text.size()) + " bytes; cabem " + std::to_string(f.size());
            return false;
        }
        f.setBytes(record, text);
        break;
    }
    default: {
        // A spreadsheet drops the leading zeros of a cell of digits alone:
        // they are put back.
        const std::size_t digits = 2 * f.size();
        bool ok = !cell.empty() && cell.size() <= digits &&
                  std::all_of(cell.begin(), cell.end(), [](char ch) { return ulv::hexValue(ch) >= 0; });
        if (!ok) {
            reason = "esperado um texto de " + std::to_string(digits) + " dígitos hexadecimais";
            return false;
        }
        const std::string full = std::string(digits - cell.size(), '0') + std::string(cell);
        std::string bytes(f.size(), '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(ulv::hexValue(full[2 * i]) * 16 + ulv::hexValue(full[2 * i + 1]));
        f.setBytes(record, bytes);
        break;
    }
    }
    std::memcpy(image.data(), &record, sizeof record);
    return true;
}

std::vector<std::string> changedFields(std::string_view before, std::string_view after)
{
    const Mob was = recordOf(before), now = recordOf(after);
    std::vector<std::string> changes;
    for (const auto& c : fieldColumns()) {
        const bool same =
            c.isNumber() ? numberOf(c, was) == numberOf(c, now) : c.field->bytes(was) == c.field->bytes(now);
        if (!same)
            changes.push_back(c.name + " " + ulv::escapeControlText(cellOf(c, was)) + " → " +
                              ulv::escapeControlText(cellOf(c, now)));
    }
    return changes;
}

} // namespace ulv::cli
