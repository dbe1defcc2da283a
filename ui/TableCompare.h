#pragma once
// The "Tabela" page's compare of the creature store with another working
// folder (a backup, a release, a colleague's copy). The other folder's
// creatures are read once through the core compare (without its lock,
// writing nothing there) and each record of the store is compared, field by
// field, with the one under the same file name there: the store as the
// table shows it, the other folder's as Load would show it (the file's
// status copy in both blocks). A record's difference is worked out again
// whenever its bytes are no longer those it was worked out for, so an edit
// from any page shows at once.

#include "creatures/Mob.h"
#include "platform/Hash128.h"

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace ulv {

class Creatures;

enum class CompareMark { same, differs, onlyHere, onlyThere };

class TableCompare {
public:
    // Reads the creatures of the working folder `folder`; false, `error`
    // saying why in Portuguese, when it cannot be read or has no npc/.
    // Touches nothing of Qt, so it may run beside the event loop.
    bool read(const std::string& folder, std::string& error);
    const std::string& folder() const { return folder_; }

    // Works out the difference of every record of `store` ahead of the
    // first look (after a read or a Load). Touches nothing of Qt.
    void compareAll(const Creatures& store);

    // How the record under `key` (null when the store has none) stands
    // against the other folder's.
    CompareMark mark(const std::string& key, const Mob* here) const;
    // The columns (indexes of mobColumns()) in which the record under `key`
    // differs from the other folder's, in file order; empty unless it
    // differs.
    const std::vector<int>& columns(const std::string& key, const Mob* here) const;
    // The other folder's record under `key`, or null.
    const Mob* other(const std::string& key) const;
    const std::map<std::string, Mob>& others() const { return others_; }

    struct Counts {
        std::size_t differing = 0, onlyHere = 0, onlyThere = 0;
    };
    Counts counts(const Creatures& store) const;

private:
    struct Entry {
        Hash128 here;
        std::vector<int> columns;
    };
    const Entry& entry(const std::string& key, const Mob& here, const Mob& other) const;

    std::string folder_;
    std::map<std::string, Mob> others_;
    mutable std::unordered_map<std::string, Entry> entries_;
};

} // namespace ulv
