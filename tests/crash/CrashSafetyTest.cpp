// A child process saves a large generated server folder while the test kills
// it with SIGKILL at a random moment, over and over. After every kill each
// creature file and the spawn list must be byte for byte the old or the new
// version, and no temporary file the kill left behind may pass for a creature.
// Loads killed the same way leave Log.log and the spawn backups whole or
// absent. What the kills leave behind goes with the first save into its
// folder once it is an hour old.
//
// The child loads, tells the parent through a pipe that saving starts, and
// saves; the parent waits a random time within the measured length of a
// whole save and kills it. Each round flips a few fields, so the version
// before a round is the one after the last.

#include "sample/Generator.h"
#include "creatures/Creatures.h"
#include "platform/SafeSave.h"
#include "spawns/Spawns.h"

#include "WorkDir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ulv;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kServer = "server/";
const std::string kCreatureFolder = kServer + "npc/";
const std::string kSpawnList = kServer + "NPCGener.txt";

int envInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// What one save round does, in the child and (to predict it) in the parent.
void flip(Mob& record)
{
    record.gold ^= 0x5A5A5A;
    record.status.level ^= 1;
}

void flip(Spawn& spawn)
{
    spawn.Formation ^= 1;
    spawn.MaxNumMob ^= 0x100;
}

// The work of one child: `prepare` loads and edits, `save` writes.
struct SaveJob {
    std::function<void()> prepare;
    std::function<void()> save;
};

// Runs the job in a child. With a delay, kills it that long after it starts
// saving and returns whether it was still running then. Without one, lets it
// finish and returns in `saveTime` how long its save took, as the child
// measured it.
bool runChild(const SaveJob& job, std::chrono::microseconds* delay, Clock::duration* saveTime)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe");
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        job.prepare();
        char go = 1;
        if (::write(pipeEnds[1], &go, 1) != 1)
            ::_exit(3);
        auto start = Clock::now();
        job.save();
        Clock::duration took = Clock::now() - start;
        if (::write(pipeEnds[1], &took, sizeof took) != sizeof took)
            ::_exit(3);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    char go = 0;
    bool started = ::read(pipeEnds[0], &go, 1) == 1;
    bool killed = false;
    if (started && delay) {
        std::this_thread::sleep_for(*delay);
        killed = ::kill(child, SIGKILL) == 0;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!delay && (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                   ::read(pipeEnds[0], saveTime, sizeof *saveTime) != sizeof *saveTime))
        throw std::runtime_error("the save child failed");
    ::close(pipeEnds[0]);
    return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::map<std::string, std::string> creatureFiles()
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(kCreatureFolder)) {
        std::string name = entry.path().filename().string();
        if (!ulv::isTempFileName(name))
            files[name] = WorkDir::read(entry.path());
    }
    return files;
}

int tempFilesIn(const std::string& folder)
{
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        n += ulv::isTempFileName(entry.path().filename().string());
    return n;
}

