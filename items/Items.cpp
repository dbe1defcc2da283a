#include "items/Items.h"

#include "items/ItemCsv.h"
#include "platform/ListSize.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>
#include <vector>

namespace ulv {

void Items::setSource(std::uint8_t newLayout, const std::string& newPath)
{
    layout_ = newLayout;
    path_ = newPath;
}

Counted Items::load(const Progress& progress)
{
    lastError_.clear();
    refusedForSize_ = false;
    eraseInBatches(items_, progress);
    if (layout_ == 0)
        return readCsv(progress);
    // The binary and XML layouts have no reader.
    lastError_ = "não há leitor para este formato";
    return {false, -1};
}

Item* Items::add(int number)
{
    int key = static_cast<int>(items_.size());
    auto it = items_.emplace_hint(items_.end(), key, Item{});
    it->second.number = number;
    return &it->second;
}

bool Items::dropLast()
{
    if (items_.empty())
        return false;
    items_.erase(std::prev(items_.end()));
    return true;
}

Item* Items::find(int key)
{
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : &it->second;
}

int Items::findNext(int after, const std::function<bool(const Item&)>& wanted) const
{
    for (auto it = items_.upper_bound(after); it != items_.end(); ++it)
        if (wanted(it->second))
            return it->first;
    for (auto it = items_.begin(); it != items_.end() && it->first <= after; ++it)
        if (wanted(it->second))
            return it->first;
    return -1;
}

std::int32_t Items::nextFreeNumber() const
{
    std::int32_t highest = 0;
    for (const auto& [key, item] : items_)
        highest = std::max(highest, item.number);
    if (highest < std::numeric_limits<std::int32_t>::max())
        return highest + 1;
    std::vector<std::int32_t> used;
    used.reserve(items_.size());
    for (const auto& [key, item] : items_)
        used.push_back(item.number);
    std::sort(used.begin(), used.end());
    std::int32_t free = 1;
    for (const std::int32_t number : used) {
        if (number > free)
            break;
        if (number == free)
            ++free;
    }
    return free;
}

Counted Items::readCsv(const Progress& progress)
{
    TextReader file;
    if (!file.open(path_, progress)) {
        lastError_ = file.lastError();
        return {false, 0};
    }
    // A list over the size limit is refused before any of it is read.
    lastError_ = listSizeRefusal(file.size());
    if (!lastError_.empty()) {
        refusedForSize_ = true;
        return {false, 0};
    }
    // A list this editor saved is read by the layout it was written in, so
    // that it shows what was saved and saves again to the same bytes.
    if (readSavedItemList(path_, items_, progress))
        return {true, static_cast<int>(items_.size())};
    int taken = 0;
    std::string_view line;
    while (file.readLine(line, kItemLineBuffer)) {
        // Each line is read straight into a new record under the next key,
        // which is taken out again when the line is dropped.
        const std::size_t before = items_.size();
        auto it = items_.try_emplace(items_.end(), static_cast<int>(before));
        if (items_.size() == before) {
            // The key is held already: the record is replaced only by an item.
            Item parsed;
            if (parseItemText(line, parsed)) {
                it->second = std::move(parsed);
                ++taken;
            }
        } else if (parseItemText(line, it->second)) {
            ++taken;
        } else {
            items_.erase(it);
        }
    }
    if (file.failed()) {
        // The disk failed before the end: the list is not taken in part,
        // just as a file that cannot be opened gives no record.
        lastError_ = file.lastError();
        eraseInBatches(items_, progress);
        return {false, 0};
    }
    return {true, taken};
}

namespace {

// Why a record cannot go into the read layout, in Portuguese; the record is
// named by its line and number, as its name may be what is at fault.
std::string readLayoutRefusal(int line, const Item& item, const ReadLayoutFault& fault)
{
    const std::string which = "o item " + std::to_string(item.number) + ", na linha " + std::to_string(line) + ",";
    switch (fault.kind) {
    case ReadLayoutFault::Kind::numberBelowOne:
        return which + " tem número menor que 1, e o servidor descarta essa linha";
    case ReadLayoutFault::Kind::emptyName:
        return which + " não tem nome, e no layout do servidor a coluna seguinte tomaria o seu lugar";
    case ReadLayoutFault::Kind::nameSeparator:
        return which + " tem espaço ou vírgula no nome, que no layout do servidor separam as colunas";
    case ReadLayoutFault::Kind::addSeparator:
        return which + " tem espaço ou vírgula no nome de um efeito, que no layout do servidor separam as colunas";
    case ReadLayoutFault::Kind::lineTooLong:
        return which + " teria " + std::to_string(fault.length) + " caracteres, e o servidor lê no máximo " +
               std::to_string(kItemLineBuffer - 1) + " de uma vez";
    }
    return {};
}

} // namespace

Counted Items::save(ItemListLayout layout)
{
    // A file saved before under the same name, in this second or by a clock
    // that was set back, is kept: the next free second names this one.
    const long long now = static_cast<long long>(clock_());
    auto nameOf = [this](long long seconds) { return savedFileName(path_, seconds); };
    const Counted result{false, static_cast<int>(items_.size())};
    // The read layout is checked whole before a file is made.
    std::string text;
    if (layout == ItemListLayout::read) {
        std::vector<ReadLayoutFault> faults;
        int line = 0;
        for (const auto& [key, item] : items_) {
            ++line;
            appendReadLayoutLine(text, item, faults);
            if (!faults.empty()) {
                lastSavedFile_ = nameOf(now);
                lastError_ = readLayoutRefusal(line, item, faults.front());
                return result;
            }
        }
    }
    SafeWriter file(nameOf(now), FileKind::newFile);
    const bool ok = layout == ItemListLayout::read
                        ? file.write(text)
                        : writeItemLines(items_, [&](std::string_view piece) { return file.write(piece); });
    if (ok)
        file.commitNew(nameOf, now);
    lastSavedFile_ = file.path();
    lastError_ = file.lastError();
    return {lastError_.empty(), result.count};
}

} // namespace ulv
