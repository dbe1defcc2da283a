/*
 * Turns file system notices into the set of loaded files that differ from what was read. Events
 * reach heardIn() or heardPath(), which mark what to look at and restart one timer; when it fires,
 * look() compares the marked files with their stores and emits changesChanged() if sentence() now
 * reads differently. Whether notices_ is set tells folder watches from Qt's watcher, and the
 * methods branch on it. The watch methods need the stores already loaded, since they take paths
 * and keys from them through const references.
 */
#include "app/FileWatcher.h"

#include "creatures/Creatures.h"
#include "items/Items.h"
#include "spawns/Spawns.h"
#include "ui/Busy.h"
#include "ui/CodePageText.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <utility>

namespace ulv {
namespace {

// A burst of changes (a save of many files, a copy into the folder) is
// looked at once, a moment after it ends.
constexpr int kSettleMs = 300;
// How many files one turn of the loop looks at.
constexpr std::size_t kSlice = 200;

QString watchPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The inverse of watchPath: the stores and the folder watch use byte strings, Qt's watcher and the
// texts use QString.
std::string diskPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

FileWatcher::FileWatcher(const Creatures& creatures, const Spawns& spawns, const Items& items, QObject* parent)
    : QObject(parent), creatures_(creatures), spawns_(spawns), items_(items)
{
    setObjectName(QStringLiteral("FileWatcher"));
    // Each start() of a running timer begins the wait again: changes at 0, 100 and 200 ms give one
    // look at about 500 ms with the default interval.
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &FileWatcher::look);
    if (folders_.available()) {
        notices_ = new QSocketNotifier(static_cast<qintptr>(folders_.descriptor()), QSocketNotifier::Read, this);
        connect(notices_, &QSocketNotifier::activated, this, &FileWatcher::readNotices);
    } else {
        connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatcher::heardPath);
        // Qt names the folder here and not the file in it, so everything has to be marked.
        connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
            heardAll_ = true;
            settle_.start();
        });
    }
}

void FileWatcher::readNotices()
{
    for (const FolderWatch::Event& event : folders_.read())
        heardIn(event.watch, event.entry, event.change);
}

// Only what names a loaded file (or a link's target, or everything at once)
// is looked at: the folders' other files, the safe save's temporary files
// among them, are let be.
void FileWatcher::heardIn(int watch, const std::string& entry, FolderWatch::Change change)
{
    bool heard = false;
    if (change == FolderWatch::Change::overflow) {
        heardAll_ = heard = true;
    } else if (!entry.empty()) {
        if (watch == creatureWatch_ && creatures_.records().count(entry)) {
            heardCreatures_.insert(entry);
            heard = true;
        }
        // Lists sharing a folder share its watch number, so these tests follow the creature test
        // instead of excluding it. No mark is kept for the two lists, because look() checks both
        // each time it gets past the busy test.
        heard = heard || (watch == spawnWatch_ && entry == spawnEntry_) || (watch == itemWatch_ && entry == itemEntry_);
    } else if (change == FolderWatch::Change::gone &&
               (watch == creatureWatch_ || watch == spawnWatch_ || watch == itemWatch_)) {
        // The folder itself went (or was renamed): it is watched again by
        // its name, and everything in it looked at.
        heardAll_ = heard = true;
    }
    // One target may be followed for several links, so each entry under this watch is taken,
    // whatever the event says of the name.
    const auto [first, last] = linked_.equal_range(watch);
    for (auto it = first; it != last; ++it) {
        if (it->second.list == List::creature)
            heardCreatures_.insert(it->second.key);
        heard = true;
    }
    if (heard)
        settle_.start();
}

void FileWatcher::heardPath(const QString& path)
{
    // A path that is not a creature's is a list file, and the timer alone is enough for it.
    const auto creature = creatureOf_.constFind(path);
    if (creature != creatureOf_.constEnd())
        heardCreatures_.insert(creature.value());
    settle_.start();
}

int FileWatcher::watchFolderOf(const std::string& path, std::string& entry)
{
    // "./NPCGener.txt" gives the entry "NPCGener.txt" in "./"; a bare name is looked for in ".".
    // The slash stays on the folder so that a file in the root still yields "/".
    const std::size_t slash = path.rfind('/');
    entry = slash == std::string::npos ? path : path.substr(slash + 1);
    return folders_.watchFolder(slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1));
}

