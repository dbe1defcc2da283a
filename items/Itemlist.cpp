#include "items/Itemlist.h"

#include "items/ItemCsv.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// The saved file goes out in pieces of about this size, put together in one
// buffer that is used again for each piece: a large list never sits whole in
// memory a second time, and the buffer stays in the cache.
constexpr std::size_t kPieceSize = 64 * 1024;

// The piece being put together. Each line first asks for room for its
// longest form; a line longer than a piece makes the buffer grow.
class FileBuffer {
public:
    explicit FileBuffer(std::size_t capacity)
        : data_(std::make_unique_for_overwrite<char[]>(capacity)), capacity_(capacity) {}

    char* room(std::size_t bytes)
    {
        if (capacity_ - size_ < bytes) {
            std::size_t capacity = std::max(2 * capacity_, size_ + bytes);
            auto data = std::make_unique_for_overwrite<char[]>(capacity);
            std::memcpy(data.get(), data_.get(), size_);
            data_ = std::move(data);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    std::string_view bytes() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

} // namespace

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
    lastSavedFile_ = savedFileName(path, static_cast<long long>(std::time(nullptr)));
    ulv::SafeWriter file(lastSavedFile_);
    FileBuffer text(kPieceSize);
    bool ok = true;
    for (auto it = items.begin(); ok && it != items.end(); ++it) {
        const std::size_t bound = itemLineBound(it->second);
        if (text.size() > 0 && text.size() + bound > kPieceSize) {
            ok = file.write(text.bytes());
            text.clear();
        }
        text.commit(writeItemLine(text.room(bound), it->second));
    }
    lastSaveFailed_ = !(ok && file.write(text.bytes()) && file.commit());
    return lastSaveFailed_ ? -1 : static_cast<int>(items.size());
}
