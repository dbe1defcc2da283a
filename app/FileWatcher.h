#pragma once
// The watch over the files the pages loaded: the creature files with their
// folder, the spawn list and the item list with theirs (a file replaced by
// a rename is seen through its folder). A change is looked at a moment
// later, once a burst of them is over, and only for the files it names: a
// file counts as changed when it is no longer what its store last read or
// wrote there, so the editor's own saves never count. What it finds stays
// until it is read again or ignored.

#include "platform/FileIdentity.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
    void heard(const QString& path);
    void look();
    void lookAtCreature(const std::string& key);
    void lookAtLists();
    // Watches `path` again: after a rename over it the old watch is gone.
    bool rewatch(const QString& path);
    bool ignored(const std::string& path) const;

    const Creatures& creatures_;
    const Spawns& spawns_;
    const Items& items_;
    // The folders and the lists; the creature files in watchers of a few
    // thousand each, since one watcher's bookkeeping grows with the square
    // of its files.
    QFileSystemWatcher watcher_;
    std::vector<std::unique_ptr<QFileSystemWatcher>> creatureWatchers_;
    QHash<QString, QFileSystemWatcher*> watcherOf_;
    QTimer settle_;
    // Watches of thousands of files are made and let go of a watcher a turn
    // of the loop: what the system takes for each file adds up.
    void stepWatches();
    std::vector<std::unique_ptr<QFileSystemWatcher>> retired_;
    QStringList toWatch_;
    QTimer step_;

    // Watched path -> creature key, and the creature files not watched (the
    // watch could not be added): a change of their folder looks at them.
    QHash<QString, std::string> creatureOf_;
    QSet<QString> unwatched_;
    QString creatureFolder_;
    QString spawnPath_;
    QString itemPath_;
    FileIdentity itemSeen_;

    QSet<QString> heardFiles_;
    bool heardFolder_ = false;
    std::set<std::string> changedCreatures_;
    bool spawnsChanged_ = false;
    bool itemsChanged_ = false;
    // Path -> the version on disk that "Ignorar" let be.
    std::map<std::string, FileIdentity> ignored_;
};

} // namespace ulv
