// The editor's store, `ulv creatures table` and `ulv check` read one creature
// folder the same way: whatever the folder holds besides creature files, the
// three count the same creatures.

#include "CreatureFiles.h"
#include "RunUlv.h"
#include "WorkDir.h"

#include "creatures/CreatureFolder.h"
#include "creatures/Creatures.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// A folder entry that is no creature: a label for failure traces, and the step that creates it
// once the creatures are in place.
struct Extra {
    const char* what;
    std::function<void()> make;
};

struct CreatureFolderAgreement : ::testing::Test {
    WorkDir dir;
};

// The files names of the rows of a JSON table.
std::vector<std::string> tableFiles(const std::string& json)
{
    std::vector<std::string> files;
    for (const auto& row : nlohmann::json::parse(json))
        files.push_back(row["file"].get<std::string>());
    return files;
}

} // namespace

TEST_F(CreatureFolderAgreement, StoreTableAndCheckSeeTheSameCreatures)
{
    // In sorted order, because the lists below are compared element by element. Adding a name also
    // means changing the 3 in the scan and check expectations.
    const std::vector<std::string> creatures{"Bruxa_Louco", "Lobo", "Urso"};
    const std::vector<Extra> extras{
        {"an old copy of an interrupted save",
         [] { WorkDir::write("npc/.ulvold-Bruxa_Louco", creatureFile("Bruxa_Louco", Fill{'o'})); }},
        {"a temporary file of a save", [] { WorkDir::write("npc/.ulvtmp-Lobo1", creatureFile("Lobo", Fill{'t'})); }},
        {"a file of another size", [] { WorkDir::write("npc/Notas", "anotacoes"); }},
        {"a folder", [] { std::filesystem::create_directory("npc/sub"); }},
    };
    for (const Extra& extra : extras) {
        SCOPED_TRACE(extra.what);
        // Starting from an empty folder gives each round exactly one extra, so a failure points to
        // that kind of entry.
        std::filesystem::remove_all("npc");
        for (const auto& name : creatures)
            WorkDir::write("npc/" + name, creatureFile(name));
        // The two save leftovers are made by creatureFile like the real ones, so their names must
        // rule them out; Notas, with 9 bytes, is ruled out by its size.
        extra.make();

        ulv::Creatures store;
        EXPECT_EQ(store.scan(ulv::Creatures::kDefaultFolder), 3);
        EXPECT_EQ(store.names(), creatures);

        ulv::CreatureFolder folder;
        ASSERT_TRUE(folder.open("npc"));
        // Collects names in the order readAll calls back, so the comparison covers the order as
        // well as the set.
        std::vector<std::string> read;
        EXPECT_TRUE(folder.readAll([&](const std::string& name, const std::string&) { read.push_back(name); }));
        EXPECT_EQ(read, creatures);

        const UlvResult table = runUlv({"creatures", "table", "--json"});
        ASSERT_EQ(table.status, 0) << table.err;
        EXPECT_EQ(tableFiles(table.out), creatures);

        const UlvResult check = runUlv({"check"});
        EXPECT_NE(check.out.find(".: 3 arquivos de criatura,"), std::string::npos) << check.out;
        // The leading dot matters: it matches both .ulvold- and .ulvtmp- names.
        EXPECT_EQ(check.out.find(".ulv"), std::string::npos) << "no finding names a copy: " << check.out;
    }
}