// Ages what the kills left in `folder` past the hour after which a save may
// take it for a leftover, and checks that `save` then leaves none.
void leftoversGoWithTheNextSave(const std::string& folder, const std::function<void()>& save)
{
    const timeval longAgo[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
    for (const auto& entry : fs::directory_iterator(folder))
        if (ulv::isTempFileName(entry.path().filename().string()))
            ::utimes(entry.path().c_str(), longAgo);
    save();
    EXPECT_EQ(tempFilesIn(folder), 0) << "leftovers outlived the next save";
}

// The creature files after one round of the child on `before`.
std::map<std::string, std::string> afterRound(const std::map<std::string, std::string>& before)
{
    std::map<std::string, std::string> after;
    for (const auto& [name, bytes] : before) {
        Mob record;
        std::memcpy(&record, bytes.data(), sizeof record);
        record.status = record.statusCopy;
        flip(record);
        record.statusCopy = record.status;
        after[name] = std::string(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return after;
}

std::string spawnListAfterRound()
{
    Spawns store;
    store.load(kSpawnList, false);
    for (auto& [number, spawn] : store.entries())
        flip(*spawn);
    int written = 0;
    return spawnListBytes(store.entries(), written);
}

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        seed_ = static_cast<unsigned>(envInt("ULV_CRASH_SEED", static_cast<int>(std::random_device{}() & 0x7FFFFFFF)));
        kills_ = envInt("ULV_CRASH_KILLS", 20);
        RecordProperty("seed", static_cast<int>(seed_));
        std::printf("seed %u (ULV_CRASH_SEED), %d kills (ULV_CRASH_KILLS)\n", seed_, kills_);
    }

    void makeServer(int creatures, int spawns)
    {
        ulv::gen::Options options;
        options.creatures = creatures;
        options.spawns = spawns;
        options.items = 1;
        options.seed = seed_;
        std::string error;
        ASSERT_TRUE(ulv::gen::writeFolder(kServer, options, error)) << error;
    }

    // Measures a whole save (the shortest of three), then kills `kills_`
    // saves at random moments within that time, calling `check` after each.
    void killRepeatedly(const SaveJob& job, const std::function<void(bool killed)>& check)
    {
        Clock::duration saveTime = Clock::duration::max();
        for (int i = 0; i < 3 && !HasFatalFailure(); ++i) {
            Clock::duration took{};
            runChild(job, nullptr, &took);
            saveTime = std::min(saveTime, took);
            check(false);
        }
        auto window = std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count();
        std::mt19937 rng(seed_);
        std::uniform_int_distribution<long long> moment(0, std::max<long long>(window, 1));
        int midSave = 0;
        for (int i = 0; i < kills_ && !HasFatalFailure(); ++i) {
            std::chrono::microseconds delay(moment(rng));
            bool killed = runChild(job, &delay, nullptr);
            midSave += killed;
            SCOPED_TRACE("kill " + std::to_string(i) + " after " + std::to_string(delay.count()) + " us");
            check(killed);
        }
        std::printf("a whole save took %lld us; %d of %d kills hit a running save\n",
                    static_cast<long long>(window), midSave, kills_);
    }

    unsigned seed_ = 0;
    int kills_ = 0;
    WorkDir dir_;
};

} // namespace

TEST_F(CrashSafety, EveryCreatureFileIsTheOldOrTheNewVersion)
{
    makeServer(2000, 1);
    // The child's store, shared by its two steps; the child ends by _exit.
    static Creatures* store = nullptr;
    const SaveJob saving{
        [] {
            store = new Creatures;
            store->scan(kCreatureFolder);
            for (const auto& name : store->names())
                store->load(name);
            for (auto& [key, record] : store->records())
                flip(*record);
        },
        [] {
            int failures = 0;
            failures = store->saveAll().notWritten();
            if (failures != 0)
                ::_exit(4);
        },
    };

    auto current = creatureFiles();
    const std::size_t count = current.size();
    ASSERT_EQ(count, 2000u);
    int mixed = 0;
    killRepeatedly(saving, [&](bool killed) {
        auto expectedNew = afterRound(current);
        auto now = creatureFiles();
        ASSERT_EQ(now.size(), count) << "a creature file appeared or vanished";
        int changed = 0;
        for (const auto& [name, bytes] : now) {
            bool isOld = bytes == current.at(name);
            bool isNew = bytes == expectedNew.at(name);
            ASSERT_TRUE(isOld || isNew) << name << " is neither version (" << bytes.size() << " bytes)";
            changed += isNew;
        }
        if (!killed) {
            EXPECT_EQ(changed, static_cast<int>(count)) << "an unkilled save wrote every file";
        }
        mixed += changed > 0 && changed < static_cast<int>(count);

        // Whatever temporary files the kills left, the scan takes exactly the
        // creatures.
        Creatures scan;
        ASSERT_EQ(scan.scan(kCreatureFolder), static_cast<int>(count));
        for (const auto& name : scan.names())
            ASSERT_FALSE(ulv::isTempFileName(name));
        current = std::move(now);
    });
    std::printf("%d rounds ended with old and new files side by side; %d temporary files left\n",
                mixed, tempFilesIn(kCreatureFolder));
    leftoversGoWithTheNextSave(kCreatureFolder, [] {
        Creatures parent;
        parent.scan(kCreatureFolder);
        parent.save(*parent.create("fresh"));
    });
}