// The same folder watched again is the same watch: only those no list
// needs any more are let go of.
void FileWatcher::watchFolders()
{
    // The old numbers are compared only after all three are renewed, so a folder that one list
    // leaves but another still uses keeps its watch.
    const int before[] = {creatureWatch_, spawnWatch_, itemWatch_};
    creatureWatch_ = creatureFolder_.isEmpty() ? -1 : folders_.watchFolder(creatures_.folder());
    spawnWatch_ = spawnPath_.isEmpty() ? -1 : watchFolderOf(spawns_.path(), spawnEntry_);
    itemWatch_ = itemPath_.isEmpty() ? -1 : watchFolderOf(diskPath(itemPath_), itemEntry_);
    for (const int watch : before)
        if (watch >= 0 && watch != creatureWatch_ && watch != spawnWatch_ && watch != itemWatch_)
            folders_.unwatch(watch);
}

// A link's target may be in a folder not watched: it gets a watch of its
// own, which inotify takes on what the link points to.
void FileWatcher::follow(const std::string& path, List list, const std::string& key)
{
    const auto followed = followedBy_.find({list, key});
    if (!FolderWatch::isLink(path)) {
        if (followed != followedBy_.end())
            unfollow(list, key);
        return;
    }
    const int watch = folders_.watchFile(path);
    // An unchanged watch number means the link still leads to the same file. Otherwise the old
    // entry goes first, since a key has one watch in followedBy_; if the new watch failed, the
    // link stays unfollowed until a later call.
    if (followed != followedBy_.end()) {
        if (followed->second == watch)
            return;
        unfollow(list, key);
    }
    if (watch < 0)
        return;
    linked_.emplace(watch, Linked{list, key});
    followedBy_[{list, key}] = watch;
}

void FileWatcher::unfollow(List list, const std::string& key)
{
    const auto followed = followedBy_.find({list, key});
    if (followed == followedBy_.end())
        return;
    const int watch = followed->second;
    followedBy_.erase(followed);
    const auto [first, last] = linked_.equal_range(watch);
    for (auto it = first; it != last; ++it)
        if (it->second.list == list && it->second.key == key) {
            linked_.erase(it);
            break;
        }
    // Two links to the same file share one watch, which is let go of with the last of them.
    if (linked_.count(watch) == 0)
        folders_.unwatch(watch);
}

void FileWatcher::watchCreatures()
{
    changedCreatures_.clear();
    const std::string& folder = creatures_.folder();
    if (notices_) {
        for (auto it = followedBy_.begin(); it != followedBy_.end();) {
            // The pair is copied and the iterator moved on before unfollow() erases the node; a
            // reference into the map would dangle while unfollow() still compares the key.
            const auto [list, key] = (it++)->first;
            if (list == List::creature)
                unfollow(list, key);
        }
        // Set before watchFolders(), which takes an empty creatureFolder_ to mean that no
        // creatures are loaded.
        creatureFolder_ = watchPath(folder);
        watchFolders();
        // The folder's watch already covers plain files, so only links that are loaded creatures
        // get a watch here.
        for (const std::string& name : FolderWatch::linksIn(folder))
            if (creatures_.records().count(name))
                follow(folder + name, List::creature, name);
        emit changesChanged();
        return;
    }
    const QStringList old = creatureOf_.keys();
    if (!old.isEmpty())
        watcher_.removePaths(old);
    creatureOf_.clear();
    unwatched_.clear();
    QStringList paths;
    paths.reserve(static_cast<qsizetype>(creatures_.records().size()));
    for (const auto& [key, record] : creatures_.records()) {
        const QString path = watchPath(folder + key);
        creatureOf_.insert(path, key);
        paths.append(path);
    }
    // addPaths returns the paths it could not watch; look() tries them again when a folder
    // changes.
    if (!paths.isEmpty())
        for (const QString& failed : watcher_.addPaths(paths))
            unwatched_.insert(failed);
    const QString folderPath = watchPath(folder);
    if (folderPath != creatureFolder_) {
        if (!creatureFolder_.isEmpty())
            watcher_.removePath(creatureFolder_);
        creatureFolder_ = folderPath;
        watcher_.addPath(folderPath);
    }
    emit changesChanged();
}

void FileWatcher::watchSpawns()
{
    if (!notices_ && !spawnPath_.isEmpty())
        watcher_.removePath(spawnPath_);
    // The old path had to serve removePath first, and the new one must be in place before
    // watchFolders() tests it.
    spawnPath_ = spawns_.path().empty() ? QString() : watchPath(spawns_.path());
    spawnsChanged_ = false;
    if (notices_) {
        unfollow(List::spawns, {});
        watchFolders();
        if (!spawnPath_.isEmpty())
            follow(spawns_.path(), List::spawns, {});
    } else if (!spawnPath_.isEmpty()) {
        watcher_.addPath(spawnPath_);
        watcher_.addPath(folderOf(spawnPath_));
    }
    emit changesChanged();
}

