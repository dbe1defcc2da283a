#pragma once
// The spawn store: every entry of the spawn list in memory, numbered from 0 in
// file order without gaps, loaded from and saved back to one file.

#include "spawns/Spawn.h"

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

class Spawns {
public:
    static Spawns* instance();

    // Drops every entry (pointers handed out before are invalid), remembers
    // `listPath` for save and reads the list. Each reading writes the backup
    // "spawn[<time>].BKP.txt" in the current folder unless `writeBackup` is
    // false (an existing backup is kept: the next free second names the new
    // one). False when the list cannot be opened; the store is then empty.
    bool load(const std::string& listPath, bool writeBackup = true);
    // A new all-zero entry under the next number; null when it cannot be
    // allocated.
    Spawn* newSpawn();
    // The entry numbered `number`, or null.
    Spawn* find(int number);
    // Writes the entries that pass the save test to `path`; the number
    // written, 0 when the file could not be written (the old one stays whole).
    int save();
    // Whether the last save could not write the file (a 0 from save may also
    // mean that no entry passed the save test).
    bool lastSaveFailed() const { return lastSaveFailed_; }
    // Why the last save failed, in Portuguese; empty when it did not.
    const std::string& lastError() const { return lastError_; }

    std::map<int, std::unique_ptr<Spawn>> entries;
    std::string path;
    // Names the backup; tests set their own.
    std::function<std::time_t()> clock = [] { return std::time(nullptr); };

private:
    bool lastSaveFailed_ = false;
    std::string lastError_;
};
