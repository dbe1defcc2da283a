/*
 * Runs the real executable to check that its JSON output and input for spawn lists and item lists
 * lose nothing. The fixture generates a folder "w" for each test. The tests then take the JSON
 * that show prints, edit it or leave it alone, and feed it to pack. Results are compared byte for
 * byte with what the Spawns and Items stores save, or with lines written out by hand. Refusals are
 * checked by exit status, by the field paths named on standard error and by the absence of an
 * output file.
 */
#include "RunUlv.h"
#include "SpawnListText.h"
#include "WorkDir.h"

#include "sample/Generator.h"
#include "items/Items.h"
#include "platform/TextFile.h"
#include "spawns/Spawns.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace ulv;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A generated working folder: its spawn list holds entries that fail the
// save test, segments the save leaves out and Ranges and Waits below 1.
struct ListJson : ::testing::Test {
    void SetUp() override
    {
        ulv::gen::Options options;
        options.creatures = 40;
        options.spawns = 80;
        options.items = 150;
        // The tests lean on what this seed generates: the first one needs a list with entries that
        // the save drops, and another takes entries 0 and 1 as valid ones to edit. A new seed or
        // new counts must keep both true.
        options.seed = 18;
        std::string error;
        // A fatal failure here makes googletest skip the test body, so no test runs on a
        // half-written folder.
        ASSERT_TRUE(ulv::gen::writeFolder("w", options, error)) << error;
    }

    // Runs ulv and hands back its standard output, expecting success.
    std::string ok(const std::vector<std::string>& args, const std::string& input = "")
    {
        UlvResult r = runUlv(args, input);
        // EXPECT rather than ASSERT, because googletest's fatal assertions only work in functions
        // that return void. After a failure the caller still gets the output, and parsing it as
        // JSON may then throw.
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    // Constructed before SetUp runs and destroyed after the test, so the relative paths used here
    // stay valid throughout.
    WorkDir dir;
};

std::string crlf(const std::string& text) { return ulv::toCrLf(text); }

} // namespace

TEST_F(ListJson, SpawnsPackOfShowGivesTheStoresOwnSave)
{
    // Texts in the code page's upper half, one of its undefined bytes among them.
    std::string list = WorkDir::read("w/NPCGener.txt");
    // Appended at the end so that entries.back() finds it below. A hex escape takes in any hex
    // digits that follow it, so a letter from a to f right after one would change the byte.
    list += spawnEntry(80, {{"MinuteGenerate", 1}, {"MaxNumMob", 1}, {"Leader", "Lob\xE3o"},
                            {"DieAction2", "At\xE9_j\xE1\x81"}, {"StartX", 10}, {"StartY", 10}});
    WorkDir::write("w/NPCGener.txt", list);
    std::string shown = ok({"spawns", "show", "w/NPCGener.txt", "--json"});
    // Called directly instead of through ok() because the count of dropped entries is read from
    // standard error. Without --drop-invalid, pack would refuse this list.
    UlvResult packed = runUlv({"spawns", "pack", "-", "packed.txt", "--drop-invalid"}, shown);
    ASSERT_EQ(packed.status, 0) << packed.err;

    Spawns store;
    ASSERT_TRUE(store.load("w/NPCGener.txt", false));
    // Redirects the save, so the source list stays unchanged for comparison with what was shown.
    store.setPath("saved.txt");
    int written = store.save().count;
    ASSERT_GT(written, 0);
    // The store keeps the entries it did not write, so size minus written is the number dropped:
    // 81 entries with 75 written would give 6. This check also keeps that unsigned subtraction
    // below from wrapping.
    ASSERT_LT(static_cast<std::size_t>(written), store.entries().size()) << "the sample drops some entries";
    EXPECT_EQ(WorkDir::read("packed.txt"), WorkDir::read("saved.txt"));
    EXPECT_NE(packed.err.find(std::to_string(store.entries().size() - written) + " entradas não passam no teste"),
              std::string::npos)
        << packed.err;

    // Every entry is shown, with every field the file holds.
    json document = json::parse(shown);
    ASSERT_EQ(document["entries"].size(), store.entries().size());
    const Spawn& first = *store.entries().at(0);
    const json& entry = document["entries"][0];
    EXPECT_EQ(entry["Leader"], std::string(first.Leader));
    EXPECT_EQ(entry["Dest"]["Wait"], first.DestWait);
    // The numbered fields become a zero-based array, so index 3 is DieAction4. The bound of 80
    // stops the length count if the text has no terminator within it.
    EXPECT_EQ(entry["DieAction"][3], std::string(first.DieAction4, strnlen(first.DieAction4, 80)));
    // The single byte E3 in the list comes out as the character U+00E3, encoded in UTF-8.
    EXPECT_EQ(document["entries"].back()["Leader"], "Lob\u00e3o");
}

