#pragma once
// The effect table: the effect names (and numbers) that the "#define" lines
// of ItemEffect.h give. The item page offers these names for an item's adds.

#include <map>
#include <string>
#include <string_view>

namespace ulv {

class Effects {
public:
    // The effect header of the working folder.
    static constexpr char kDefaultPath[] = "ItemEffect.h";

    static Effects* instance();

    // Adds the definitions of the header at `path` to `names` (a repeated
    // name takes the later value). -1 when the file cannot be opened, with
    // `names` unchanged; otherwise the number of names held afterwards.
    int read(const std::string& path = kDefaultPath);

    // One read of at most 254 characters: true, with the name (a view into
    // `line`) and the value cut to 16 bits, when it is a "#define NAME VALUE"
    // line. Tokens are split at spaces only, so a tab stays inside its token
    // and the line feed stays on the last one.
    static bool parseLine(std::string_view line, std::string_view& name, short& value);

    std::map<std::string, short> names;
};

} // namespace ulv
