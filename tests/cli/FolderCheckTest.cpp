/*
 * Runs `ulv check` on small working folders and compares its text, JSON and exit status with exact
 * expectations. Two of the tests start from writeFixture, which plants six problems of five kinds
 * under srv/, and the other writes a consistent folder with no item list. Line numbers, totals and
 * the counts left out by a filter all follow from the fixture's texts, so a line added or moved
 * there changes expected strings in both tests that use it. Paths are relative to the WorkDir that
 * the test fixture holds, so a test that changes the current folder has to change it back.
 */
#include "RunUlv.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include "creatures/Mob.h"
#include "platform/TextFile.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace ulv;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string crlf(const std::string& text) { return ulv::toCrLf(text); }

// `file` and `name` are separate so that a creature can be stored under a name that differs from
// its own name field. The two items land in equip[0] and inventory[3], the slots the expected
// messages name.
void writeCreature(const std::string& file, const char* name, std::int16_t equipped, std::int16_t carried)
{
    Mob mob;
    // No terminator is copied and no length is checked, so the name has to fit the field.
    std::memcpy(mob.name, name, std::strlen(name));
    mob.equip[0].item = equipped;
    mob.inventory[3].item = carried;
    mob.inventory[4].item = -1; // no item: never looked up
    // The file is the struct's memory as it stands, and its size is what makes it a creature file:
    // check wants 756 bytes.
    WorkDir::write("srv/npc/" + file, std::string_view(reinterpret_cast<const char*>(&mob), sizeof mob));
}

// A working folder with one finding of each kind.
void writeFixture()
{
    writeCreature("Lobo", "Lobo", 1, 99);       // item 99 is not in the list
    writeCreature("Urso", "UrsoPardo", 2, 0);   // name field is not the file name
    // Nine bytes, so the summary does not count it as a creature, yet the file exists for a Leader
    // to name. That gives a message about its size instead of one about an absent file.
    WorkDir::write("srv/npc/Notas", "anotacoes");
    // Entry 1 names its Leader twice and only the later one counts, so Dragao, which has no file
    // either, must not be reported. This list therefore gives two findings, not three.
    WorkDir::write("srv/NPCGener.txt", crlf("#\t[   0]\n"
                                            "\tMinuteGenerate:\t5\n"
                                            "\tLeader:\t\tLobo\n"
                                            "\tFollower:\turso\n"        // line 4: Urso differs in case
                                            "#\t[   1]\n"
                                            "\tLeader:\t\tDragao\n"      // line 6: no file at all
                                            "\tFollower:\t\n"            // empty: nothing to look up
                                            "\tLeader:\t\tNotas\n"));    // line 8: the later Leader, wrong size
    // The summary counts rows, not distinct numbers: item 1 appears twice and the total is still 3
    // items.
    WorkDir::write("srv/itemlist.csv", crlf("1,Espada,1609,10.0.0.0.0,1,500,2,0,0,EF_DAMAGE,10\n"
                                            "2,Arco,1,1.1.1.1.1,1,1,1,0,0,EF_NADA,5\n" // line 2: effect not defined
                                            "1,Espada_Nova,1\n"));                     // line 3: item 1 again
    WorkDir::write("srv/ItemEffect.h", crlf("#define EF_DAMAGE 1\n"));
}

struct FolderCheck : ::testing::Test {
    WorkDir dir;
};

} // namespace

TEST_F(FolderCheck, ReportsEachKindOfBrokenReferenceWithItsFileAndLineOrField)
{
    writeFixture();
    UlvResult r = runUlv({"check", "srv"});
    EXPECT_EQ(r.status, 1) << r.err;
    // Findings come grouped by source: the spawn list, then the creatures by file name, then the
    // item list. They add up to 2 + 2 + 2 = 6.
    EXPECT_EQ(r.out,
              "srv/NPCGener.txt:4: entrada 0: Follower 'urso' não tem arquivo de criatura em srv/npc/ (há "
              "srv/npc/Urso, que difere só em maiúsculas e minúsculas)\n"
              "srv/NPCGener.txt:8: entrada 1: Leader 'Notas' não tem arquivo de criatura em srv/npc/ (srv/npc/Notas "
              "tem 9 bytes, não 756)\n"
              "srv/npc/Lobo: inventory[3].item: o item 99 não está em srv/itemlist.csv\n"
              "srv/npc/Urso: name: o campo name é 'UrsoPardo', mas o arquivo se chama 'Urso': o editor grava esta "
              "criatura em srv/npc/UrsoPardo\n"
              "srv/itemlist.csv:2: o efeito 'EF_NADA' não está definido em srv/ItemEffect.h\n"
              "srv/itemlist.csv:3: o item 1 já aparece na linha 1: vale a linha posterior\n"
              "srv: 2 arquivos de criatura, 2 entradas de spawn, 3 itens, 1 efeitos; 6 problemas\n");
    EXPECT_TRUE(r.err.empty()) << r.err;

    WorkDir::write("srv/NPCGener.txt", spawnEntry(0, {{"Leader", "Dragao"}}));
    r = runUlv({"check", "--json", "srv", "--items=srv/itemlist.csv"});
    EXPECT_EQ(r.status, 1) << r.err;
    json document = json::parse(r.out);
    std::vector<std::string> kinds;
    for (const auto& f : document["findings"])
        kinds.push_back(f["kind"]);
    // Compared as a vector, so the order counts too: Lobo's slot comes before Urso's name because
    // the files are taken by name.
    EXPECT_EQ(kinds, (std::vector<std::string>{"spawn-creature", "slot-item", "creature-name", "item-effect",
                                               "item-repeated"}));
    EXPECT_EQ(document["findings"][0]["line"], 2);
    EXPECT_EQ(document["findings"][0]["field"], "entries[0].Leader");
    EXPECT_EQ(document["findings"][1]["field"], "inventory[3].item");
    // A creature file is binary and has no lines, so its findings carry a field and no "line" key.
    EXPECT_FALSE(document["findings"][1].contains("line"));
    EXPECT_TRUE(document["skipped"].empty());
}

