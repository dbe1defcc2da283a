#include "app/FileWatcher.h"

#include "creatures/Creatures.h"
#include "items/Items.h"
#include "spawns/Spawns.h"
#include "ui/Busy.h"
#include "ui/CodePageText.h"

#include <QFile>
#include <QFileInfo>

namespace ulv {
namespace {

// A burst of changes (a save of many files, a copy into the folder) is
// looked at once, a moment after it ends.
constexpr int kSettleMs = 300;
// How many creature files one watcher holds: made or let go of in about
// 10 ms.
constexpr qsizetype kFilesPerWatcher = 1000;
// How many files one turn of the loop looks at.
constexpr qsizetype kSlice = 200;

QString watchPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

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
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &FileWatcher::look);
    step_.setInterval(0);
    connect(&step_, &QTimer::timeout, this, &FileWatcher::stepWatches);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatcher::heard);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        heardFolder_ = true;
        settle_.start();
    });
}

void FileWatcher::heard(const QString& path)
{
    heardFiles_.insert(path);
    settle_.start();
}

void FileWatcher::watchCreatures()
{
    for (auto& watcher : creatureWatchers_)
        retired_.push_back(std::move(watcher));
    creatureWatchers_.clear();
    watcherOf_.clear();
    creatureOf_.clear();
    unwatched_.clear();
    changedCreatures_.clear();
    toWatch_.clear();
    toWatch_.reserve(static_cast<qsizetype>(creatures_.records().size()));
    for (const auto& [key, record] : creatures_.records()) {
        const QString path = watchPath(creatures_.folder() + key);
        creatureOf_.insert(path, key);
        toWatch_.append(path);
    }
    stepWatches();
    const QString folder = watchPath(creatures_.folder());
    if (folder != creatureFolder_) {
        if (!creatureFolder_.isEmpty())
            watcher_.removePath(creatureFolder_);
        creatureFolder_ = folder;
        watcher_.addPath(folder);
    }
    emit changesChanged();
}

void FileWatcher::stepWatches()
{
    // Each watcher takes a descriptor of the process: none is made while a
    // Load or a save works beside the loop, as a save's batch holds as many
    // files open as the descriptors it found free when it began.
    if (!retired_.empty()) {
        retired_.pop_back();
    } else if (!toWatch_.isEmpty() && !Busy::anyHeld()) {
        const QStringList paths = toWatch_.mid(0, kFilesPerWatcher);
        toWatch_.remove(0, paths.size());
        auto watcher = std::make_unique<QFileSystemWatcher>();
        connect(watcher.get(), &QFileSystemWatcher::fileChanged, this, &FileWatcher::heard);
        for (const QString& path : paths)
            watcherOf_.insert(path, watcher.get());
        for (const QString& failed : watcher->addPaths(paths))
            unwatched_.insert(failed);
        creatureWatchers_.push_back(std::move(watcher));
    }
    if (retired_.empty() && toWatch_.isEmpty())
        step_.stop();
    else if (!step_.isActive())
        step_.start();
}

void FileWatcher::watchSpawns()
{
    if (!spawnPath_.isEmpty())
        watcher_.removePath(spawnPath_);
    spawnPath_ = spawns_.path().empty() ? QString() : watchPath(spawns_.path());
    spawnsChanged_ = false;
    if (!spawnPath_.isEmpty()) {
        watcher_.addPath(spawnPath_);
        watcher_.addPath(folderOf(spawnPath_));
    }
    emit changesChanged();
}

void FileWatcher::watchItems()
{
    if (!itemPath_.isEmpty())
        watcher_.removePath(itemPath_);
    itemPath_ = items_.path().empty() ? QString() : watchPath(items_.path());
    itemsChanged_ = false;
    // The item store keeps no record of what it read: the watch keeps the
    // version it saw, which saves (to new files) never replace.
    itemSeen_ = itemPath_.isEmpty() ? FileIdentity() : fileIdentity(items_.path());
    if (!itemPath_.isEmpty()) {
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
    for (auto& watcher : creatureWatchers_)
        retired_.push_back(std::move(watcher));
    creatureWatchers_.clear();
    toWatch_.clear();
    stepWatches();
    watcherOf_.clear();
    creatureOf_.clear();
    unwatched_.clear();
    creatureFolder_.clear();
    spawnPath_.clear();
    itemPath_.clear();
    itemSeen_ = {};
    heardFiles_.clear();
    heardFolder_ = false;
    changedCreatures_.clear();
    spawnsChanged_ = itemsChanged_ = false;
    ignored_.clear();
    settle_.stop();
    emit changesChanged();
}

bool FileWatcher::rewatch(const QString& path)
{
    QFileSystemWatcher* watcher = watcherOf_.value(path, &watcher_);
    watcher->removePath(path);
    return QFileInfo::exists(path) && watcher->addPath(path);
}

bool FileWatcher::ignored(const std::string& path) const
{
    const auto found = ignored_.find(path);
    return found != ignored_.end() && found->second == fileIdentity(path);
}

void FileWatcher::lookAtCreature(const std::string& key)
{
    const std::string path = creatures_.folder() + key;
    if (creatures_.differsFromLoad(key) && !ignored(path))
        changedCreatures_.insert(key);
    else
        changedCreatures_.erase(key);
}

void FileWatcher::lookAtLists()
{
    if (!spawnPath_.isEmpty())
        spawnsChanged_ = spawns_.differsFromLoad() && !ignored(spawns_.path());
    if (!itemPath_.isEmpty()) {
        const std::string path = diskPath(itemPath_);
        itemsChanged_ = fileIdentity(path) != itemSeen_ && !ignored(path);
    }
}

// Only the files heard of are looked at; a change of a folder looks at the
// two lists and at the creature files that have no watch of their own.
void FileWatcher::look()
{
    // A Load or a save at work holds the stores: what was heard waits for it.
    if (Busy::anyHeld()) {
        settle_.start();
        return;
    }
    const QString before = sentence();
    // A save of every creature is heard of as thousands of files: they are
    // looked at a slice a turn, so the loop keeps turning meanwhile.
    QStringList files;
    for (auto it = heardFiles_.begin(); it != heardFiles_.end() && files.size() < kSlice;) {
        files.append(*it);
        it = heardFiles_.erase(it);
    }
    if (!heardFiles_.isEmpty())
        QTimer::singleShot(0, this, &FileWatcher::look);
    for (const QString& path : files) {
        const auto creature = creatureOf_.constFind(path);
        if (creature != creatureOf_.constEnd()) {
            lookAtCreature(creature.value());
            if (!rewatch(path))
                unwatched_.insert(path);
        } else if (path == spawnPath_ || path == itemPath_) {
            rewatch(path);
        }
    }
    if (heardFiles_.isEmpty() && std::exchange(heardFolder_, false)) {
        for (const QString& path : unwatched_.values()) {
            const auto creature = creatureOf_.constFind(path);
            if (creature == creatureOf_.constEnd())
                continue;
            lookAtCreature(creature.value());
            if (rewatch(path))
                unwatched_.remove(path);
        }
        for (const QString& path : {spawnPath_, itemPath_})
            if (!path.isEmpty() && !watcher_.files().contains(path))
                rewatch(path);
    }
    lookAtLists();
    if (sentence() != before)
        emit changesChanged();
}

void FileWatcher::recheck()
{
    if (Busy::anyHeld())
        return;
    const QString before = sentence();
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
    for (const std::string& key : changedCreatures_)
        files << fromCp1252(creatures_.folder() + key);
    return files;
}

} // namespace ulv
