#pragma once
// A creature file as text: every field of the 756-byte image by its record
// name, as JSON (which `ulv creature pack` takes back byte for byte) and as a
// plain listing.

#include "cli/Output.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace ulv::cli {

// A fixed-width text field in UTF-8: the text up to its terminator, or all its
// bytes (zeros included) when bytes after the terminator are not zero, so
// that every image comes back whole.
std::string fixedText(const unsigned char* at, std::size_t size);
// Bytes as lower-case hexadecimal digits, two per byte.
std::string hexText(const unsigned char* at, int count);

// The JSON document of a 756-byte image, fields in file order.
nlohmann::ordered_json creatureToJson(std::string_view image);

// The 756-byte image a document describes. Every field must be present, known
// and within its type's range; otherwise false, with one message per faulty
// field (naming it) in `errors`.
bool creatureFromJson(const nlohmann::json& document, std::string& image, std::vector<std::string>& errors);

// The document as JSON text: one field per line, one item slot per line.
inline constexpr JsonLayout kCreatureJsonLayout{.expanded = 2, .spaced = false, .inlineScalarLists = true};

// The document as a plain listing: one "field value" line per field.
std::string plainText(const nlohmann::ordered_json& document);

} // namespace ulv::cli
