#pragma once
// The creature store: the creature files of one folder in memory, keyed by
// file name, and all file work on them (scan, load, create, remove, save).

#include "creatures/Mob.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Creatures {
public:
    static Creatures* instance();

    // Lists `folder` (ending in '/'), keeps the names of the 756-byte files and
    // writes Log.log afresh. Frees every record held. Returns names.size().
    int scan(const std::string& folder);
    // Reads folder + fileName into a new record under that key.
    bool load(const std::string& fileName);
    Mob* find(const std::string& name);
    // A new all-zero record named `name`; null when the name cannot be a
    // file name in the folder (empty, ".", "..", a temporary file's name, or
    // holding '/', '\' or NUL).
    Mob* create(const std::string& name);
    // Drops the record and deletes its file (the key's file, never outside
    // the folder). False when the key is unknown or not in `names`.
    bool remove(const std::string& name);
    // Writes the record to folder + its name field through a safe replacement;
    // false (and nothing written) when the name is not a valid file name or
    // the file could not be written completely.
    bool save(Mob& record);
    // Saves every record in key order; always true. `failures`, when given,
    // receives how many records could not be written. The files are made
    // durable together, with one flush for the batch.
    bool saveAll(int* failures = nullptr);
    // Why the last save or saveAll failed (for saveAll, the first file that
    // did), in Portuguese; empty when it did not.
    const std::string& lastError() const { return lastError_; }

    // Whether a name can serve as a file name inside the creature folder.
    static bool isValidName(std::string_view name);

    std::map<std::string, std::unique_ptr<Mob>> records;
    std::vector<std::string> names;
    std::string folder = "./npc/";

private:
    std::string lastError_;
};