TEST_F(CrashSafety, TheSpawnListIsTheOldOrTheNewVersion)
{
    makeServer(1, 1000);
    // Start from a list the writer wrote, so one round changes only the
    // flipped fields.
    {
        Spawns store;
        ASSERT_TRUE(store.load(kSpawnList, false));
        ASSERT_GT(store.save().count, 900);
    }
    static Spawns* store = nullptr;
    const SaveJob saving{
        [] {
            store = new Spawns;
            store->load(kSpawnList, false);
            for (auto& [number, spawn] : store->entries())
                flip(*spawn);
        },
        [] {
            if (store->save().count == 0)
                ::_exit(4);
        },
    };

    std::string current = WorkDir::read(kSpawnList);
    std::string expectedNew = spawnListAfterRound();
    ASSERT_NE(expectedNew, current);
    int changed = 0;
    killRepeatedly(saving, [&](bool killed) {
        std::string now = WorkDir::read(kSpawnList);
        bool isOld = now == current;
        ASSERT_TRUE(isOld || now == expectedNew) << "the list is neither version (" << now.size() << " bytes)";
        if (!killed) {
            EXPECT_FALSE(isOld) << "an unkilled save wrote the list";
        }
        changed += !isOld;
        current = std::move(now);
        expectedNew = spawnListAfterRound();
    });
    std::printf("%d kills came after the list was replaced; %d temporary files left\n", changed,
                tempFilesIn(kServer));
    leftoversGoWithTheNextSave(kServer, [] {
        Spawns parent;
        parent.load(kSpawnList, false);
        parent.save();
    });
}

// Loads write Log.log (the scan) and a spawn backup (the reading); killed at
// any moment they leave each of them whole or absent, never cut.
TEST_F(CrashSafety, LogAndBackupsAreWholeOrAbsent)
{
    makeServer(2000, 1000);
    const std::string backupFolder = "./";
    // The whole log and backup, from loads that were not killed.
    Creatures reference;
    reference.scan(kCreatureFolder);
    const std::string wholeLog = WorkDir::read("Log.log");
    Spawns spawns;
    spawns.setClock([] { return std::time_t(1000); });
    spawns.load(kSpawnList);
    const std::string wholeBackup = WorkDir::read(spawnBackupName(1000));
    ASSERT_FALSE(wholeLog.empty());
    ASSERT_FALSE(wholeBackup.empty());

    const SaveJob loading{
        [] {},
        [] {
            Creatures creatures;
            creatures.scan(kCreatureFolder);
            Spawns list;
            list.setClock([] { return std::time_t(1000); });
            list.load(kSpawnList);
        },
    };
    int backups = 0;
    killRepeatedly(loading, [&](bool) {
        if (fs::exists("Log.log")) {
            ASSERT_EQ(WorkDir::read("Log.log"), wholeLog) << "Log.log is cut";
        }
        backups = 0;
        for (const auto& entry : fs::directory_iterator(backupFolder)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("spawn[")) {
                ASSERT_EQ(WorkDir::read(entry.path()), wholeBackup) << name << " is cut";
                ++backups;
            }
        }
    });
    std::printf("%d whole backups; %d temporary files left\n", backups, tempFilesIn(backupFolder));
    leftoversGoWithTheNextSave(backupFolder, [] {
        Creatures parent;
        parent.scan(kCreatureFolder);
    });
}
