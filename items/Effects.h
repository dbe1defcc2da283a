#pragma once
// The effect table: the effect names (and numbers) that the "#define" lines
// of ItemEffect.h give. The item page offers these names for an item's adds.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace ulv {

class Effects {
public:
    // The effect header of the working folder.
    static constexpr char kDefaultPath[] = "ItemEffect.h";

    // A header of effect names holds a few kilobytes. A larger file than
    // this is refused by its size before any of it is read, so that a huge
    // one neither stalls the reading nor fills the memory.
    static constexpr std::size_t kMaxFileSize = std::size_t(16) << 20;

    // Adds the definitions of the header at `path` to names() (a repeated
    // name takes the later value). -1 when the file cannot be opened or read
    // whole, or holds more than kMaxFileSize bytes, with names() unchanged
    // and lastError() saying why (cleared as each read starts); otherwise
    // the number of names held afterwards.
    int read(const std::string& path = kDefaultPath);
    // Why the last read gave -1, in Portuguese; empty when it did not.
    const std::string& lastError() const { return lastError_; }
    // Whether the last read gave -1 because the file is over kMaxFileSize.
    bool refusedForSize() const { return refusedForSize_; }

    // One read of at most 254 characters: true, with the name (a view into
    // `line`) and the value cut to 16 bits, when it is a "#define NAME VALUE"
    // line. Tokens are split at spaces only, so a tab stays inside its token
    // and the line feed stays on the last one.
    static bool parseLine(std::string_view line, std::string_view& name, short& value);

    // Effect name -> number, in name order.
    const std::map<std::string, short>& names() const { return names_; }

private:
    std::map<std::string, short> names_;
    std::string lastError_;
    bool refusedForSize_ = false;
};

} // namespace ulv
