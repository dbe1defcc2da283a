#pragma once
// The watch over the files the pages loaded: the creature files, the spawn
// list and the item list, through one watch of each folder they are in (a
// file written in place, replaced by a rename or deleted is heard by its
// name), and one of its own for a file that is a link to elsewhere. Where
// the system has no folder watch, Qt's watcher takes every file and its
// folder instead. A change is looked at a moment later, once a burst of
// them is over, and only for the files it names: a file counts as changed
// when it is no longer what its store last read or wrote there, so the
// editor's own saves never count. What it finds stays until it is read
// again or ignored.

#include "platform/FileIdentity.h"
#include "platform/FolderWatch.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <map>
#include <set>
#include <string>
#include <unordered_map>

class QSocketNotifier;

namespace ulv {

class Creatures;
class Items;
class Spawns;

class FileWatcher : public QObject {
    Q_OBJECT

public:
    FileWatcher(const Creatures& creatures, const Spawns& spawns, const Items& items, QObject* parent = nullptr);

    // Watches what each store holds now, after its page's Load.
    void watchCreatures();
    void watchSpawns();
    void watchItems();
    // Watches nothing and forgets every change found (another folder).
    void clear();
    // How long a change waits for the next one of its burst.
    void setDelay(int ms) { settle_.setInterval(ms); }

    // The changes found and not answered: creature files by key, and the lists.
    const std::set<std::string>& changedCreatures() const { return changedCreatures_; }
    bool spawnsChanged() const { return spawnsChanged_; }
    bool itemsChanged() const { return itemsChanged_; }
    // "npc/Kobold mudou no disco.", "3 criaturas mudaram no disco. ./NPCGener.txt
    // mudou no disco."; empty when nothing changed.
    QString sentence() const;
    // The changed creature files as changedOnDisk names them ("./npc/Kobold").
    QStringList changedCreatureFiles() const;

    // The changes found are let be: the versions now on disk count as seen
    // until they change again.
    void ignore();
    // Looks again at the changes found (after a reload, or a save over
    // them): those whose files are what their stores hold now go.
    void recheck();

signals:
    // What sentence() says changed.
    void changesChanged();

private:
    // What a watch of a file of its own (a link's) stands for.
    enum class List { creature, spawns, items };
    struct Linked {
        List list;
        std::string key; // the creature's
    };

    void readNotices();
    void heardIn(int watch, const std::string& entry, FolderWatch::Change change);
    void heardPath(const QString& path);
    void look();
    void lookAtCreature(const std::string& key);
    // Looks at the creature and watches its file again as it is now.
    void lookAgain(const std::string& key);
    void lookAtLists();
    bool ignored(const std::string& path) const;

    // The folder watches the three lists need now; the others are let go of.
    void watchFolders();
    int watchFolderOf(const std::string& path, std::string& entry);
    // Follows `path` again when it is a link (it may point elsewhere now, or
    // have become one): its watch of its own, made, moved or let go of.
    void follow(const std::string& path, List list, const std::string& key);
    void unfollow(List list, const std::string& key);
    // Qt's watcher only: watches `path` again, as after a rename over it the
    // old watch is gone.
    bool rewatch(const QString& path);

    const Creatures& creatures_;
    const Spawns& spawns_;
    const Items& items_;
    QTimer settle_;

    FolderWatch folders_;
    QSocketNotifier* notices_ = nullptr;
    int creatureWatch_ = -1;
    int spawnWatch_ = -1;
    int itemWatch_ = -1;
    std::string spawnEntry_;
    std::string itemEntry_;
    // Watch -> what it follows; what a link's key or list is followed by.
    std::unordered_multimap<int, Linked> linked_;
    std::map<std::pair<List, std::string>, int> followedBy_;

    // Without a folder watch: every file and its folder in Qt's watcher,
    // the watched path -> creature key, and the files whose watch could not
    // be added (a change of their folder looks at them).
    QFileSystemWatcher watcher_;
    QHash<QString, std::string> creatureOf_;
    QSet<QString> unwatched_;

    QString creatureFolder_;
    QString spawnPath_;
    QString itemPath_;
    FileIdentity itemSeen_;

    std::set<std::string> heardCreatures_;
    // Anything may have changed (a folder's own change, notices lost); with
    // the folder watch every creature is then looked at, in key order from
    // sweepFrom_.
    bool heardAll_ = false;
    bool sweeping_ = false;
    std::string sweepFrom_;
    std::set<std::string> changedCreatures_;
    bool spawnsChanged_ = false;
    bool itemsChanged_ = false;
    // Path -> the version on disk that "Ignorar" let be.
    std::map<std::string, FileIdentity> ignored_;
};

} // namespace ulv
