#pragma once
// Checks of the text lists: what the editor would drop or misread, reported
// line by line so that an admin can mend the file before the editor runs.

#include "spawns/Spawn.h"

#include <string>
#include <utility>
#include <vector>

namespace ulv::cli {

struct CheckReport {
    std::vector<std::string> findings; // "PATH:LINE: what is wrong", in file order
    std::string summary;
    std::vector<std::pair<std::string, long long>> counts; // the summary as numbers, for --json
    bool failed = false;               // something would be lost: exit status 1
};

// Every condition of the save test that the entry fails, in words.
std::vector<std::string> saveTestReasons(const Spawn& s);

// Reads the spawn list as the editor does, without writing a backup. Reports
// each entry that the save test would drop (with every condition that fails)
// and each route point carrying data that the save would leave out (segments)
// or replace by Start (Dest), and among them, at their lines, what the save
// would not write back as the file has it (Spawns::lineNotes). Fails when
// any entry would be dropped or any such line is found, or when the list is
// not text the reader can read (the summary says why). False
// when the file cannot be read.
bool checkSpawnList(const std::string& path, CheckReport& report);

// Reads the item list as the editor does and reports, with line numbers, the
// lines it drops (first field below 1), the lines it misreads (a name with a
// space shifting the columns, a line longer than one read), and the adds it
// loses (a name with no value at the end, a name given twice). A list whose
// every line is in the written layout, as the editor saves it, is reported
// in one finding instead. Fails on any finding. False when the file cannot be
// read.
bool checkItemList(const std::string& path, CheckReport& report);

// Runs one of the checks above on `path` and prints its findings and summary,
// as lines or as JSON; the exit status: 1 when the check failed or the file
// could not be read.
int printCheck(const std::string& path, bool (*check)(const std::string&, CheckReport&), bool json);

} // namespace ulv::cli
