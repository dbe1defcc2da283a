#pragma once
// Every creature file of a folder as one table: a row per file, a column per
// field (the names `ulv creature show` uses), so that a spreadsheet can edit
// hundreds of creatures at once and `ulv creatures apply` can take it back.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace ulv::cli {

// The file's name in npc/; the other columns are the record's fields.
inline constexpr const char* kFileColumn = "file";

// Every column in order: the file, then each field of the record in file
// order ("status.level", "equip[3].item", the unused bytes as hex).
const std::vector<std::string>& tableColumns();

// The cells of one file: its name (in UTF-8) and every field of its image.
std::vector<std::string> tableRow(const std::string& fileName, std::string_view image);

// CSV by RFC 4180: cells quoted only where they hold a comma, a quote or a
// line break; CR LF after each row.
void appendCsvRow(std::string& out, const std::vector<std::string>& cells);
// The rows of CSV text, and for each the line it starts on. False, with the
// line in `badLine`, when a quoted cell never ends.
bool parseCsv(std::string_view text, std::vector<std::vector<std::string>>& rows, std::vector<int>& lines,
              int& badLine);

// One table row as a JSON record: numbers as numbers, texts as texts.
nlohmann::ordered_json rowJson(const std::vector<std::string>& cells);

// Sets the field of `column` (a column of tableColumns() other than the
// file's) in the 756-byte image from its cell. False, with the reason, when
// the cell is not a value of the field.
bool setField(std::size_t column, const std::string& cell, std::string& image, std::string& reason);

// "gold 15423 → 5000" for each field that differs between two images.
std::vector<std::string> changedFields(std::string_view before, std::string_view after);

} // namespace ulv::cli
