#pragma once
// The spawn store: every entry of the spawn list in memory, numbered from 0 in
// file order without gaps, loaded from and saved back to one file. Each
// operation that can fail returns its plain result and clears lastError()
// as it starts; when it fails, lastError() says why.

#include "platform/Counted.h"
#include "platform/FileIdentity.h"
#include "platform/LoadRecord.h"
#include "platform/Progress.h"
#include "platform/WorkingFolder.h"
#include "spawns/SpawnList.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ulv {

class Spawns {
public:
    // The spawn list of the working folder.
    static constexpr char kDefaultPath[] = "./NPCGener.txt";

    // Drops every entry (pointers handed out before are invalid), remembers
    // `listPath` as path() for save and reads the list. Each reading writes
    // the backup "spawn[<time>].BKP.txt" in the current folder unless
    // `writeBackup` is false (an existing backup is kept: the next free
    // second names the new one). False when the list cannot be opened or read to its end, or
    // when it is a file this reader cannot read (see unreadableReason); the
    // store is then empty.
    // `progress` follows the reading of the list (see TextReader::open).
    bool load(const std::string& listPath, bool writeBackup = true, const Progress& progress = {});
    // A new all-zero entry under the next number; null when it cannot be
    // allocated.
    Spawn* newSpawn();
    // Drops the entry under the highest number, the one the last newSpawn
    // made (an undone "Novo"); false when there is none.
    bool dropLast();
    // The entry numbered `number`, or null.
    Spawn* find(int number);
    // The number of the first entry after the one numbered `after` for which
    // `wanted` is true, going on from the first entry after the last; -1
    // when there is none. With an `after` of -1 the walk starts at the first.
    int findNext(int after, const std::function<bool(const Spawn&)>& wanted) const;
    // Writes the entries that pass the save test to path(). Not ok when the
    // file could not be written (the old one stays whole) or when the last
    // load could not read it, lastError() saying why; its count is the
    // number of entries written, 0 when not ok (or when none passed).
    Counted save();
    // Why the last load, newSpawn or save failed, in Portuguese; empty when
    // it did not.
    const std::string& lastError() const { return lastError_; }

    // Why the last load could not read the list whole although it holds
    // bytes (not plain 8-bit text with line feeds anywhere in it, lines that
    // are neither blank nor comments and no entry, a header indented by
    // white space, or a size over the limit of ListSize.h); empty when it
    // could. Until a load reads it, save refuses
    // to replace it.
    const std::string& unreadableReason() const { return unreadableReason_; }
    // The sentence that tells why the last load wrote no backup although
    // it was asked to ("A cópia de segurança spawn[…].BKP.txt não foi
    // gravada: disco cheio."); empty when it wrote one.
    const std::string& backupProblem() const { return backupProblem_; }
    // The sentence that names a save of the list that was interrupted in the
    // middle of an in-place write and where its old version is, found by
    // the last load ("A gravação de ./NPCGener.txt foi interrompida: a versão
    // anterior está em ./.ulvold-NPCGener.txt."); empty when none was.
    const std::string& interruptedSave() const { return interruptedSave_; }
    // Whether the file at `path` is no longer what this store last read or
    // wrote there: changed, removed or created by someone else since. The
    // version it reports is the one the next save may write over (the user
    // said "Sim" to it); any other change since Load makes save refuse
    // ("o arquivo mudou no disco desde o Load"). The save's check and write
    // hold the folder's lock together (see FolderLock).
    bool changedOnDisk() const;
    // Whether the list at path() is no longer what this store last read or
    // wrote there, without noting anything for a save (see
    // Creatures::differsFromLoad); false before a load.
    bool differsFromLoad() const;
    // The file line of each entry's header in the last load, in entry order.
    const std::vector<int>& headerLines() const { return headerLines_; }
    // What the last load found that a save would not write back as the file
    // has it (see SpawnReadNotes::lines), in file order; emptied by a save
    // to the path read, since the file holds none of it then.
    const std::vector<SpawnLineNote>& lineNotes() const { return lineNotes_; }

    // Takes the lock of the list's working folder (see workingFolderOf) for
    // as long as the result lives: the page holds it over changedOnDisk, its
    // question and save (see Creatures::lockFolder). When `wait` gives up,
    // changedOnDisk reports nothing and the next save writes nothing and
    // fails, lastError() naming the holder.
    std::unique_ptr<FolderLock> lockFolder(const LockWait& wait = {}) const;

    // The entries by number, and the list's path (set by load, or by
    // setPath for a save elsewhere).
    const std::map<int, std::unique_ptr<Spawn>>& entries() const { return entries_; }
    const std::string& path() const { return path_; }
    void setPath(const std::string& listPath) { path_ = listPath; }
    // Names the backup; tests set their own.
    void setClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

private:
    std::map<int, std::unique_ptr<Spawn>> entries_;
    std::string path_;
    std::function<std::time_t()> clock_ = [] { return std::time(nullptr); };

    std::string unreadableListReason() const;
    static std::string interruptedSaveOf(const std::string& listPath);
    // The list read again, for the record's check of a change time alone.
    FileVersion readAgain(const std::string& listPath) const;
    // `now` receives the version found, the one a save may then replace.
    bool mayReplace(FileIdentity& now) const;

    std::string unreadableReason_;
    std::string backupProblem_;
    std::string interruptedSave_;
    // The version of the one path this store last read or wrote, and the
    // changed version the last check reported there.
    LoadRecord record_;
    std::string lastError_;
    std::vector<int> headerLines_;
    std::vector<SpawnLineNote> lineNotes_;
    // The list's working folder, whose lock the store takes.
    mutable WorkingFolder working_;
};

} // namespace ulv