void FileWatcher::watchItems()
{
    if (!notices_ && !itemPath_.isEmpty())
        watcher_.removePath(itemPath_);
    itemPath_ = items_.path().empty() ? QString() : watchPath(items_.path());
    itemsChanged_ = false;
    // The item store keeps no record of what it read: the watch keeps the
    // version it saw, which saves (to new files) never replace.
    itemSeen_ = itemPath_.isEmpty() ? FileIdentity() : fileIdentity(items_.path());
    if (notices_) {
        unfollow(List::items, {});
        watchFolders();
        if (!itemPath_.isEmpty())
            follow(items_.path(), List::items, {});
    } else if (!itemPath_.isEmpty()) {
        watcher_.addPath(itemPath_);
        watcher_.addPath(folderOf(itemPath_));
    }
    emit changesChanged();
}

void FileWatcher::clear()
{
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    while (!followedBy_.empty()) {
        // Copied for the same reason as in watchCreatures(): unfollow() erases the entry this came
        // from.
        const auto [list, key] = followedBy_.begin()->first;
        unfollow(list, key);
    }
    creatureOf_.clear();
    unwatched_.clear();
    creatureFolder_.clear();
    spawnPath_.clear();
    itemPath_.clear();
    // With the three paths now empty this asks no store for a path, sets each watch to -1 and lets
    // the old ones go.
    watchFolders();
    itemSeen_ = {};
    heardCreatures_.clear();
    heardAll_ = sweeping_ = false;
    changedCreatures_.clear();
    spawnsChanged_ = itemsChanged_ = false;
    ignored_.clear();
    settle_.stop();
    emit changesChanged();
}

bool FileWatcher::rewatch(const QString& path)
{
    // Removed first so that a watch left on a replaced file is not kept. False means the file is
    // missing or could not be watched, and lookAgain() then puts it in unwatched_.
    watcher_.removePath(path);
    return QFileInfo::exists(path) && watcher_.addPath(path);
}

bool FileWatcher::ignored(const std::string& path) const
{
    const auto found = ignored_.find(path);
    // The entry holds for one version of the file: any other identity on disk makes the change
    // count again.
    return found != ignored_.end() && found->second == fileIdentity(path);
}

void FileWatcher::lookAtCreature(const std::string& key)
{
    const std::string path = creatures_.folder() + key;
    // Works both ways: a file that is back to what the store knows leaves the set, so a change
    // undone on disk goes from the sentence too.
    if (creatures_.differsFromLoad(key) && !ignored(path))
        changedCreatures_.insert(key);
    else
        changedCreatures_.erase(key);
}

void FileWatcher::lookAgain(const std::string& key)
{
    lookAtCreature(key);
    const std::string path = creatures_.folder() + key;
    if (notices_)
        follow(path, List::creature, key);
    else if (!rewatch(watchPath(path)))
        unwatched_.insert(watchPath(path));
}

void FileWatcher::lookAtLists()
{
    // The flags are assigned, not just raised, so a list that matches again is cleared.
    if (!spawnPath_.isEmpty())
        spawnsChanged_ = spawns_.differsFromLoad() && !ignored(spawns_.path());
    if (!itemPath_.isEmpty()) {
        const std::string path = diskPath(itemPath_);
        itemsChanged_ = fileIdentity(path) != itemSeen_ && !ignored(path);
    }
}

