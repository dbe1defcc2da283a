#pragma once
// The spawn list NPCGener.txt: a text file of keyword lines grouped under "#"
// entry headers. Reading creates one entry per header and writes a
// normalised copy of what it read (the backup); writing puts every entry
// that passes the save test back in a fixed line order, CR LF on disk.

#include "spawns/Spawn.h"

#include "platform/Hash128.h"
#include "platform/Progress.h"
#include "platform/SafeSave.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulv {

// "spawn[<seconds>].BKP.txt", the backup name of a reading at that time.
std::string spawnBackupName(std::time_t seconds);

// Reads the list at `path`, calling newEntry(line) for each entry header (the
// file line it is on, from 1), and
// writes the normalised copy as the backup spawnBackupName(backupTime) in the
// current folder (none when backupTime is empty; a backup that cannot be
// written does not stop the reading). A backup never replaces a file: when
// the name is taken, the next free second names it. The backup appears whole
// or not at all. False when the list cannot be opened; the backup then says
// "Err, open <path>.". False too when the disk fails before the end of the
// list; no backup is written then. lastSystemError() (LastError.h) says why, and
// is cleared when the list was read. `progress` follows the reading (see
// TextReader::open). `notes`, when given, receives what the reading
// found besides the entries (see SpawnReadNotes).
// A line, or a value on it, that a save would not write back as the file
// has it: found by the reading, in file order.
struct SpawnLineNote {
    int line = 0;     // its line in the file, from 1
    std::string text; // its words as read (the file's bytes), one blank between them
    std::string what; // what the save does with it, in Portuguese
};
// "linha 54: 'SpawnChance: 50' não é uma palavra da lista": the note with its
// text in the file's bytes (a long text cut, "..." after it).
std::string spawnLineNoteText(const SpawnLineNote& note);
// The same without its line ("'SpawnChance: 50' não é uma palavra da
// lista"), the text in UTF-8 with its control characters written out
// (escapeControlText), for a terminal or a dialog.
std::string shownSpawnLineNote(const SpawnLineNote& note);

struct SpawnReadNotes {
    // Why the list was not read whole although it opened: wide text or
    // CR-only line ends anywhere in it, lines that are neither blank nor
    // comments and no entry header, or a line of white space and then "#"
    // (a header that the reader does not take as one), or a list over the
    // size limit (ListSize.h), refused unread. Empty when it was read whole.
    std::string fault;
    // Whether the fault is the list's size: it was refused unread.
    bool tooLarge = false;
    // Why no backup was written although one was asked for, naming it;
    // empty when it was written.
    std::string backupProblem;
    // The fingerprint of the list's bytes as read.
    Hash128 fingerprint;
    // What a save would drop or change: lines it does not write (unknown
    // words, free text, lines before the first header, comments other than
    // its own, text after a header's "#" or after a value, a keyword given
    // again in one entry) and values it cuts or clamps.
    std::vector<SpawnLineNote> lines;
};
bool readSpawnList(const std::string& path, const std::function<Spawn*(int line)>& newEntry,
                   std::optional<std::time_t> backupTime, const Progress& progress = {},
                   SpawnReadNotes* notes = nullptr);

// Why these bytes, the start of a spawn list or all of it, are not plain
// 8-bit text with line feeds as the reader takes it: a UTF-16 or UTF-32
// byte-order mark, wide text without one (NUL bytes by the quarter), line
// ends of CR alone, or (when `anyNulByte`) a single NUL byte. Empty when they
// are such text.
std::string spawnTextFault(std::string_view bytes, bool anyNulByte);

using SpawnEntries = std::map<int, std::unique_ptr<Spawn>>;

// The list as it goes to disk (CR LF line ends): the entries that pass the
// save test, in number order; `written` receives how many. Changes no record.
std::string spawnListBytes(const SpawnEntries& entries, int& written);

// Replaces the file at `path` with the list text, CR LF on disk, through a
// safe replacement (`options` go to the safe writer). Changes no record. As
// the platform functions do, it clears lastSystemError() (LastError.h) on
// success and sets it on failure, when the file is left as it was and
// nothing is counted written.
struct WrittenSpawnList {
    int entries = 0;          // how many were written
    std::vector<int> numbers; // which, by number
    Hash128 fingerprint;      // of the bytes written
    FileIdentity identity;    // of the file written
};
WrittenSpawnList writeSpawnList(const std::string& path, const SpawnEntries& entries, const SaveOptions& options = {});

// What the file now holds for a written entry, stored back in it: its
// written points' Ranges and Waits below 1 as their defaults.
void storeWrittenDefaults(Spawn& spawn);

} // namespace ulv
