#include "spawns/Spawns.h"

#include <new>

Spawns* Spawns::instance()
{
    static Spawns* store = new Spawns;
    return store;
}

bool Spawns::load(const std::string& listPath, bool writeBackup)
{
    path = listPath;
    entries.clear();
    // The backup is named by the time the reading starts.
    std::optional<std::time_t> backup;
    if (writeBackup)
        backup = clock();
    return readSpawnList(path, *this, backup);
}

Spawn* Spawns::newSpawn()
{
    std::unique_ptr<Spawn> spawn(new (std::nothrow) Spawn());
    if (!spawn)
        return nullptr;
    Spawn* raw = spawn.get();
    try {
        entries.emplace(static_cast<int>(entries.size()), std::move(spawn));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return raw;
}

Spawn* Spawns::find(int number)
{
    auto it = entries.find(number);
    return it == entries.end() ? nullptr : it->second.get();
}

int Spawns::save()
{
    return writeSpawnList(path, entries, &lastSaveFailed_, &lastError_);
}