// Six copies of one valid entry get one fault each, so the index in a message tells which fault it
// reports. One run has to name them all, which shows that pack does not stop at the first.
TEST_F(ListJson, SpawnsPackNamesEveryFaultyFieldAndWritesNothing)
{
    json entry = json::parse(ok({"spawns", "show", "w/NPCGener.txt", "--json"}))["entries"][0];
    json unknown = entry, missing = entry, wide = entry, tooLong = entry, broken = entry, notText = entry;
    unknown["Colour"] = 1;
    missing.erase("Follower");
    // One more than the largest 32-bit signed value, 2147483647; the LL suffix makes the literal's
    // width explicit.
    wide["Segment2"]["X"] = 2147483648LL;
    tooLong["Leader"] = "Dezessete_letras!";
    // The list holds one field per line, so a break inside a text would put the rest of it on a
    // line of its own.
    broken["FleeAction"][1] = "linha\n#\t[   9]";
    notText["Start"]["Action"] = 5;
    json document = {{"entries", {unknown, missing, wide, tooLong, broken, notText}}};

    UlvResult r = runUlv({"spawns", "pack", "-", "out.txt"}, document.dump());
    EXPECT_EQ(r.status, 1);
    for (const char* named : {"campo desconhecido: entries[0].Colour", "falta o campo entries[1].Follower",
                              "entries[2].Segment2.X: 2147483648 fora do intervalo",
                              "entries[3].Leader: tem 17 bytes; cabem 16", "entries[4].FleeAction[1]: tem uma quebra",
                              "entries[5].Start.Action: esperado um texto", "nada foi gravado em out.txt"})
        EXPECT_NE(r.err.find(named), std::string::npos) << named << "\n" << r.err;
    EXPECT_FALSE(fs::exists("out.txt"));
}

TEST_F(ListJson, SpawnsPackWritesATextWithABlankAsThePageWouldAndSaysSo)
{
    json document = json::parse(ok({"spawns", "show", "w/NPCGener.txt", "--json"}));
    json entry = document["entries"][0];
    entry["FightAction"][0] = "Fujam daqui!";
    // The inner braces around a single object make a one-element array, which is why the warning
    // speaks of entries[0]. JSON index 0 is written to the file as FightAction1.
    UlvResult r = runUlv({"spawns", "pack", "-", "out.txt"}, json{{"entries", {entry}}}.dump());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("entries[0].FightAction[0]: \"Fujam daqui!\" tem espaço"), std::string::npos) << r.err;
    EXPECT_NE(WorkDir::read("out.txt").find(crlf("\tFightAction1:\tFujam daqui!\n")), std::string::npos);
}

