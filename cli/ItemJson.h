#pragma once
// The item list as JSON: every record with every field, in list order.
// `ulv items pack` takes the document back and writes it in either layout:
// the written one, with the editor's own writer, or the read one, which the
// editor and the server read back into the same records.

#include "cli/Output.h"
#include "items/Item.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ulv::cli {

// For each record key, the names of its adds in the order the line or the
// document gives them; a record without one has its adds in name order.
using AddOrder = std::map<int, std::vector<std::string>>;

// Reads the list as the editor does (a record per line the reader keeps,
// under the keys 0, 1, ...), with the order of each line's adds. False when
// the file cannot be read.
bool readItemList(const std::string& path, std::map<int, Item>& items, AddOrder& order);

// {"items": [...]}, records in key order, adds in the given order.
nlohmann::ordered_json itemsToJson(const std::map<int, Item>& items, const AddOrder& order = {});

// The order of each record's adds in a document that itemsFromJson took.
AddOrder addOrderOf(const nlohmann::ordered_json& document);

// The records a document describes, under the keys 0, 1, ... in list order.
// Every field must be present, known and within its type's range; otherwise
// false, with one message per faulty field in `errors`.
bool itemsFromJson(const nlohmann::json& document, std::map<int, Item>& items, std::vector<std::string>& errors);

// The list in the read layout, as it goes to disk (CR LF). False, with one
// message per record that this layout cannot give back (an item number below
// 1, a name or add name that is empty or holds a separator, a line longer
// than one read), when any cannot. A meshId other than 0, which the layout
// has no column for, only adds a message to `warnings`.
bool readLayoutText(const std::map<int, Item>& items, const AddOrder& order, std::string& text,
                    std::vector<std::string>& errors, std::vector<std::string>& warnings);

// The document as JSON text: one record per line.
inline constexpr JsonLayout kItemsJsonLayout{.expanded = 2, .spaced = true, .inlineScalarLists = true};

// The document as a plain listing: one record per line.
std::string itemsPlainText(const nlohmann::ordered_json& document);

} // namespace ulv::cli
