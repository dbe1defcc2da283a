/*
 * Compares two folders in three rounds: creatures, spawn entries and items. Each round reads both
 * sides into maps sorted by key, then compareRecords() walks the two maps together and keeps only
 * the records that differ. Fields go through compareField(), which picks the number, text or hex
 * form of a change. A missing file counts as an empty list, a file that is there but cannot be
 * read ends the whole compare, and lesser troubles become warnings.
 */
#include "compare/FolderCompare.h"

#include "creatures/CreatureFolder.h"
#include "creatures/MobColumns.h"
#include "creatures/MobFields.h"
#include "items/ItemFields.h"
#include "items/Items.h"
#include "platform/Hex.h"
#include "platform/LastError.h"
#include "spawns/SpawnList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace ulv {

namespace {

CompareValue numberValue(long long number)
{
    return {CompareValue::Number, number, {}};
}

CompareValue hexValue(std::string_view bytes)
{
    CompareValue value{CompareValue::Hex, 0, {}};
    for (const char byte : bytes)
        appendHexByte(value.text, static_cast<unsigned char>(byte));
    return value;
}

// When there is no zero byte, find() gives npos and the minimum picks the whole size, so a text
// that fills its field is kept entire.
std::string_view beforeZero(std::string_view bytes)
{
    return bytes.substr(0, std::min(bytes.size(), bytes.find('\0')));
}

// Two fixed-width texts that differ: as texts, or as their bytes when the
// texts agree and only the bytes after their end do not.
void addTextChange(std::vector<FieldChange>& changes, std::string name, int column, std::string_view a,
                   std::string_view b)
{
    // "Orc" against "Orca" is shown as texts. "Orc", zero, "x" against "Orc", zero, "y" has equal
    // texts, so all the bytes of both fields are shown as hex; otherwise the change would look
    // like no change.
    const std::string_view textA = beforeZero(a), textB = beforeZero(b);
    if (textA != textB)
        changes.push_back({std::move(name),
                           column,
                           {CompareValue::Text, 0, std::string(textA)},
                           {CompareValue::Text, 0, std::string(textB)}});
    else
        changes.push_back({std::move(name), column, hexValue(a), hexValue(b)});
}

// Adds at most one change, and none when the field is equal. `index` selects the element only for
// numbers; the other kinds are compared by all the bytes that the field gives.
template <typename Record>
void compareField(const Field<Record>& f, int index, const Record& a, const Record& b, std::string name, int column,
                  std::vector<FieldChange>& changes)
{
    if (f.kind == FieldKind::Number) {
        const long long va = f.get(a, index), vb = f.get(b, index);
        if (va != vb)
            changes.push_back({std::move(name), column, numberValue(va), numberValue(vb)});
        return;
    }
    const std::string ba = f.bytes(a), bb = f.bytes(b);
    if (ba == bb)
        return;
    // Kept bytes are shown as hex even when they happen to be readable.
    if (f.kind == FieldKind::Kept)
        changes.push_back({std::move(name), column, hexValue(ba), hexValue(bb)});
    else
        addTextChange(changes, std::move(name), column, ba, bb);
}

// Adds a slash only when needed: "a" and "a/" both give "a/npc/". An empty folder gives the bare
// name, which is relative to the current directory.
std::string inFolder(const std::string& folder, const char* name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Whether something is at `path` (a link that leads nowhere counts, so
// that the reading says why it cannot be read).
bool exists(const std::string& path)
{
    std::error_code ec;
    // Only a clear "not found" counts as absent. Another failure, such as a denied search of the
    // folder, counts as present, so the reading that follows reports it instead of the file
    // passing for a missing one.
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

std::string withReason(const std::string& reason)
{
    return reason.empty() ? "" : ": " + reason;
}

// A merge of two maps in the same key order. With keys 1, 2, 4 in A and 2, 3 in B, it notes 1 as
// only in A, compares 2, then notes 3 as only in B and 4 as only in A.
template <typename Key, typename Record, typename Compare>
void compareRecords(std::map<Key, Record>& a, std::map<Key, Record>& b, ListComparison<Key>& out,
                    const Compare& compare)
{
    auto ia = a.begin();
    auto ib = b.begin();
    while (ia != a.end() || ib != b.end()) {
        // The end tests come before the keys are read, so an iterator that has run out is not
        // dereferenced. The last branch is reached only when both point at equal keys.
        if (ib == b.end() || (ia != a.end() && ia->first < ib->first)) {
            out.differences[ia->first].side = CompareSide::OnlyA;
            ++ia;
        } else if (ia == a.end() || ib->first < ia->first) {
            out.differences[ib->first].side = CompareSide::OnlyB;
            ++ib;
        } else {
            std::vector<FieldChange> changes = compare(ia->second, ib->second);
            // Equal records get no entry, which is what lets find() answer null for them and
            // equal() test for an empty map. For a changed record, `side` stays at its default,
            // Both.
            if (!changes.empty())
                out.differences[ia->first].changes = std::move(changes);
            ++ia;
            ++ib;
        }
    }
}

// Absent on both sides gives Both with `present` false, so two folders that lack the same file
// still count as equal.
void setPresence(bool inA, bool inB, bool& present, CompareSide& file)
{
    present = inA || inB;
    file = inA == inB ? CompareSide::Both : inA ? CompareSide::OnlyA : CompareSide::OnlyB;
}

// ---- creatures ---------------------------------------------------------------

// The creature files of a folder's npc/ by name; none when it has no npc/.
bool readCreatures(const std::string& folder, std::map<std::string, std::string>& images, bool& present,
                   std::string& error)
{
    const std::string path = inFolder(folder, "npc/");
    present = exists(path);
    if (!present)
        return true;
    CreatureFolder npc;
    if (!npc.open(path)) {
        error = "não foi possível ler " + path + withReason(npc.lastError());
        return false;
    }
    // Listing order is the folder's; the map keeps them in name order.
    const bool listed = npc.readAll(
        [&](const std::string& name, const std::string& image) { images.emplace_hint(images.end(), name, image); });
    // The hint at the map's end only saves time when names arrive in order; any other order is
    // still sorted correctly. The reason comes from whyNotRead() here, but from lastError() when
    // opening fails.
    if (!listed) {
        error = "não foi possível ler " + path + withReason(npc.whyNotRead());
        return false;
    }
    return true;
}

// ---- spawn list --------------------------------------------------------------

// The entries of a folder's NPCGener.txt by number (from 0, in file order,
// as the store numbers them), read without the backup that the editor's
// reading writes.
bool readSpawns(const std::string& folder, std::map<int, std::unique_ptr<Spawn>>& entries, bool& present,
                std::vector<std::string>& warnings, std::string& error)
{
    const std::string path = inFolder(folder, "NPCGener.txt");
    present = exists(path);
    if (!present)
        return true;
    // The reader receives a plain pointer to each new entry. Since the vector holds owning
    // pointers, the entries themselves do not move when it grows.
    std::vector<std::unique_ptr<Spawn>> read;
    SpawnReadNotes notes;
    const bool ok = readSpawnList(
        path,
        [&read](int) {
            read.push_back(std::make_unique<Spawn>());
            return read.back().get();
        },
        std::nullopt, {}, &notes);
    if (!ok) {
        error = "não foi possível ler " + path + withReason(lastSystemError());
        return false;
    }
    // A fault in the list is not fatal: the entries that were read are still compared, so some
    // differences may come only from what was passed over.
    if (!notes.fault.empty())
        warnings.push_back(path + " não foi lida inteira (" + notes.fault + "): comparadas as entradas lidas");
    // The key is the position in the file. An entry inserted at position 3 of one list therefore
    // shifts the later ones, and each is compared with its former neighbour.
    for (std::size_t i = 0; i < read.size(); ++i)
        entries.emplace_hint(entries.end(), static_cast<int>(i), std::move(read[i]));
    return true;
}

std::vector<FieldChange> compareSpawns(const std::unique_ptr<Spawn>& a, const std::unique_ptr<Spawn>& b)
{
    std::vector<FieldChange> changes;
    // The -1 says that the change has no creature column; spawn fields are told apart by name
    // alone.
    for (const Field<Spawn>& f : kSpawnFields)
        compareField(f, 0, *a, *b, std::string(f.name), -1, changes);
    return changes;
}

// ---- item list ---------------------------------------------------------------

// The items of a folder's itemlist.csv by number, read as the editor reads
// it (the item store writes nothing on loading). A number given twice
// keeps its later line, as the server does.
bool readItems(const std::string& folder, std::map<int, Item>& items, bool& present, std::vector<std::string>& warnings,
               std::string& error)
{
    const std::string path = inFolder(folder, "itemlist.csv");
    present = exists(path);
    if (!present)
        return true;
    Items list;
    list.setSource(0, path);
    if (!list.load().ok) {
        error = "não foi possível ler " + path + withReason(list.lastError());
        return false;
    }
    // The store's own key, not the item number, separates its lines, so repeated numbers are still
    // there to be counted. A number met three times leaves one item in the map and a warning that
    // says 3.
    std::map<int, int> seen;
    for (const auto& [key, item] : list.items()) {
        items[item.number] = item;
        ++seen[item.number];
    }
    for (const auto& [number, times] : seen)
        if (times > 1)
            warnings.push_back(path + ": o item " + std::to_string(number) + " aparece " + std::to_string(times) +
                               " vezes; vale a última linha");
    return true;
}

std::vector<FieldChange> compareItems(const Item& a, const Item& b)
{
    std::vector<FieldChange> changes;
    if (a == b)
        return changes;
    // The number is skipped because it is the key by which the two items were paired.
    for (const ItemField& f : kItemFields)
        if (f.member != ItemMember(&Item::number))
            compareField<Item>(f, 0, a, b, std::string(f.name), -1, changes);
    // The same merge as in compareRecords(), by add name. An add missing on one side leaves an
    // empty value there, so "absent" against 0 is a change and is not confused with 0 against 0.
    auto ia = a.adds.begin();
    auto ib = b.adds.begin();
    while (ia != a.adds.end() || ib != b.adds.end()) {
        if (ib == b.adds.end() || (ia != a.adds.end() && ia->first < ib->first)) {
            changes.push_back({"adds." + ia->first, -1, numberValue(ia->second), {}});
            ++ia;
        } else if (ia == a.adds.end() || ib->first < ia->first) {
            changes.push_back({"adds." + ib->first, -1, {}, numberValue(ib->second)});
            ++ib;
        } else {
            if (ia->second != ib->second)
                changes.push_back({"adds." + ia->first, -1, numberValue(ia->second), numberValue(ib->second)});
            ++ia;
            ++ib;
        }
    }
    return changes;
}

bool isFolder(const std::string& path, std::string& error)
{
    std::error_code ec;
    // Follows links, unlike exists(), so a link to a folder is accepted as a folder.
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::directory)
        return true;
    error = "não foi possível ler " + path + ": " +
            (status.type() == std::filesystem::file_type::not_found ? std::string("não existe")
                                                                    : std::string("não é uma pasta"));
    return false;
}

} // namespace

const std::vector<std::string>& compareCreatureColumns()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Its order is that of mobColumns(), which compareCreatureImages() also uses for its
    // column numbers.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const MobColumn& c : mobColumns())
            out.push_back(c.name);
        return out;
    }();
    return names;
}

