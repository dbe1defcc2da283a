#pragma once
// The compare of two working folders (a server's and its backup, a release,
// a colleague's copy): the creatures of npc/ by file name and field, the
// spawn list by entry and keyword, the item list by item number and field.
// Both folders are only read: no lock is taken and nothing is written in
// them (no Log.log, no spawn backup), so a read-only copy compares as well.
// It reads through the creature folder and the list readers; it holds no
// store and calls none.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ulv {

// Where a record or a file is.
enum class CompareSide { Both, OnlyA, OnlyB };

// A field's value on one side: a number, a text (in the files' code page),
// kept bytes as hex digits, or nothing (an item's add that this side lacks).
struct CompareValue {
    enum Kind { None, Number, Text, Hex };
    Kind kind = None;
    long long number = 0;
    std::string text;

    bool operator==(const CompareValue&) const = default;
};

struct FieldChange {
    std::string field; // "status.level", "MaxNumMob", "gold", "adds.Dano"
    // A creature field's place in compareCreatureColumns(); -1 elsewhere.
    int column = -1;
    CompareValue a, b;
};

// A record that differs: only on one side, or on both with its changed
// fields in field order (an item's adds last, by name).
struct RecordDifference {
    CompareSide side = CompareSide::Both;
    std::vector<FieldChange> changes;
};

// One kind of record compared: the file's presence and the records that
// differ, by key (a creature's file name, an entry's or an item's number).
template <typename Key> struct ListComparison {
    CompareSide file = CompareSide::Both; // Both also when neither side has the file
    bool present = false;                 // whether either side has it
    std::map<Key, RecordDifference> differences;

    bool equal() const { return file == CompareSide::Both && differences.empty(); }
    // The difference of a record, or null when it is the same on both sides
    // (or on neither).
    const RecordDifference* find(const Key& key) const
    {
        auto it = differences.find(key);
        return it == differences.end() ? nullptr : &it->second;
    }
};

struct FolderComparison {
    ListComparison<std::string> creatures; // file: npc/
    ListComparison<int> spawns;            // file: NPCGener.txt
    ListComparison<int> items;             // file: itemlist.csv
    // What was read but not whole, or left out (a spawn list with lines the
    // reader passes over, an item number given twice), in Portuguese.
    std::vector<std::string> warnings;
    std::size_t creaturesA = 0, creaturesB = 0;

    bool equal() const { return creatures.equal() && spawns.equal() && items.equal(); }
};

// The field names of a creature, in file order, as `ulv creatures table`
// names its columns ("name", "status.level", "equip[3].item"), the kept
// bytes ("unused18") included: FieldChange::column indexes this.
const std::vector<std::string>& compareCreatureColumns();

// The differences of two creature images of 756 bytes, field by field.
std::vector<FieldChange> compareCreatureImages(std::string_view a, std::string_view b);

// The creature files of the working folder `folder`'s npc/ by file name, as
// compareFolders reads them (without a lock, writing nothing); `present`
// says whether it has an npc/. False, `error` saying why in Portuguese,
// when the folder or its npc/ cannot be read.
bool readCreatureImages(const std::string& folder, std::map<std::string, std::string>& images, bool& present,
                        std::string& error);

// Compares the working folders `a` and `b`. False when one of them, or a
// file of theirs that is there, cannot be read; `error` then says which and
// why, in Portuguese. A folder without npc/, NPCGener.txt or itemlist.csv
// counts as one without creatures, entries or items there.
bool compareFolders(const std::string& a, const std::string& b, FolderComparison& result, std::string& error);

} // namespace ulv
