// The spawn list reader and writer on any bytes as NPCGener.txt. Besides
// surviving the input, the writer's output must read back to itself: a list
// that was written once is written again byte for byte.

#include "FuzzSupport.h"
#include "spawns/Spawns.h"

#include <cstdint>
#include <cstdio>

using namespace ulv;

namespace {

std::string writtenList(Spawns& store, int& written)
{
    return spawnListBytes(store.entries(), written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::enterScratchFolder();
    fuzz::writeFile("NPCGener.txt", std::string_view(reinterpret_cast<const char*>(data), size));

    Spawns store;
    store.setClock([] { return std::time_t(0); });
    const bool loaded = store.load("NPCGener.txt");
    // Every load writes its backup under the first free name: each run takes
    // its own away again, so that the next one finds the folder as clean.
    FUZZ_CHECK(store.backupProblem().empty());
    FUZZ_CHECK(std::remove(spawnBackupName(0).c_str()) == 0);
    if (!loaded) {
        // Text the reader cannot take is never replaced.
        FUZZ_CHECK(!store.unreadableReason().empty() && store.entries().empty());
        FUZZ_CHECK(store.save().count == 0 && !store.lastError().empty());
        std::string onDisk;
        FUZZ_CHECK(fuzz::readFile("NPCGener.txt", onDisk) &&
                   onDisk == std::string_view(reinterpret_cast<const char*>(data), size));
        return 0;
    }
    int number = 0;
    for (const auto& [key, spawn] : store.entries())
        FUZZ_CHECK(key == number++ && spawn);

    int written = -1;
    std::string first = writtenList(store, written);
    FUZZ_CHECK(written >= 0 && written <= static_cast<int>(store.entries().size()));
    FUZZ_CHECK(first.empty() == (written == 0));

    // The save goes through the safe replacement and writes the same bytes.
    FUZZ_CHECK(store.save().count == written);
    std::string onDisk;
    FUZZ_CHECK(fuzz::readFile("NPCGener.txt", onDisk) && onDisk == first);

    Spawns again;
    FUZZ_CHECK(again.load("NPCGener.txt", false));
    FUZZ_CHECK(static_cast<int>(again.entries().size()) == written);
    int rewritten = -1;
    FUZZ_CHECK(writtenList(again, rewritten) == first && rewritten == written);
    return 0;
}