bool readCreatureImages(const std::string& folder, std::map<std::string, std::string>& images, bool& present,
                        std::string& error)
{
    // The results are cleared first, so nothing from an earlier call remains when the folder is
    // refused.
    images.clear();
    present = false;
    error.clear();
    return isFolder(folder, error) && readCreatures(folder, images, present, error);
}

std::vector<FieldChange> compareCreatureImages(std::string_view a, std::string_view b)
{
    std::vector<FieldChange> changes;
    // Besides skipping equal images, this guards the copies below, which read exactly sizeof(Mob)
    // bytes from each view.
    if (a == b || a.size() != sizeof(Mob) || b.size() != sizeof(Mob))
        return changes;
    Mob ra, rb;
    // Copied into real records because a view's bytes need not be aligned for a Mob.
    std::memcpy(&ra, a.data(), sizeof ra);
    std::memcpy(&rb, b.data(), sizeof rb);
    const std::vector<MobColumn>& columns = mobColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        compareField(*columns[i].field, columns[i].index, ra, rb, columns[i].name, static_cast<int>(i), changes);
    return changes;
}

bool compareFolders(const std::string& a, const std::string& b, FolderComparison& result, std::string& error)
{
    result = {};
    error.clear();
    // Both folders are tested before either is read, so a wrong second path is reported without
    // first reading the whole of the first.
    if (!isFolder(a, error) || !isFolder(b, error))
        return false;

    {
        // Each round has its own block, so its maps are freed before the next one loads. A failure
        // in a later round leaves the earlier results in `result`; callers must go by the return
        // value.
        std::map<std::string, std::string> imagesA, imagesB;
        bool inA = false, inB = false;
        if (!readCreatures(a, imagesA, inA, error) || !readCreatures(b, imagesB, inB, error))
            return false;
        result.creaturesA = imagesA.size();
        result.creaturesB = imagesB.size();
        setPresence(inA, inB, result.creatures.present, result.creatures.file);
        compareRecords(imagesA, imagesB, result.creatures, compareCreatureImages);
    }
    {
        std::map<int, std::unique_ptr<Spawn>> entriesA, entriesB;
        bool inA = false, inB = false;
        // The warnings of A come before those of B, and each names its path, so they can share one
        // list.
        if (!readSpawns(a, entriesA, inA, result.warnings, error) ||
            !readSpawns(b, entriesB, inB, result.warnings, error))
            return false;
        setPresence(inA, inB, result.spawns.present, result.spawns.file);
        compareRecords(entriesA, entriesB, result.spawns, compareSpawns);
    }
    {
        std::map<int, Item> itemsA, itemsB;
        bool inA = false, inB = false;
        if (!readItems(a, itemsA, inA, result.warnings, error) || !readItems(b, itemsB, inB, result.warnings, error))
            return false;
        setPresence(inA, inB, result.items.present, result.items.file);
        // compareRecords() needs its maps sorted by the same key; here that is the item number,
        // not the line order.
        compareRecords(itemsA, itemsB, result.items, compareItems);
    }
    return true;
}

} // namespace ulv
