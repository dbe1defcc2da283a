#pragma once
// What the save tests share: counting the temporary files a save left, a
// file's status, and a working folder with two creatures and a spawn list,
// loaded and edited, with the store saves that replace its files.

#include "creatures/Creatures.h"
#include "platform/SafeSave.h"
#include "spawns/Spawns.h"

#include "CreatureFiles.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace savetest {

// The temporary files in the folder itself, and in it and all below it.
inline int tempFilesIn(const std::string& folder)
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        n += ulv::isTempFileName(e.path().filename().string());
    return n;
}

inline int tempFilesBelow(const std::string& folder)
{
    int n = 0;
    if (std::filesystem::exists(folder))
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
            n += ulv::isTempFileName(e.path().filename().string());
    return n;
}

// The status of what the path names, links followed.
inline struct stat statOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

inline const std::string kList =
    spawnEntry(0, {{"MinuteGenerate", 5}, {"MaxNumMob", 2}, {"StartX", 100}, {"StartY", 200}});

// A working folder with two creatures and a spawn list, loaded and edited.
struct Server {
    WorkDir dir;
    ulv::Creatures creatures;
    ulv::Spawns spawns;

    Server()
    {
        WorkDir::write("npc/a", creatureFile("a", Fill{0x11}));
        WorkDir::write("npc/b", creatureFile("b", Fill{0x22}));
        WorkDir::write("NPCGener.txt", kList);
        creatures.scan("npc/");
        for (const auto& name : creatures.names())
            creatures.load(name);
        for (auto& [key, record] : creatures.records())
            record->gold = 1234;
        spawns.setClock([] { return std::time_t(1000); });
        spawns.load("NPCGener.txt");
        spawns.find(0)->MaxNumMob = 9;
    }
};

struct SaveKind {
    const char* name;
    std::vector<std::string> files; // the files it replaces
    std::function<bool(Server&)> save;
};

inline std::vector<SaveKind> saveKinds()
{
    return {
        {"creature save", {"npc/a"}, [](Server& s) { return s.creatures.save(*s.creatures.find("a")); }},
        {"creature save all", {"npc/a", "npc/b"},
         [](Server& s) {
             int failures = -1;
             failures = s.creatures.saveAll().notWritten();
             return failures == 0;
         }},
        {"spawn list save", {"NPCGener.txt"}, [](Server& s) { return s.spawns.save().count == 1; }},
        {"file written whole", {"npc/a"},
         [](Server&) { return ulv::replaceFile("npc/a", creatureFile("a", Fill{0x33})); }},
    };
}

} // namespace savetest
