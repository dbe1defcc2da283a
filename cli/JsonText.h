#pragma once
// The JSON printer of every command: a document laid out as ulv prints it.

#include <nlohmann/json.hpp>

#include <climits>
#include <string>

namespace ulv::cli {

// How a document is laid out: containers down to `expanded` levels get one
// member per line, deeper ones stay on the line of their parent.
struct JsonLayout {
    int expanded = INT_MAX;
    bool spaced = true;             // ", " and ": " inside a line
    bool inlineScalarLists = false; // a list of numbers or texts stays on one line at any level
};

std::string jsonText(const nlohmann::ordered_json& document, const JsonLayout& layout = {});

} // namespace ulv::cli
