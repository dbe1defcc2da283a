#pragma once
// The creature store: the creature files of one folder in memory, keyed by
// file name, and all file work on them (scan, load, create, remove, save).
// Each operation that can fail returns its plain result and clears
// lastError() as it starts; when it fails, lastError() says why.

#include "creatures/CreatureFolder.h"
#include "creatures/Mob.h"
#include "platform/FileIdentity.h"
#include "platform/FolderLock.h"
#include "platform/Hash128.h"
#include "platform/LoadRecord.h"
#include "platform/Progress.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ulv {

class SafeBatch;

// What a saveAll did: how many files it wrote, how many records it left
// alone because their files already held them, how many it could not write
// (lastError() names the first), and the keys of the records it left out
// because another record goes to the same file (see Creatures::saveAll).
struct SaveAllReport {
    int written = 0;
    int unchanged = 0;
    int failed = 0;
    std::vector<std::string> leftOut;

    // The records not written: failed or left out.
    int notWritten() const { return failed + static_cast<int>(leftOut.size()); }
};

class Creatures {
public:
    // The creature folder of the working folder.
    static constexpr char kDefaultFolder[] = "./npc/";

    // Lists `folder` (ending in '/'), keeps the names of the 756-byte files and
    // writes Log.log afresh. Frees every record held. Returns names().size().
    // `progress` counts the folder's entries.
    int scan(const std::string& folder, const Progress& progress = {});
    // Reads folder() + fileName into a new record under that key. A file that
    // does not hold exactly 756 bytes when it is read (one being rewritten
    // meanwhile) is not taken and is logged like one that cannot be opened.
    bool load(const std::string& fileName);
    Mob* find(const std::string& name);
    // A new all-zero record named `name`; null when the name cannot be a
    // file name in the folder (see isValidName) or the record cannot be
    // allocated.
    Mob* create(const std::string& name);
    // Drops the record and moves its file (the key's file, never outside the
    // folder; a link there goes, not what it leads to) to the desktop's
    // trash. Where its file system has no trash, the file is deleted for
    // good only when `forGood` is given; without it nothing changes, remove
    // is false and foundNoTrash() true, so that the caller can ask first.
    // False, with nothing changed and lastError() saying why, when the key
    // is unknown or not a valid name, when the trash could not take the
    // file, and when the file changed on disk since Load and
    // changedOnDiskToRemove did not report it to the caller first. A key
    // missing from names() alone is removed all the same.
    bool remove(const std::string& name, bool forGood = false);
    // Drops the record from memory and leaves its file, if any, as it is (an
    // undone "Novo" whose file was written meanwhile); false for an unknown key.
    bool forget(const std::string& name);
    // Puts `image` into the record under `name`, made when there is none (a
    // redone "Novo"). A record made here is as written when its image is what
    // this store last read from or wrote to the file `name`, and unsaved
    // otherwise. Null when it cannot be allocated.
    Mob* restore(const std::string& name, const Mob& image);
    // Whether the last remove stopped because no trash can take the file.
    bool foundNoTrash() const { return foundNoTrash_; }
    // Writes the record to folder() + its name field through a safe replacement;
    // false (and nothing written) when the name is not a valid file name or
    // the file could not be written completely, and when the file changed on
    // disk since Load in a way changedOnDisk did not report (another editor
    // saved it meanwhile: the caller checks again and asks). The check and
    // the write hold the folder's lock together (see FolderLock).
    bool save(Mob& record);
    // Saves every record in key order, one record per file: of the records
    // that go to one file, the one whose key is that file's name (the one
    // read from it, or created under it) is written, else the first in key
    // order, and the others are left out. Only the files that would change
    // are written: a record whose file image is what this store last read
    // from or wrote to its file, when that file is still the version it
    // read or wrote, is left alone with its file's times. The
    // folder ends up as writing every record would leave it. The files
    // written are made durable together, with one flush for the batch.
    // `progress` counts each record twice: looked at, and settled.
    SaveAllReport saveAll(const Progress& progress = {});
    // Whether the record differs from what its load, save or saveAll last
    // left it: changed in memory and not written. A record made by create
    // is unsaved until it is written.
    bool isUnsaved(const Mob& record) const;
    // The keys of the unsaved records, in key order. The store keeps the
    // answer as records change, looking again only at the records that its
    // own operations and noteChanged named since the last answer.
    std::vector<std::string> unsavedKeys() const;
    // The caller changed the record under `key` through its pointer (an
    // edit, an undo): the next unsavedKeys looks at it again. Every such
    // change is to be told; the store's own operations need no telling.
    void noteChanged(const std::string& key);
    // The next unsavedKeys looks at every record again: before work would
    // be dropped, the answer does not rest on every change having been told.
    void noteAllChanged();
    // Why the last scan, load, create, save, saveAll or remove failed (for
    // saveAll, the first file that did), in Portuguese; empty when it did not.
    const std::string& lastError() const { return lastError_; }

    // One sentence for each save into the folder that the last scan found
    // interrupted in the middle of an in-place write, naming the file and
    // where its old version is (see interruptedSaveText).
    const std::vector<std::string>& interruptedSaves() const { return interruptedSaves_; }

