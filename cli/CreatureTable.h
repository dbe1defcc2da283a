#pragma once
// Every creature file of a folder as one table: a row per file, a column per
// field (the names `ulv creature show` uses), so that a spreadsheet can edit
// hundreds of creatures at once and `ulv creatures apply` can take it back.

#include <nlohmann/json.hpp>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ulv {
class CreatureFolder;
}

namespace ulv::cli {

// The file's name in npc/, first; the record's fields; then the version of
// the file the row was made from.
inline constexpr const char* kFileColumn = "file";
inline constexpr const char* kVersionColumn = "version";

// Every column of a table in order: the file, each field of the record in
// file order ("status.level", "equip[3].item"; with `raw` the unused bytes
// too, as hex), the version.
const std::vector<std::string>& tableColumns(bool raw);

// The field of a column name (an index for setField), or -1 for a name that
// is no field's (the file and version columns included).
int fieldIndex(std::string_view column);

// The version of a file's bytes as its table cell shows it: "x" and the
// 32 hex digits of their XXH3 (128 bits). The letter keeps a spreadsheet
// from taking it for a number.
std::string versionText(std::string_view image);
// Whether a cell is such a version (any case of the hex digits).
bool isVersionText(std::string_view cell);

// The cell separator of a CSV table: ',' by RFC 4180, or ';', which the
// spreadsheets of a locale whose decimal mark is the comma (pt_BR) read and
// write.
inline constexpr char kComma = ',';
inline constexpr char kSemicolon = ';';

// Whether a spreadsheet would read a text cell as other than that text: a
// formula (a cell that is no plain number and starts with '=', '+', '-',
// '@', a tab or a CR), a number, date, time, percentage or truth value, or
// a cell that starts with the apostrophe of this escape. Such a cell goes
// into a CSV table after an apostrophe, which spreadsheets take for "text".
// Dates are read with the English and the Portuguese month names ("Jan 3",
// "Set-1", "dez 3", "janeiro 5"), as a spreadsheet in pt_BR reads them; a
// decimal comma ("1,5") starts with a digit, as every number does.
bool spreadsheetWouldChange(std::string_view text);
// A CSV cell as read back: without the apostrophe of that escape.
std::string_view unescapedCell(std::string_view cell);

// The separator of a CSV table, told by its header (the text after any
// byte-order mark): ';' when its first line holds no comma, holds a ';' and
// a known column name (`file`, `version` or a field's) between them. No
// column name a table can use holds either character, and a header that
// is one column for ',' can be no table, so no ',' table is read otherwise.
char tableSeparator(std::string_view text);

// A file name of npc/ as a table, a message or a check shows it: in the
// encoding it has on disk, UTF-8 when it is valid UTF-8 (a folder filled on
// another system), the files' code page (Windows-1252) otherwise.
std::string fileNameText(std::string_view name);
bool isValidUtf8(std::string_view text);
// The file of npc/ a shown name (a table's `file` cell) means: the name as
// it is when a file of those bytes is in `folder`, its Windows-1252 form
// otherwise. False when the name is neither.
bool fileOfShownName(std::string_view shown, const CreatureFolder& folder, std::string& file);

// A table as a terminal shows it: each line escaped (see ControlText.h),
// its line end (LF or CR LF) kept, so that no name or cell steers the
// terminal. A table that goes to a file or a pipe keeps its bytes.
std::string terminalLines(std::string_view text);

// CSV by RFC 4180: cells quoted only where they hold the separator, a quote
// or a line break; CR LF after each row.
void appendCsvRow(std::string& out, const std::vector<std::string>& cells, char separator = kComma);
// The row of one file, its name (as fileNameText shows it), every field of
// its image (the unused bytes with `raw`) and its version, as appendCsvRow
// would append it with text cells escaped as above.
void appendCsvRow(std::string& out, const std::string& fileName, std::string_view image, bool raw,
                  char separator = kComma);
// The most bytes such a row takes after its file's cell, its line end included.
std::size_t longestCsvRow();

// The rows of CSV text, one at a time.
class CsvReader {
public:
    explicit CsvReader(std::string_view text, char separator = kComma) : rest_(text), separator_(separator) {}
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
    std::size_t cellEnd(std::string_view text) const;

    std::string_view rest_;
    char separator_;
    std::deque<std::string> unquoted_; // the quoted cells of the row, without their quotes
    int line_ = 1;
    bool failed_ = false;
};

// One file's record for a JSON table: numbers as numbers, texts as texts.
nlohmann::ordered_json rowJson(const std::string& fileName, std::string_view image, bool raw);

// Sets the field `field` (see fieldIndex) in the 756-byte image from its
// cell. False, with the reason, when the cell is not a value of the field.
// Hex cells may have lost their leading zeros.
bool setField(int field, std::string_view cell, std::string& image, std::string& reason);

// "gold 15423 → 5000" for each field that differs between two images.
std::vector<std::string> changedFields(std::string_view before, std::string_view after);

} // namespace ulv::cli
