#pragma once
// The item store: the item list in memory, in file order under the position
// keys 0..n-1, read from and written to the file the user chose. Each
// operation that can fail returns its plain result and clears lastError()
// as it starts; when it fails, lastError() says why.

#include "items/Item.h"
#include "items/ItemCsv.h"
#include "platform/Counted.h"
#include "platform/Progress.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>

namespace ulv {

class Items {
public:
    // The item list of the working folder.
    static constexpr char kDefaultPath[] = "./itemlist.csv";

    // Records the layout (0 ".Csv", 1 ".Bin", 2 ".XmL") and the path. Nothing
    // is read. (The server version the page offers changes no reader or
    // writer, so the store does not take it.)
    void setSource(std::uint8_t layout, const std::string& path);
    // Drops every record, then reads `path` with the reader of `layout`. Its
    // count is the number of item lines taken for layout 0 (0 also when the
    // file cannot be opened or read to its end, or is over the size limit of
    // ListSize.h, refused unread: not ok then, with no record
    // kept and lastError() saying why), -1 for every other layout, which has
    // no reader (not ok either). `progress` follows the reading of the file
    // (see TextReader::open).
    Counted load(const Progress& progress = {});
    // A new record with this item number and everything else empty, entered
    // under the next position key.
    Item* add(int number);
    // Drops the record under the highest key, the one the last add made (an
    // undone "Novo"); false when there is none.
    bool dropLast();
    // The record under a position key, or null.
    Item* find(int key);
    // The key of the first record after the key `after` for which `wanted`
    // is true, going on from the first record after the last; -1 when there
    // is none. With an `after` of -1 the walk starts at the first.
    int findNext(int after, const std::function<bool(const Item&)>& wanted) const;
    // The number for a new item (item numbers start at 1): one above the
    // highest number in use, 1 for an empty list; when that would pass the
    // largest number, the lowest one that is free.
    std::int32_t nextFreeNumber() const;
    // Writes every record, in key order and in the written comma-separated
    // layout, to a new file named path + "[seconds]" through a safe
    // replacement. An existing file of that name is never replaced: the next
    // free second names the new one. Ok when the file was written
    // completely (when not, lastError() says why and no file is left
    // behind); its count is the number of records held, written or not.
    // In the read layout, the server's, a record that its line would not
    // give back whole (see appendReadLayoutLine) fails the save before
    // anything is written.
    Counted save(ItemListLayout layout = ItemListLayout::written);

    // The file the last save wrote (or tried to).
    const std::string& lastSavedFile() const { return lastSavedFile_; }
    // Why the last load or save failed, in Portuguese; empty when it did not.
    const std::string& lastError() const { return lastError_; }
    // Whether the last load refused the list for its size, unread.
    bool refusedForSize() const { return refusedForSize_; }

    std::uint8_t layout() const { return layout_; }
    // Position key -> record; pointers stay valid until the next load.
    const std::map<int, Item>& items() const { return items_; }
    const std::string& path() const { return path_; }
    void setPath(const std::string& listPath) { path_ = listPath; }
    // Names the saved files; tests set their own.
    void setClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

private:
    std::uint8_t layout_ = 0;
    std::map<int, Item> items_;
    std::string path_;
    std::function<std::time_t()> clock_ = [] { return std::time(nullptr); };
    std::string lastSavedFile_;
    std::string lastError_;
    bool refusedForSize_ = false;

    // The comma-separated reader: adds the file's item lines in file order
    // and counts them. A list this editor saved (see readSavedItemList) is
    // read by the written layout, any other by the read layout.
    Counted readCsv(const Progress& progress);
};

} // namespace ulv