// The written layout is compared as bytes, the read layout by loading it back into records. The
// closing comparison parses both documents because nlohmann's default object sorts its keys, which
// hides the differing order of adds.
TEST_F(ListJson, ItemsPackWrittenIsTheStoresSaveAndReadIsReadBackIntoTheSameRecords)
{
    std::string shown = ok({"items", "show", "w/itemlist.csv", "--json"});
    WorkDir::write("items.json", shown);
    ok({"items", "pack", "items.json", "written.csv", "--layout=written"});
    ok({"items", "pack", "items.json", "read.csv"});

    Items store;
    store.setSource(0, "w/itemlist.csv");
    ASSERT_EQ(store.load().count, 150);
    ASSERT_EQ(store.save().count, 150);
    EXPECT_EQ(WorkDir::read("written.csv"), WorkDir::read(store.lastSavedFile()));

    Items back;
    back.setSource(0, "read.csv");
    ASSERT_EQ(back.load().count, 150);
    EXPECT_EQ(back.items(), store.items());

    // The editor's saved list is recognised in one line, and read in its
    // own layout gives back the same document.
    UlvResult check = runUlv({"items", "check", "written.csv"});
    // Status 1 although the records are intact: the wrong layout counts as one problem for the
    // whole file, not one for each of the 150 items.
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "written.csv: a lista está no layout que o editor grava (número,nome,meshId,...,), "
                         "não no da lista do servidor; 'ulv items show written.csv --layout written --json | ulv "
                         "items pack - SAIDA --layout read' a converte\n"
                         "written.csv: 150 itens no layout gravado; 1 problema\n");
    // (The editor's save puts adds in name order; the list's own order is kept by show.)
    EXPECT_EQ(json::parse(ok({"items", "show", "written.csv", "--layout", "written", "--json"})), json::parse(shown));
}

TEST_F(ListJson, ItemsPackRefusesWhatALayoutCannotHold)
{
    // Builds a record that pack accepts when the name suits the layout, so each test item differs
    // only by the change made to it. Its posMask of -32768 is the lowest value allowed.
    auto item = [](int number, const char* name) {
        return json{{"number", number}, {"name", name},   {"meshId", 0},    {"dotFirst", 1},   {"dotSecond", 2},
                    {"reqLevel", 3},     {"reqStr", 0},    {"reqInt", 0},    {"reqDex", 0},     {"reqCons", 0},
                    {"gold", 500},       {"type", 1},      {"posMask", -32768}, {"transform", 0}, {"effectType", 0},
                    {"adds", {{"EF_HP", 5}}}};
    };
    // Faults of the document itself, refused in either layout.
    json unknown = item(1, "A"), missing = item(2, "B"), wide = item(3, "C"), badAdd = item(4, "D");
    unknown["colour"] = 1;
    missing.erase("gold");
    // One above the upper limit of 32767.
    wide["posMask"] = 32768;
    badAdd["adds"]["EF_MP"] = "x";
    UlvResult r = runUlv({"items", "pack", "-", "out.csv", "--layout", "written"},
                         json{{"items", {unknown, missing, wide, badAdd}}}.dump());
    EXPECT_EQ(r.status, 1);
    for (const char* named : {"campo desconhecido: items[0].colour", "falta o campo items[1].gold",
                              "items[2].posMask: 32768 fora do intervalo (de -32768 a 32767)",
                              "items[3].adds[\"EF_MP\"]: esperado um número inteiro"})
        EXPECT_NE(r.err.find(named), std::string::npos) << named << "\n" << r.err;

    // Records the read layout cannot give back; the written layout takes them.
    json dropped = item(0, "Zero"), spaced = item(5, "Espada Longa"), nameless = item(6, ""), addSpaced = item(7, "E");
    addSpaced["adds"]["EF X"] = 1;
    json records = {{"items", {dropped, spaced, nameless, addSpaced}}};
    r = runUlv({"items", "pack", "-", "out.csv", "--layout", "read"}, records.dump());
    EXPECT_EQ(r.status, 1);
    for (const char* named : {"items[0]: o número 0 é menor que 1", "items[1]: o nome \"Espada Longa\" tem espaço",
                              "items[2]: o nome está vazio", "items[3]: o efeito \"EF X\" tem espaço"})
        EXPECT_NE(r.err.find(named), std::string::npos) << named << "\n" << r.err;
    EXPECT_FALSE(fs::exists("out.csv"));
    // The same four records pass in the written layout. This run creates out.csv, so it must come
    // after the check that the refused run left no such file.
    EXPECT_EQ(runUlv({"items", "pack", "-", "out.csv", "--layout", "written"}, records.dump()).status, 0);

    // A meshId is only warned about: the layout has no column for it.
    json meshed = item(8, "Elmo");
    meshed["meshId"] = 1609;
    json bare = item(9, "");
    // These are the numeric fields that item() sets to something other than zero. With them
    // cleared and no adds, the empty name is accepted, unlike item 6 above, whose other fields
    // hold values.
    for (const char* key : {"dotFirst", "dotSecond", "reqLevel", "gold", "type", "posMask"})
        bare[key] = 0;
    bare["adds"] = json::object();
    r = runUlv({"items", "pack", "-", "read.csv", "--layout", "read"}, json{{"items", {meshed, bare}}}.dump());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("items[0].meshId: 1609: o layout de leitura não tem essa coluna"), std::string::npos);
    // For item 8, dotFirst 1 and dotSecond 2 join as "1.2", and reqLevel 3 with the four zero
    // stats as "3.0.0.0.0". Type 1 comes before gold 500, then posMask, transform, effectType and
    // the add. Item 9 has nothing but its number, so its line is just "9".
    EXPECT_EQ(WorkDir::read("read.csv"), crlf("8,Elmo,1.2,3.0.0.0.0,1,500,-32768,0,0,EF_HP,5\n9\n"));
}