    // The files that save(record), or saveAll(), would write over although
    // they are no longer what this store last read or wrote there: changed,
    // removed or created by someone else since, or never read by the store.
    // Paths (folder() + name) in key order of the records.
    // The version each reports is the one that a following save may write
    // over (the user said "Sim" to it); any other change since Load makes
    // that save refuse the file.
    std::vector<std::string> changedOnDisk(const Mob& record) const;
    std::vector<std::string> changedOnDisk(const Progress& progress = {}) const;
    // The same for the file that remove(key) deletes: its path when it
    // changed on disk since Load, so that "Deletar" asks as "Salvar" does.
    std::vector<std::string> changedOnDiskToRemove(const std::string& key) const;
    // Whether the file `fileName` is no longer what this store last read or
    // wrote there, without noting anything for a save: what a watch of the
    // folder asks when it hears of a change.
    bool differsFromLoad(const std::string& fileName) const;

    // Takes the lock of the working folder (the one that holds the creature
    // folder, see workingFolderOf) for as long as the result lives: a page
    // holds it over its check (changedOnDisk), its question and its save or
    // removal, so that another editor's save of the folder comes wholly
    // before or after. `wait` is asked while another process holds it. Saves
    // and removals take it themselves too; within one process the locks
    // nest. When `wait` gives up, the check reports nothing and the next
    // save, saveAll or remove writes nothing and fails, lastError() naming
    // the holder.
    std::unique_ptr<FolderLock> lockFolder(const LockWait& wait = {}) const;

    // Whether a name can serve as a file name inside the creature folder: not
    // empty, ".", ".." or a temporary file's or old copy's name, and without '/', '\',
    // control bytes (below 32) or DEL (127).
    static bool isValidName(std::string_view name);

    // The records by key, the names of the files the last scan found (and
    // the records created since), and the folder scanned.
    const std::map<std::string, std::unique_ptr<Mob>>& records() const { return records_; }
    const std::vector<std::string>& names() const { return names_; }
    const std::string& folder() const { return folder_; }

private:
    std::map<std::string, std::unique_ptr<Mob>> records_;
    std::vector<std::string> names_;
    std::string folder_ = kDefaultFolder;

    // `progress` counts the records looked at, with a total of 0.
    std::vector<Mob*> saveAllRecords(std::vector<std::string>* leftOut, const Progress& progress = {}) const;
    // What saveAll does with each record it looked at, in key order.
    enum class SaveAllStep { unchanged, written, invalidName, changedOnDisk, lockRefused };
    struct SaveAllItem {
        Mob* record;
        std::string fileName;
        Hash128 bytes;
        SaveAllStep step;
        std::size_t index; // its place in the batch, for a record written
    };
    class SaveAllCount;
    std::vector<SaveAllItem> queueSaveAll(const std::vector<Mob*>& chosen, SafeBatch& batch, bool lockRefused,
                                          SaveAllCount& count, SaveAllReport& report);
    void settleSaveAll(const std::vector<SaveAllItem>& items, const SafeBatch& batch, const std::string& refused,
                       SaveAllCount& count, SaveAllReport& report);
    // remove's file work, under the folder's lock.
    bool removeFileOf(const std::string& name, bool forGood);
    // The creature folder's handle, opened by the scan (or the first use).
    int folderFd() const;
    // The same for a SafeWriter or SafeBatch (the current folder when it
    // could not be opened), and the path of a file relative to it.
    int heldFd() const;
    std::string pathIn(const std::string& fileName) const;
    // Whether the last lockFolder gave up: lastError() then says why, and
    // the operation that asks writes nothing.
    bool lockRefused();
    FileIdentity identityOf(const std::string& fileName) const;
    // The file read again, for the record's change-time-only check.
    FileVersion readAgain(const std::string& fileName) const;
    // Whether the file changed since this store last read or wrote it;
    // notes the version found as the one the caller is told of.
    bool changedSince(const std::string& fileName) const;
    // Whether a save or removal may go over the file as it is now: the
    // version last read or written, or the one the caller was told of.
    // `now` receives the version found, the one a save may then replace.
    bool mayReplace(const std::string& fileName, FileIdentity& now) const;
    // Whether writing an image with this fingerprint would change the file.
    bool wouldChange(const std::string& fileName, const Hash128& image) const;
    // What the store last read, wrote or removed at each file, and the
    // changed versions its caller was told of.
    LoadRecord record_;
    // Record -> the fingerprint of its file image when it was last loaded
    // or written; what isUnsaved compares with.
    std::unordered_map<const Mob*, Hash128> saved_;
    // What unsavedKeys answers: the keys last found unsaved, and those to
    // look at again first. A key in neither is a record as written.
    mutable std::set<std::string> unsaved_;
    mutable std::unordered_set<std::string> toCheck_;
    // The record under `key` is as written (or there is none), or unsaved
    // for certain.
    void noteSettled(const std::string& key);
    void noteUnsaved(const std::string& key);
    bool foundNoTrash_ = false;
    // The creature folder and its working folder, whose lock the store takes.
    mutable CreatureFolder files_;
    std::vector<std::string> interruptedSaves_;
    std::string lastError_;
};

} // namespace ulv