// Only the files heard of are looked at; notices lost, or a folder's own
// change, look at every creature (those with no watch of their own, with
// Qt's watcher) and at the two lists.
void FileWatcher::look()
{
    // A Load or a save at work holds the stores: what was heard waits for it.
    if (Busy::anyHeld()) {
        // Nothing has been taken from the marks yet, so this retry loses none of them.
        settle_.start();
        return;
    }
    const QString before = sentence();
    if (std::exchange(heardAll_, false)) {
        if (notices_) {
            watchFolders();
            sweeping_ = true;
            // No key sorts before the empty string, so the sweep starts at the first record, even
            // if an earlier sweep was under way.
            sweepFrom_.clear();
        } else {
            // values() is a copy, which lets the loop remove from the set it came from.
            for (const QString& path : unwatched_.values())
                if (creatureOf_.contains(path) && rewatch(path))
                    unwatched_.remove(path);
            for (const QString& path : unwatched_)
                heardCreatures_.insert(creatureOf_.value(path));
        }
    }
    // A save of every creature is heard of as thousands of files, and a look
    // at all of them goes through the whole store: they are looked at a
    // slice a turn, so the loop keeps turning meanwhile.
    std::size_t looked = 0;
    if (sweeping_) {
        const auto& records = creatures_.records();
        // Resuming by key and not by iterator holds even if the store was changed between turns.
        // With 450 creatures the turns look at 200, 200 and 50, and the last has 150 left for the
        // files heard of by name.
        auto it = records.lower_bound(sweepFrom_);
        for (; it != records.end() && looked < kSlice; ++it, ++looked)
            lookAgain(it->first);
        sweeping_ = it != records.end();
        if (sweeping_)
            sweepFrom_ = it->first;
    }
    for (; looked < kSlice && !heardCreatures_.empty(); ++looked) {
        // Taken out before it is looked at, so a notice arriving later can mark the same key anew.
        // Keys no longer in the store are dropped.
        const std::string key = std::move(heardCreatures_.extract(heardCreatures_.begin()).value());
        if (creatures_.records().count(key))
            lookAgain(key);
    }
    // A zero timer returns to the event loop before the next slice, which goes through the busy
    // test again.
    if (sweeping_ || !heardCreatures_.empty())
        QTimer::singleShot(0, this, &FileWatcher::look);
    // Done at each look, as a list's file may have become a link, or been replaced under Qt's
    // watch, since the last one.
    if (notices_) {
        if (!spawnPath_.isEmpty())
            follow(spawns_.path(), List::spawns, {});
        if (!itemPath_.isEmpty())
            follow(diskPath(itemPath_), List::items, {});
    } else {
        for (const QString& path : {spawnPath_, itemPath_})
            if (!path.isEmpty())
                rewatch(path);
    }
    lookAtLists();
    // Compares the words and not the sets: if two other creatures take the place of two changed
    // ones, the count still reads 2 and no signal goes out.
    if (sentence() != before)
        emit changesChanged();
}

void FileWatcher::recheck()
{
    // No timer is started here, unlike in look(); the changes found simply stay as they are.
    if (Busy::anyHeld())
        return;
    const QString before = sentence();
    // The loop runs over a copy because lookAtCreature() erases from changedCreatures_.
    for (const std::string& key : std::set<std::string>(changedCreatures_))
        lookAtCreature(key);
    if (spawnsChanged_ || itemsChanged_)
        lookAtLists();
    if (sentence() != before)
        emit changesChanged();
}

void FileWatcher::ignore()
{
    for (const std::string& key : changedCreatures_) {
        const std::string path = creatures_.folder() + key;
        // The version recorded is the one on disk at this moment, which may be newer than the one
        // that was found. The key must be spelled as ignored() will ask for it, in the stores'
        // bytes.
        ignored_[path] = fileIdentity(path);
    }
    if (spawnsChanged_)
        ignored_[spawns_.path()] = fileIdentity(spawns_.path());
    if (itemsChanged_)
        ignored_[diskPath(itemPath_)] = fileIdentity(diskPath(itemPath_));
    changedCreatures_.clear();
    spawnsChanged_ = itemsChanged_ = false;
    emit changesChanged();
}

QString FileWatcher::sentence() const
{
    QStringList parts;
    if (changedCreatures_.size() == 1) {
        QString folder = fromCp1252(creatures_.folder());
        if (folder.startsWith(QStringLiteral("./")))
            folder.remove(0, 2);
        // Both values go into one arg() call, so a "%2" inside the folder's name is not taken for
        // a placeholder.
        parts << QStringLiteral("%1%2 mudou no disco.").arg(folder, fromCp1252(*changedCreatures_.begin()));
    } else if (changedCreatures_.size() > 1) {
        parts << QStringLiteral("%1 criaturas mudaram no disco.").arg(changedCreatures_.size());
    }
    if (spawnsChanged_)
        parts << QStringLiteral("%1 mudou no disco.").arg(spawnPath_);
    if (itemsChanged_)
        parts << QStringLiteral("%1 mudou no disco.").arg(itemPath_);
    return parts.join(QLatin1Char(' '));
}

QStringList FileWatcher::changedCreatureFiles() const
{
    QStringList files;
    // Keeps the "./" that sentence() strips, because these names must match those of
    // changedOnDisk.
    for (const std::string& key : changedCreatures_)
        files << fromCp1252(creatures_.folder() + key);
    return files;
}

} // namespace ulv
