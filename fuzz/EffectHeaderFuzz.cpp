// The effect table reader on any bytes as ItemEffect.h.

#include "FuzzSupport.h"
#include "items/Effects.h"

#include <cstdint>

using namespace ulv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::enterScratchFolder();
    fuzz::writeFile("ItemEffect.h", std::string_view(reinterpret_cast<const char*>(data), size));

    Effects table;
    int count = table.read("ItemEffect.h");
    FUZZ_CHECK(count >= 0 && static_cast<std::size_t>(count) == table.names().size());
    for (const auto& [name, value] : table.names()) {
        (void)value;
        // A name is one token of one read: never empty, no blank, no zero
        // byte, and no longer than a read.
        FUZZ_CHECK(!name.empty() && name.size() < 254);
        FUZZ_CHECK(name.find(' ') == std::string::npos && name.find('\0') == std::string::npos);
    }
    // Reading the same header again adds no name and changes no value.
    auto before = table.names();
    FUZZ_CHECK(table.read("ItemEffect.h") == count && table.names() == before);
    return 0;
}
