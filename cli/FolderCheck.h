#pragma once
// `ulv check`: the references between the files of one working folder, which
// no single file shows: spawn leaders and followers without a creature file,
// creature item slots without an item, item adds without an effect, item
// numbers given twice, creature files whose name field is not their file name.

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ulv::cli {

// The kinds of finding, in the order a summary counts them: the word (what
// Finding::kind holds) and what it stands for.
struct FindingKind {
    const char* name;
    const char* meaning;
};
const std::vector<FindingKind>& findingKinds();

struct Finding {
    std::string kind;    // a fixed word for scripts, one of findingKinds()
    std::string file;    // as reached from the working folder, e.g. "./npc/Lobo"
    int line = 0;        // the line of the file, 0 when the finding names a field only
    std::string field;   // the record field, empty when the line says it all
    std::string message; // Portuguese, for the user

    // "file:line: message" or "file: field: message".
    std::string text() const;
};

struct FolderReport {
    std::vector<Finding> findings;
    std::vector<std::string> skipped; // checks that could not run, each with why
    std::string summary;
    std::vector<std::pair<std::string, long long>> counts; // the summary as numbers, for --json
};

struct FolderCheckOptions {
    std::string folder = ".";
    std::string itemList; // empty: the folder's itemlist.csv, when there is one
    // The kinds of finding reported; none: every kind. The others are only
    // counted, in the summary.
    std::optional<std::set<std::string>> kinds;
};

// Reads the folder's files without writing anything. False, with a message
// in `error`, when the folder cannot be read, holds none of the files, or a
// given item list cannot be read.
bool checkFolder(const FolderCheckOptions& options, FolderReport& report, std::string& error);

} // namespace ulv::cli
