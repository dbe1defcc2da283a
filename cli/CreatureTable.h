#pragma once
// Every creature file of a folder as one table: a row per file, a column per
// field (the names `ulv creature show` uses), so that a spreadsheet can edit
// hundreds of creatures at once and `ulv creatures apply` can take it back.

#include <nlohmann/json.hpp>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ulv::cli {

// The file's name in npc/; the other columns are the record's fields.
inline constexpr const char* kFileColumn = "file";

// Every column in order: the file, then each field of the record in file
// order ("status.level", "equip[3].item", the unused bytes as hex).
const std::vector<std::string>& tableColumns();

// CSV by RFC 4180: cells quoted only where they hold a comma, a quote or a
// line break; CR LF after each row.
void appendCsvRow(std::string& out, const std::vector<std::string>& cells);
// The row of one file, its name (in UTF-8) and every field of its image, as
// appendCsvRow would append it.
void appendCsvRow(std::string& out, const std::string& fileName, std::string_view image);
// The most bytes such a row takes after its file's cell, its line end included.
std::size_t longestCsvRow();

// The rows of CSV text, one at a time.
class CsvReader {
public:
    explicit CsvReader(std::string_view text) : rest_(text) {}
    // The next row that is not blank, and the line it starts on; false at
    // the end, or (with failed()) at a quoted cell that never ends. The
    // cells stay valid until the next call.
    bool next(std::vector<std::string_view>& cells, int& line);
    bool failed() const { return failed_; }
    int line() const { return line_; }
    // The first cell of the next row when it is not quoted, without taking
    // the row; empty when it is quoted or blank.
    std::string_view plainFirstCell() const;
    // Takes the next row when it is exactly `row` (its cells, without the
    // line end): a row the table holds just as it was written needs no
    // splitting into cells.
    bool skipRow(std::string_view row);

private:
    std::string_view rest_;
    std::deque<std::string> unquoted_; // the quoted cells of the row, without their quotes
    int line_ = 1;
    bool failed_ = false;
};

// One file's record for a JSON table: numbers as numbers, texts as texts.
nlohmann::ordered_json rowJson(const std::string& fileName, std::string_view image);

// Sets the field of `column` (a column of tableColumns() other than the
// file's) in the 756-byte image from its cell. False, with the reason, when
// the cell is not a value of the field.
bool setField(std::size_t column, std::string_view cell, std::string& image, std::string& reason);

// "gold 15423 → 5000" for each field that differs between two images.
std::vector<std::string> changedFields(std::string_view before, std::string_view after);

} // namespace ulv::cli