TEST_F(ListJson, NoTrapsForScripts)
{
    // spawns pack refuses an edit that makes the save drop a whole entry.
    json document = json::parse(ok({"spawns", "show", "w/NPCGener.txt", "--json"}));
    json entry = document["entries"][0];
    entry["Start"]["X"] = 99999;
    // The bad entry goes second, behind a valid one, so the message must say entries[1] and
    // exactly one entry is dropped.
    json edited = {{"entries", {document["entries"][1], entry}}};
    UlvResult r = runUlv({"spawns", "pack", "-", "out.txt"}, edited.dump());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("entries[1]: seria descartada ao salvar: StartX é 99999 (fora de 1..4095)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists("out.txt"));
    // The same document succeeds once dropping is asked for; only the flag differs from the
    // refused run.
    r = runUlv({"spawns", "pack", "-", "out.txt", "--drop-invalid"}, edited.dump());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1 entradas não passam no teste de salvar"), std::string::npos) << r.err;

    // items pack writes, by default, the layout the server's list has, and the
    // JSON keeps each line's order of adds: packing what show prints gives the
    // list back, adds out of name order included.
    const std::string list = crlf("1,Espada,1.2,3.0.0.0.0,1,500,6,0,0,EF_SPEED,5,EF_HP,7,EF_AC,1\n"
                                  "2,Arco,0,0.0.0.0.0,2,10,0,0,0\n");
    WorkDir::write("list.csv", list);
    // The inner call runs first, and its output becomes the standard input of pack.
    ok({"items", "pack", "-", "again.csv"}, ok({"items", "show", "list.csv", "--json"}));
    EXPECT_EQ(WorkDir::read("again.csv"), list);

    // Both list checks speak JSON, with their summaries as numbers.
    json spawns = json::parse(runUlv({"spawns", "check", "w/NPCGener.txt", "--json"}).out);
    // The status is not checked, since a check that finds problems exits with a nonzero one.
    EXPECT_EQ(spawns["summary"]["entries"], 80);
    // A finding is a dropped entry, a point or a changed line, so 9 findings with 5 points and 1
    // changed line leave 3 dropped. The changedLines key may be absent and then counts as 0.
    EXPECT_EQ(spawns["summary"]["dropped"].get<int>(), static_cast<int>(spawns["findings"].size()) -
                                                           spawns["summary"]["points"].get<int>() -
                                                           spawns["summary"].value("changedLines", 0));
    json items = json::parse(ok({"items", "check", "list.csv", "--json"}));
    EXPECT_EQ(items["summary"], (json{{"lines", 2}, {"items", 2}, {"problems", 0}}));
    json folder = json::parse(runUlv({"check", "w", "--json"}).out);
    EXPECT_EQ(folder["summary"]["creatures"], 40);
    EXPECT_EQ(folder["summary"]["problems"], folder["findings"].size());
}
