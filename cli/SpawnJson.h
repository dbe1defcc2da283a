#pragma once
// The spawn list as JSON: every entry with every field that the list file
// holds, by the file's keywords. `ulv spawns pack` takes the document back and
// writes it with the list writer, so that packing what `ulv spawns show`
// prints gives the bytes the editor's save gives.

#include "cli/Output.h"
#include "spawns/SpawnList.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ulv::cli {

// {"entries": [...]}, entries in number order; each entry's route points and
// action lists are nested ("Start": {"X": .., "Y": .., ...}).
nlohmann::ordered_json spawnsToJson(const SpawnEntries& entries);

// The entries a document describes, numbered from 0 in list order. Every
// field must be present, known and within range; otherwise false, with one
// message per faulty field in `errors`. Texts with white space are taken, as
// the spawn page takes them, with a message in `warnings`: whoever reads the
// list keeps only their first word.
bool spawnsFromJson(const nlohmann::json& document, SpawnEntries& entries, std::vector<std::string>& errors,
                    std::vector<std::string>& warnings);

// The document as JSON text: one field of an entry per line.
inline constexpr JsonLayout kSpawnsJsonLayout{.expanded = 3, .spaced = true, .inlineScalarLists = true};

// The document as a plain listing, entry by entry.
std::string spawnsPlainText(const nlohmann::ordered_json& document);

} // namespace ulv::cli
