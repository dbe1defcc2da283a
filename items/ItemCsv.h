#pragma once
// The item list file, one item per line. The reader and the writer use two
// different layouts, and the store keeps that asymmetry as it is:
//
//   read:  number name dot-group req-group type gold posMask transform
//          effectType {addName addValue}   (commas and spaces both separate)
//   write: number,name,meshId,[dot-group,][req-group,]type,gold,posMask,
//          transform,effectType,{addName,addValue,}   then CR LF
//
// The writer's meshId column and its left-out all-zero groups make a written
// line read back shifted; the server's own files follow the read layout.

#include "items/Item.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace ulv {

// One read of the item list takes at most this many characters less one, as
// fgets with a 1024-byte buffer does; a longer line comes in several reads.
inline constexpr std::size_t kItemLineBuffer = 1024;

// Parses one read of the item list into `item` (a fresh record); commas and
// white space both separate its fields. False when the line is dropped (no
// first field, or an item number below 1); otherwise `item` holds what the
// line gives, fields it lacks staying as they were.
bool parseItemText(std::string_view line, Item& item);

// Appends the record's line in the written layout, CR LF included.
void appendItemLine(std::string& out, const Item& item);

// The lines of every record in key order, handed to `take` in pieces of
// about 64 KiB, the last one at the end (empty when there is nothing). False
// when `take` refuses a piece; it is offered nothing after that.
bool writeItemLines(const std::map<int, Item>& items, const std::function<bool(std::string_view)>& take);

// The name of a written file: the list's path followed by "[seconds]".
std::string savedFileName(const std::string& path, long long seconds);

} // namespace ulv
