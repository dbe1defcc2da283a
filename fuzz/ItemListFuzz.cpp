// The item list reader and writer on any bytes as the item list. The reader
// must give records the writer can put back one per line, and the saved file
// must hold exactly the lines the writer makes.

#include "FuzzSupport.h"
#include "items/ItemCsv.h"
#include "items/Items.h"

#include <cstdint>
#include <cstdio>

using namespace ulv;

namespace {

// A field the reader took never holds a separator or the end of its line.
void checkField(const std::string& text)
{
    FUZZ_CHECK(!text.empty());
    FUZZ_CHECK(text.find_first_of(std::string_view(" ,\n\0", 4)) == std::string::npos);
}

// Every line of the written layout ends in CR LF and holds no other line feed;
// true when each one also fits in one read of the reader.
bool checkWrittenLines(std::string_view bytes, std::size_t lines)
{
    bool fitsOneRead = true;
    std::size_t count = 0;
    for (std::size_t start = 0; start < bytes.size(); ++count) {
        std::size_t lf = bytes.find('\n', start);
        FUZZ_CHECK(lf != std::string_view::npos && lf > start && bytes[lf - 1] == '\r');
        fitsOneRead = fitsOneRead && lf - start <= kItemLineBuffer - 1;
        start = lf + 1;
    }
    FUZZ_CHECK(count == lines);
    return fitsOneRead;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::enterScratchFolder();
    fuzz::writeFile("itemlist.csv", std::string_view(reinterpret_cast<const char*>(data), size));

    Items store;
    store.setSource(0, "itemlist.csv");
    int taken = store.load().count;
    FUZZ_CHECK(taken >= 0 && static_cast<std::size_t>(taken) == store.items().size());
    // A list in the layout the editor saves is read by that layout, whose
    // fields hold what the writer put there; the rules below are the read
    // layout's.
    std::map<int, Item> written;
    const bool savedList = readSavedItemList("itemlist.csv", written);
    FUZZ_CHECK(!savedList || written == store.items());
    int key = 0;
    std::string expected;
    for (const auto& [k, item] : store.items()) {
        FUZZ_CHECK(k == key++);
        if (!savedList) {
            FUZZ_CHECK(item.number >= 1 && item.meshId == 0);
            if (!item.name.empty())
                checkField(item.name);
            for (const auto& add : item.adds)
                checkField(add.first);
        }
        appendItemLine(expected, item);
    }
    bool fitsOneRead = checkWrittenLines(expected, store.items().size());

    FUZZ_CHECK(store.save().count == taken && store.lastError().empty());
    std::string saved;
    FUZZ_CHECK(fuzz::readFile(store.lastSavedFile(), saved) && saved == expected);

    // A written line has its item number first, so each one that fits in one
    // read comes back as one item with that number.
    if (fitsOneRead) {
        Items again;
        again.setSource(0, store.lastSavedFile());
        FUZZ_CHECK(again.load().count == taken);
        for (const auto& [k, item] : store.items())
            FUZZ_CHECK(again.items().at(k).number == item.number);
    }
    std::remove(store.lastSavedFile().c_str());
    return 0;
}
