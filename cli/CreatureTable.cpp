#include "cli/CreatureTable.h"

#include "cli/CreatureJson.h"
#include "creatures/MobFields.h"
#include "platform/CharClass.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace ulv::cli {

namespace {

// One leaf of the record's layout: a single number, a text, or a run of unused bytes.
struct Column {
    std::string name;
    LayoutKind kind;
    std::size_t offset;
    int width;     // bytes of a number; bytes of a text or an unused run
    bool isSigned;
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

bool needsQuotes(const std::string& cell) { return cell.find_first_of(",\"\r\n") != std::string::npos; }

} // namespace

const std::vector<std::string>& tableColumns()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out{kFileColumn};
        for (const auto& c : fieldColumns())
            out.push_back(c.name);
        return out;
    }();
    return names;
}

std::vector<std::string> tableRow(const std::string& fileName, std::string_view image)
{
    std::vector<std::string> cells;
    cells.reserve(fieldColumns().size() + 1);
    cells.push_back(ulv::cp1252ToUtf8(fileName));
    for (const auto& c : fieldColumns())
        cells.push_back(cellOf(c, image));
    return cells;
}

void appendCsvRow(std::string& out, const std::vector<std::string>& cells)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i)
            out += ',';
        if (!needsQuotes(cells[i])) {
            out += cells[i];
            continue;
        }
        out += '"';
        for (char ch : cells[i])
            out.append(ch == '"' ? 2 : 1, ch);
        out += '"';
    }
    out += "\r\n";
}

bool parseCsv(std::string_view text, std::vector<std::vector<std::string>>& rows, std::vector<int>& lines,
              int& badLine)
{
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        std::vector<std::string> row;
        const int start = line;
        for (;;) {
            std::string cell;
            if (i < text.size() && text[i] == '"') {
                for (++i;; ++i) {
                    if (i >= text.size()) {
                        badLine = start;
                        return false;
                    }
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            cell += '"';
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    line += text[i] == '\n';
                    cell += text[i];
                }
            }
            while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                cell += text[i++];
            row.push_back(std::move(cell));
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        if (i < text.size() && text[i] == '\r')
            ++i;
        if (i < text.size() && text[i] == '\n')
            ++i;
        ++line;
        // A blank line (a spreadsheet's last one) is no row.
        if (row.size() == 1 && row[0].empty())
            continue;
        rows.push_back(std::move(row));
        lines.push_back(start);
    }
    return true;
}

nlohmann::ordered_json rowJson(const std::vector<std::string>& cells)
{
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    const auto& names = tableColumns();
    const auto& fields = fieldColumns();
    record[names[0]] = cells[0];
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].kind == LayoutKind::Integer)
            record[names[i + 1]] = std::stoll(cells[i + 1]);
        else
            record[names[i + 1]] = cells[i + 1];
    }
    return record;
}

bool setField(std::size_t column, const std::string& cell, std::string& image, std::string& reason)
{
    const Column& c = fieldColumns().at(column - 1);
    unsigned char* at = reinterpret_cast<unsigned char*>(image.data()) + c.offset;
    switch (c.kind) {
    case LayoutKind::Integer: {
        const int bits = 8 * c.width;
        const long long lo = c.isSigned ? -(1ll << (bits - 1)) : 0;
        const long long hi = c.isSigned ? (1ll << (bits - 1)) - 1 : (1ll << bits) - 1;
        long long value = 0;
        const char* end = cell.data() + cell.size();
        auto [p, ec] = std::from_chars(cell.data() + (cell.starts_with("+") ? 1 : 0), end, value);
        if (ec != std::errc() || p != end || value < lo || value > hi) {
            reason = "'" + cell + "' não é um número inteiro de " + std::to_string(lo) + " a " + std::to_string(hi);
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
        bool ok = cell.size() == std::size_t(2 * c.width) &&
                  std::all_of(cell.begin(), cell.end(), [](char ch) { return ulv::hexValue(ch) >= 0; });
        if (!ok) {
            reason = "esperado um texto de " + std::to_string(2 * c.width) + " dígitos hexadecimais";
            return false;
        }
        for (int i = 0; i < c.width; ++i)
            at[i] = static_cast<unsigned char>(ulv::hexValue(cell[std::size_t(2 * i)]) * 16 +
                                               ulv::hexValue(cell[std::size_t(2 * i + 1)]));
        return true;
    }
    }
}

std::vector<std::string> changedFields(std::string_view before, std::string_view after)
{
    std::vector<std::string> changes;
    for (const auto& c : fieldColumns()) {
        if (std::memcmp(before.data() + c.offset, after.data() + c.offset, std::size_t(c.width)) != 0)
            changes.push_back(c.name + " " + cellOf(c, before) + " → " + cellOf(c, after));
    }
    return changes;
}

} // namespace ulv::cli
