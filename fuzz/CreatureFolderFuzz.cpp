// A creature folder made of fuzzed files (any names, sizes around 756 bytes,
// folders among them), scanned, loaded, renamed through the name field and
// saved, sometimes with the disk filling up mid-write. Every save must leave
// each file either as it was or as the record says, write nothing outside the
// folder, leave no temporary file, and the next scan must see exactly the
// 756-byte files. Temporary files and old copies of interrupted in-place
// saves are never creatures; each old copy is reported by the scan.

#include "FuzzSupport.h"
#include "creatures/Creatures.h"
#include "platform/FixedText.h"
#include "platform/OldCopy.h"
#include "platform/SafeSave.h"

#include <cstdint>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <map>
#include <optional>
#include <set>

using namespace ulv;

namespace fs = std::filesystem;

namespace {

const std::string kFolder = "npc/";

std::string imageOf(const Mob& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// A file name as the folder may hold it: any bytes but '/' and the zero byte,
// now and then named as a save's temporary file or old copy.
std::string fileName(FuzzedDataProvider& input)
{
    std::string name = input.ConsumeRandomLengthString(24);
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    switch (input.ConsumeIntegralInRange(0, 15)) {
    case 0: return std::string(ulv::kTempFilePrefix) + name;
    case 1: return ulv::oldCopyName(name);
    default: return name;
    }
}

void makeFolder(FuzzedDataProvider& input)
{
    fs::remove_all(kFolder);
    fs::create_directory(kFolder);
    int files = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < files; ++i) {
        std::string name = fileName(input);
        if (name.empty() || name == "." || name == ".." || fs::exists(kFolder + name))
            continue;
        std::size_t size = 0;
        switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0: fs::create_directory(kFolder + name); continue;
        case 1: size = kMobFileSize - 1; break;
        case 2: size = kMobFileSize + 1; break;
        case 3: size = input.ConsumeIntegralInRange<std::size_t>(0, 2 * kMobFileSize); break;
        default: size = kMobFileSize; break;
        }
        std::string bytes = input.ConsumeBytesAsString(size);
        bytes.resize(size, '\x5A');
        fuzz::writeFile(kFolder + name, bytes);
    }
}

// Name -> bytes of every regular file in the folder; no bytes for a folder.
using Contents = std::map<std::string, std::optional<std::string>>;

Contents folderContents()
{
    Contents contents;
    for (const auto& entry : fs::directory_iterator(kFolder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            contents[name] = std::nullopt;
        } else {
            std::string bytes;
            FUZZ_CHECK(fuzz::readFile(kFolder + name, bytes));
            contents[name] = std::move(bytes);
        }
    }
    return contents;
}

// The names a scan must accept: 756-byte files, temporary files and old
// copies left out.
std::set<std::string> creatureFiles(const Contents& contents)
{
    std::set<std::string> names;
    for (const auto& [name, bytes] : contents)
        if (!ulv::isTempFileName(name) && !ulv::isOldCopyName(name) && bytes && bytes->size() == kMobFileSize)
            names.insert(name);
    return names;
}

// The sentences a scan must give for the old copies in the folder, whatever
// they hold: each copy that is a file (the target's own, so trusted) names
// the file it is of; a folder by such a name is no copy.
std::multiset<std::string> interruptedSaves(const Contents& contents)
{
    std::multiset<std::string> sentences;
    for (const auto& [name, bytes] : contents)
        if (ulv::isOldCopyName(name) && bytes)
            sentences.insert(ulv::interruptedSaveText(kFolder, ulv::fileOfOldCopy(name), name));
    return sentences;
}

std::set<std::string> workingFolderNames()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::enterScratchFolder();
    FuzzedDataProvider input(data, size);
    makeFolder(input);
    const auto before = folderContents();

    Creatures store;
    int count = store.scan(kFolder);
    FUZZ_CHECK(count == static_cast<int>(store.names().size()));
    FUZZ_CHECK(std::set<std::string>(store.names().begin(), store.names().end()) == creatureFiles(before));
    const auto& interrupted = store.interruptedSaves();
    FUZZ_CHECK(std::multiset<std::string>(interrupted.begin(), interrupted.end()) == interruptedSaves(before));
    for (const auto& name : store.names()) {
        FUZZ_CHECK(store.load(name));
        Mob* record = store.find(name);
        FUZZ_CHECK(record);
        std::string expected = *before.at(name);
        std::memcpy(expected.data() + offsetof(Mob, status), expected.data() + offsetof(Mob, statusCopy),
                    sizeof(MobStatus));
        FUZZ_CHECK(imageOf(*record) == expected);
    }

    // Some records get a fuzzed name field ("../x", "..", 16 bytes without a
    // zero, a folder's name, ...) and an edited status.
    for (auto& [key, record] : store.records()) {
        if (input.ConsumeBool())
            ulv::setFixed(record->name, input.ConsumeRandomLengthString(20));
        record->status.level = input.ConsumeIntegral<std::int16_t>();
    }

    // What the folder must hold after saving every record in key order.
    long long limit = input.ConsumeBool() ? -1 : input.ConsumeIntegralInRange<long long>(0, 800);
    bool writesComplete = limit < 0 || limit >= static_cast<long long>(kMobFileSize);
    // One record per file: the one read from it, else the first in key order.
    std::map<std::string, std::string> writer;
    for (auto& [key, record] : store.records()) {
        std::string target = ulv::getFixed(record->name);
        if (!Creatures::isValidName(target))
            continue;
        auto [it, first] = writer.try_emplace(target, key);
        if (!first && key == target)
            it->second = key;
    }
    auto expected = before;
    std::set<std::string> saved;
    int expectedFailures = 0;
    for (auto& [key, record] : store.records()) {
        std::string target = ulv::getFixed(record->name);
        bool isFolder = expected.contains(target) && !expected.at(target);
        bool leftOut = writer.contains(target) && writer.at(target) != key;
        if (Creatures::isValidName(target) && !leftOut && !isFolder && writesComplete) {
            Mob image = *record;
            image.statusCopy = image.status;
            expected[target] = imageOf(image);
            saved.insert(target);
        } else {
            ++expectedFailures;
        }
    }

    const auto workingBefore = workingFolderNames();
    ulv::setWriteLimitForTesting(limit);
    int failures = -1;
    failures = store.saveAll().notWritten();
    ulv::setWriteLimitForTesting(-1);
    FUZZ_CHECK(failures == expectedFailures);
    FUZZ_CHECK(folderContents() == expected);
    auto workingAfter = workingFolderNames();
    workingAfter.insert("Log.log");
    FUZZ_CHECK(workingAfter == workingBefore);

    // The next scan sees the 756-byte files, every saved creature among them.
    Creatures rescan;
    rescan.scan(kFolder);
    std::set<std::string> found(rescan.names().begin(), rescan.names().end());
    FUZZ_CHECK(found == creatureFiles(expected));
    for (const auto& name : saved)
        FUZZ_CHECK(found.contains(name));
    return 0;
}
