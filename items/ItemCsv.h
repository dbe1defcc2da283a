#pragma once
// The item list file, one item per line, in two layouts: the one the server
// reads and the one the editor writes.
//
//   read:  number name dot-group req-group type gold posMask transform
//          effectType {addName addValue}   (commas and spaces both separate)
//   write: number,name,meshId,[dot-group,][req-group,]type,gold,posMask,
//          transform,effectType,{addName,addValue,}   then CR LF
//
// The writer's meshId column and its left-out all-zero groups make a written
// line read back shifted by the read layout; the server's own files follow
// the read layout. So the store tells a list the editor saved by its lines
// (see readSavedItemList) and reads that one by the written layout.

#include "items/Item.h"
#include "platform/Progress.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ulv {

// One read of the item list takes at most this many characters less one, as
// fgets with a 1024-byte buffer does; a longer line comes in several reads.
inline constexpr std::size_t kItemLineBuffer = 1024;

// Parses one read of the item list into `item` (a fresh record); commas and
// white space both separate its fields. False when the line is dropped (no
// first field, or an item number below 1); otherwise `item` holds what the
// line gives, fields it lacks staying as they were.
bool parseItemText(std::string_view line, Item& item);

// One line of the written layout (without its line end) into a fresh record:
// number, name, meshId, the dot and requirement groups when they are there
// (told apart by their full stops), the five numbers, the adds, and the comma
// that ends every written line. False when the line is not in that layout.
bool parseWrittenItemLine(std::string_view line, Item& item);

// A whole list in the written layout, as the editor saves it, into records
// under the keys 0, 1, ...; blank lines are passed over. False when the file
// cannot be read or is over the size limit of ListSize.h (`badLine` 0, and
// lastSystemError() says why) or a line is not in that layout (`badLine` is
// its number, and the reading stops there); `items` is then empty.
// `progress` follows the reading in bytes.
bool readWrittenLayout(const std::string& path, std::map<int, Item>& items, int& badLine,
                       const Progress& progress = {});

// Whether the list at `path` is one the editor saved: every line that is not
// blank is in the written layout, and there is at least one. Its records are
// then in `items`; otherwise `items` is empty. A list without such a line is
// too short to tell and counts as not saved.
bool readSavedItemList(const std::string& path, std::map<int, Item>& items, const Progress& progress = {});

// Appends the record's line in the written layout, CR LF included.
void appendItemLine(std::string& out, const Item& item);

// The lines of every record in key order, handed to `take` in pieces of
// about 64 KiB, the last one at the end (empty when there is nothing). False
// when `take` refuses a piece; it is offered nothing after that.
bool writeItemLines(const std::map<int, Item>& items, const std::function<bool(std::string_view)>& take);

// The two layouts a list is saved in: the editor's written layout, or the
// read layout that the server takes.
enum class ItemListLayout { written, read };

// What keeps a record from coming back whole from its line in the read layout.
struct ReadLayoutFault {
    enum class Kind {
        numberBelowOne, // the reader drops the line
        emptyName,      // the next column would take the name's place
        nameSeparator,  // a space or a comma in the name splits its column
        addSeparator,   // the same in the name of an add (`name`)
        lineTooLong,    // `length` characters, line feed included, are more than one read
    };
    Kind kind;
    std::string name;
    std::size_t length = 0;
};

// An item's adds as (name, value), in the order its line gives them.
using ItemAddList = std::vector<std::pair<std::string, std::int16_t>>;

// Appends the record's line in the read layout, CR LF included, with `adds`
// in their order: number, name, the dot group (its second number only when
// it is not 0), the requirement group, the five numbers and the add pairs,
// comma-separated; a record of its number alone is that number alone. The
// layout has no meshId column. What the reader would not give back is
// added to `faults`, in the order of the line; the line is appended anyway.
void appendReadLayoutLine(std::string& out, const Item& item, const ItemAddList& adds,
                          std::vector<ReadLayoutFault>& faults);
// The same with the record's adds in name order.
void appendReadLayoutLine(std::string& out, const Item& item, std::vector<ReadLayoutFault>& faults);

// The fields of a record that its line in the read layout (adds in name
// order) would not give back, by their names in kItemFields, and "adds":
// the meshId whenever it is not 0, as the layout has no column for it, and
// any other field that the line, read back as the server reads it, would
// not hold as it is. The line's faults are added to `faults`; a line with
// one names only the meshId, as the fault is what keeps it from the file.
std::vector<std::string> readLayoutLosses(const Item& item, std::vector<ReadLayoutFault>& faults);

// The name of a written file: the list's path followed by "[seconds]".
std::string savedFileName(const std::string& path, long long seconds);

} // namespace ulv
