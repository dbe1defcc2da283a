/*
 * Prints a JSON document as text by recursion: put gives each member a line of its own while the
 * layout allows it, and hands what must stay on one line to oneLine, which leaves keys and plain
 * values to scalar. The text grows in one string passed down the levels, and jsonText ends it with
 * a line break.
 */
#include "cli/JsonText.h"

namespace ulv::cli {

namespace {

using ordered_json = nlohmann::ordered_json;

std::string scalar(const ordered_json& value)
{
    // The replace handler writes U+FFFD for bytes that are not UTF-8, where the default one would
    // throw.
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string oneLine(const ordered_json& value, bool spaced)
{
    if (!spaced || !(value.is_object() || value.is_array()))
        return scalar(value);
    std::string out = value.is_object() ? "{" : "[";
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it, first = false) {
        out += first ? "" : ", ";
        if (value.is_object())
            out += scalar(it.key()) + ": ";
        out += oneLine(*it, spaced);
    }
    return out + (value.is_object() ? "}" : "]");
}

void put(const ordered_json& value, const JsonLayout& layout, int level, std::string& out)
{
    bool container = value.is_object() || value.is_array();
    bool scalarList = value.is_array() && !value.empty() && !value.front().is_object() && !value.front().is_array();
    if (!container || value.empty() || level >= layout.expanded || (layout.inlineScalarLists && scalarList)) {
        out += oneLine(value, layout.spaced);
        return;
    }
    // Members of level 0 stand 2 spaces in, those of level 1 stand 4; the closing bracket takes
    // two fewer.
    const std::string indent(2 * static_cast<std::size_t>(level + 1), ' ');
    out += value.is_object() ? "{\n" : "[\n";
    for (auto it = value.begin(); it != value.end();) {
        out += indent;
        if (value.is_object())
            out += scalar(it.key()) + ": ";
        put(*it, layout, level + 1, out);
        out += ++it != value.end() ? ",\n" : "\n";
    }
    out += indent.substr(2) + (value.is_object() ? "}" : "]");
}

} // namespace

std::string jsonText(const ordered_json& document, const JsonLayout& layout)
{
    std::string out;
    put(document, layout, 0, out);
    return out + "\n";
}

} // namespace ulv::cli
