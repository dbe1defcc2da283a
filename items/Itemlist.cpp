#include "items/Itemlist.h"

#include "items/ItemCsv.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"

#include <ctime>
#include <memory>

Itemlist* Itemlist::instance()
{
    static Itemlist* store = new Itemlist;
    return store;
}

void Itemlist::setSource(std::uint8_t newLayout, std::uint8_t newVersion, const std::string& newPath)
{
    layout = newLayout;
    version = newVersion;
    path = newPath;
}

int Itemlist::load()
{
    items.clear();
    switch (layout) {
    case 0: return readCsv();
    default: return -1; // the binary and XML layouts have no reader
    }
}

Item_t* Itemlist::add(int number)
{
    int key = static_cast<int>(items.size());
    auto it = items.emplace_hint(items.end(), key, Item_t{});
    it->second.number = number;
    return &it->second;
}

Item_t* Itemlist::find(int key)
{
    auto it = items.find(key);
    return it == items.end() ? nullptr : &it->second;
}

int Itemlist::readCsv()
{
    ulv::TextReader file;
    if (!file.open(path))
        return 0;
    int taken = 0;
    std::string line;
    while (file.readLine(line, kItemLineBuffer)) {
        Item_t parsed;
        if (!parseItemLine(line, parsed))
            continue;
        *add(parsed.number) = std::move(parsed);
        ++taken;
    }
    return taken;
}

int Itemlist::save()
{
    // The whole file is built in one buffer and written in one go.
    std::size_t bound = 0;
    for (const auto& [key, item] : items)
        bound += itemLineBound(item);
    auto text = std::make_unique_for_overwrite<char[]>(bound);
    char* end = text.get();
    for (const auto& [key, item] : items)
        end = writeItemLine(end, item);
    lastSavedFile_ = savedFileName(path, static_cast<long long>(std::time(nullptr)));
    lastSaveFailed_ = !ulv::replaceFile(lastSavedFile_, std::string_view(text.get(), static_cast<std::size_t>(end - text.get())));
    return lastSaveFailed_ ? -1 : static_cast<int>(items.size());
}