TEST_F(FolderCheck, PassesAConsistentFolderAndSaysWhatItCouldNotCheck)
{
    // Item 0 is an empty slot. Without an item list the item checks are skipped with a notice,
    // which is not a problem and leaves the status at 0.
    writeCreature("Lobo", "Lobo", 0, 0);
    WorkDir::write("srv/NPCGener.txt", spawnEntry(0, {{"Leader", "Lobo"}, {"Follower", "Lobo"}}));
    // With no folder argument check takes the current one, which is why the messages begin with
    // "." here.
    fs::current_path("srv");
    UlvResult r = runUlv({"check"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "aviso: sem lista de itens (./itemlist.csv não existe; --items ARQUIVO indica outra): itens "
                     "das criaturas, efeitos e números repetidos não conferidos\n"
                     ".: 1 arquivos de criatura, 1 entradas de spawn, 0 itens, 0 efeitos; 0 problemas\n");
    fs::current_path("..");

    // No such folder was made. This failure shares status 1 with a run that found problems, so the
    // message on stderr is what tells them apart.
    r = runUlv({"check", "vazia"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não foi possível ler a pasta vazia: arquivo ou pasta inexistente"), std::string::npos)
        << r.err;
}

TEST_F(FolderCheck, KindsChooseTheFindingsAndTheSummaryCountsThem)
{
    writeFixture();
    const std::string lobo = "srv/npc/Lobo: inventory[3].item: o item 99 não está em srv/itemlist.csv\n";
    const std::string effect = "srv/itemlist.csv:2: o efeito 'EF_NADA' não está definido em srv/ItemEffect.h\n";
    // Ends just before the number of problems, which each case adds. The totals stay the same
    // under every filter, as filters choose findings and not what is read.
    const std::string counts = "srv: 2 arquivos de criatura, 2 entradas de spawn, 3 itens, 1 efeitos; ";
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string out;
    };
    // Shown and left out always add up to the fixture's 6. The order of the options does not
    // change the order of the findings, --ignore wins over --kind for the same kind, and the
    // status follows what is shown: 0 when all 6 are left out.
    const Case cases[] = {
        {{"--kind", "slot-item"}, 1, lobo + counts + "1 problemas (e 5 de outros tipos, deixados de fora)\n"},
        {{"--kind", "item-effect", "--kind=slot-item"},
         1,
         lobo + effect + counts + "2 problemas (e 4 de outros tipos, deixados de fora)\n"},
        {{"--ignore", "spawn-creature", "--ignore", "creature-name", "--ignore", "item-repeated"},
         1,
         lobo + effect + counts + "2 problemas (e 4 de outros tipos, deixados de fora)\n"},
        {{"--kind", "creature-name", "--ignore", "creature-name"},
         0,
         counts + "0 problemas (e 6 de outros tipos, deixados de fora)\n"},
        {{"--summary"},
         1,
         "spawn-creature: 2 (Leader ou Follower sem arquivo de criatura)\n"
         "creature-name: 1 (campo name diferente do nome do arquivo)\n"
         "slot-item: 1 (posição de item com um item fora da lista)\n"
         "item-effect: 1 (efeito de item que ItemEffect.h não define)\n"
         "item-repeated: 1 (número de item repetido na lista)\n" +
             counts + "6 problemas\n"},
        {{"--summary", "--ignore", "spawn-creature", "--ignore", "item-effect", "--ignore", "item-repeated"},
         1,
         "creature-name: 1 (campo name diferente do nome do arquivo)\n"
         "slot-item: 1 (posição de item com um item fora da lista)\n" +
             counts + "2 problemas (e 4 de outros tipos, deixados de fora)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"check", "srv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        UlvResult r = runUlv(args);
        // The remainder keeps the index in range: with a single option 1 % 1 is 0, so that option
        // is printed twice.
        EXPECT_EQ(r.status, c.status) << c.options[0] << " " << c.options[1 % c.options.size()];
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }

    // An ignored kind is absent from "kinds" instead of being listed with 0, and 6 - 1 leaves 5
    // problems.
    UlvResult r = runUlv({"check", "srv", "--json", "--summary", "--ignore", "slot-item"});
    EXPECT_EQ(r.status, 1);
    const json document = json::parse(r.out);
    EXPECT_EQ(document["kinds"], json::parse(R"({"spawn-creature": 2, "creature-name": 1, "item-effect": 1,
                                                 "item-repeated": 1})"));
    EXPECT_FALSE(document.contains("findings"));
    EXPECT_EQ(document["summary"]["problems"], 5);
    EXPECT_EQ(document["summary"]["left_out"], 1);
    r = runUlv({"check", "srv", "--json", "--kind", "slot-item"});
    EXPECT_EQ(json::parse(r.out)["findings"].size(), 1u);

    for (const char* option : {"--kind", "--ignore"}) {
        // A known kind comes first to show that one unknown kind refuses the whole command: status
        // 2 and nothing on stdout.
        r = runUlv({"check", "srv", option, "slot-item", option, "slots"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "ulv: tipo desconhecido: slots (spawn-creature, creature-name, slot-item, item-effect ou "
                         "item-repeated)\n'ulv check --help' explica.\n");
        EXPECT_EQ(r.out, "");
    }
}
