/*
 * Runs the ulv program on small files to check both directions of its creature command: show turns
 * a 756-byte record into JSON or text, and pack turns the JSON back into the record. The pack
 * tests that need a complete document take it from show, change it and pack it, so they lean on
 * show being right. Refusals show in exit status 1, a fragment of the Portuguese message and, for
 * pack, an output file that is absent or unchanged. Files have relative names and are overwritten
 * within a test, so the order of writes and runs matters.
 */
#include "CreatureFiles.h"
#include "RunUlv.h"
#include "WorkDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// A readable creature with a name and the given bytes set.
std::string image(std::initializer_list<std::pair<int, unsigned char>> bytes)
{
    // Fill 0 leaves the bytes that no pair names at zero, so a test lists just the offsets it
    // cares about. An offset must lie inside the record, since indexing a string does not check
    // it; where an offset is repeated, the later pair wins.
    std::string image = creatureFile("Lobo", Fill{0});
    for (auto [offset, value] : bytes)
        image[static_cast<std::size_t>(offset)] = static_cast<char>(value);
    return image;
}

json showJson(const std::string& file)
{
    UlvResult r = runUlv({"creature", "show", file, "--json"});
    // EXPECT, because GoogleTest's ASSERT macros need a function that returns void. After a failed
    // run the parse below still happens, and it throws on empty output, which ends the test.
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out);
}

// GoogleTest builds the fixture anew for each test, so no test meets the files of another. The
// directory count in PackNamesTheFaultyFieldAndWritesNothing depends on that.
struct CreatureCommand : ::testing::Test {
    WorkDir dir;
};

} // namespace

// Whole files are compared, so a field that show leaves out or pack puts elsewhere turns up as a
// differing byte without a check of its own.
TEST_F(CreatureCommand, ShowThenPackGivesBackAnyImageByteForByte)
{
    std::vector<std::string> images;
    for (unsigned seed = 1; seed <= 12; ++seed)
        images.push_back(randomImage(seed));
    images.push_back(std::string(756, '\xFF'));         // every field at -1 or 255, name of 16 bytes
    images.push_back(std::string(756, '\0'));           // a new record
    // "Lobo" takes bytes 0 to 3 and its terminator byte 4, so the x at offset 9 is no part of the
    // name as read. Show must still carry it into the JSON, or pack would write 0 there.
    std::string tail = image({{5, 0}, {9, 'x'}});       // bytes after the name's terminator
    images.push_back(tail);
    // These four bytes replace "Lobo". Windows-1252 gives 0x81 and 0x9D no character, yet both
    // must survive the way through UTF-8 and back.
    std::string high = image({{0, 0x81}, {1, 0xE3}, {2, 0x80}, {3, 0x9D}}); // undefined and accented bytes
    images.push_back(high);

    for (std::size_t i = 0; i < images.size(); ++i) {
        WorkDir::write("in", images[i]);
        UlvResult shown = runUlv({"creature", "show", "in", "--json"});
        ASSERT_EQ(shown.status, 0) << shown.err;
        WorkDir::write("doc.json", shown.out);
        UlvResult packed = runUlv({"creature", "pack", "doc.json", "out"});
        ASSERT_EQ(packed.status, 0) << "image " << i << ": " << packed.err;
        EXPECT_EQ(WorkDir::read("out"), images[i]) << "image " << i;
        // Only the source of the text differs here, so the first two random images are enough. The
        // result goes to out2 so that the file checked above cannot stand in for it.
        if (i < 2) { // the document also comes in on standard input
            ASSERT_EQ(runUlv({"creature", "pack", "-", "out2"}, shown.out).status, 0);
            EXPECT_EQ(WorkDir::read("out2"), images[i]) << "image " << i;
        }
    }
}

TEST_F(CreatureCommand, ShowNamesEachFieldAtItsOffset)
{
    // Numbers are little-endian: 0x2C, 0x01 at offset 48 is 0x012C, or 300. The two status blocks
    // start at 36 and 64, 28 bytes apart; equip holds 16 items of 8 bytes from 92, and inventory
    // 64 more from 220. So equip[15] starts at 212, and val3 of inventory[63] is byte 731. Status
    // and its copy get different hp values, so that reading one for the other shows.
    WorkDir::write("npc", image({
                              {16, 0xFF},                         // race -1
                              {18, 0xAB}, {19, 0xCD},             // not used by the editor
                              {24, 0x01}, {27, 0x80},             // gold
                              {36 + 12, 0x2C}, {36 + 13, 0x01},   // status.hp 300
                              {64 + 12, 0x90}, {64 + 13, 0x01},   // statusCopy.hp 400
                              {36 + 27, 0xFF},                    // status.special[3] 255
                              {92 + 15 * 8, 0xFF}, {92 + 15 * 8 + 1, 0xFF}, // equip[15].item -1
                              {220 + 63 * 8 + 7, 0x7F},           // inventory[63].val3
                              {742, 0x7F},
                              {746, 0xFE},                        // skills[2] -2
                              {749, 0x01},
                              {750, 0xFF},                        // regenHp 255
                              {755, 0x09},                        // resist[3]
                          }));
    json doc = showJson("npc");
    EXPECT_EQ(doc["name"], "Lobo");
    EXPECT_EQ(doc["race"], -1);
    EXPECT_EQ(doc["unused18"], "abcd");
    // Bytes 01 00 00 80 make 0x80000001, which is -2147483647 as a signed 32-bit number; the zero
    // bytes between come from the fill.
    EXPECT_EQ(doc["gold"], std::int32_t(0x80000001u));
    EXPECT_EQ(doc["status"]["hp"], 300);
    EXPECT_EQ(doc["statusCopy"]["hp"], 400);
    EXPECT_EQ(doc["status"]["special"], json({0, 0, 0, 255}));
    EXPECT_EQ(doc["equip"].size(), 16u);
    EXPECT_EQ(doc["equip"][15]["item"], -1);
    EXPECT_EQ(doc["inventory"].size(), 64u);
    EXPECT_EQ(doc["inventory"][63]["val3"], 127);
    EXPECT_EQ(doc["unused742"], "7f");
    EXPECT_EQ(doc["skills"], json({0, 0, -2, 0}));
    // Unused bytes are given as hex in file order, not as a number: byte 748 is 00 and 749 is 01.
    // Read as a little-endian number they would give 0100.
    EXPECT_EQ(doc["unused748"], "0001");
    EXPECT_EQ(doc["regenHp"], 255);
    EXPECT_EQ(doc["resist"][3], 9);

    UlvResult plain = runUlv({"creature", "show", "npc"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Each expected text ends in its line break, so a line with anything after the value does not
    // match. The spaces are part of the check too: the values start at column 24, counted from 0.
    for (const char* line : {"name                    \"Lobo\"\n", "race                    -1\n",
                             "unused18                ab cd\n", "status.hp               300\n",
                             "statusCopy.hp           400\n", "status.special          0 0 0 255\n",
                             "inventory[63]           item 0  add1 0  val1 0  add2 0  val2 0  add3 0  val3 127\n",
                             "unused748               00 01\n", "resist                  0 0 0 9\n"})
        EXPECT_NE(plain.out.find(line), std::string::npos) << line;
}

TEST_F(CreatureCommand, ShowRefusesWhatIsNotACreatureFile)
{
    // One byte short of a record, the nearest size that must be refused.
    WorkDir::write("short", std::string(755, '\0'));
    std::filesystem::create_directory("folder");
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"short", "short tem 755 bytes; um arquivo de criatura tem 756"},
        {"missing", "não foi possível ler missing: arquivo ou pasta inexistente"},
        {"folder", "não foi possível ler folder: é uma pasta"},
    };
    for (const auto& c : cases) {
        UlvResult r = runUlv({"creature", "show", c.file});
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Standard output stays empty on a refusal, so a redirected or piped show passes on no
        // partial record.
        EXPECT_TRUE(r.out.empty()) << c.file;
    }
}

TEST_F(CreatureCommand, PackTakesEveryValueAtTheEdgesOfItsRange)
{
    // An all-zero record gives a document with every field present, which pack demands, and each
    // value not set below must come back as zero.
    WorkDir::write("zero", std::string(756, '\0'));
    json doc = showJson("zero");
    // A name that fills all 16 bytes leaves no room for a terminator, and that is allowed.
    doc["name"] = "DragãoAnciãoRei!";   // 16 bytes in the code page, 19 in UTF-8
    doc["race"] = -128;
    doc["merchant"] = 127;
    doc["gold"] = -2147483648ll;
    doc["exp"] = 2147483647;
    doc["status"]["hp"] = -32768;
    doc["statusCopy"]["special"] = {255, 0, 0, 0};
    doc["inventory"][63]["item"] = 32767;
    doc["regenMp"] = 255;
    // Hex digits are accepted in either case, even mixed within one text.
    doc["unused748"] = "FfA0";
    WorkDir::write("doc.json", doc.dump());
    UlvResult r = runUlv({"creature", "pack", "doc.json", "out"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = WorkDir::read("out");
    ASSERT_EQ(out.size(), 756u);
    EXPECT_EQ(out.substr(0, 16), "Drag\xE3o" "Anci\xE3o" "Rei!");
    EXPECT_EQ(out.substr(16, 2), "\x80\x7F");
    // The length is given because the first byte is NUL, at which a plain literal would end. Gold
    // -2147483648 is 00 00 00 80 and exp 2147483647 is FF FF FF 7F, lowest byte first.
    EXPECT_EQ(out.substr(24, 8), std::string("\0\0\0\x80\xFF\xFF\xFF\x7F", 8));
    EXPECT_EQ(out.substr(36 + 12, 2), std::string("\0\x80", 2));
    EXPECT_EQ(out[64 + 24], '\xFF');
    EXPECT_EQ(out.substr(220 + 63 * 8, 2), "\xFF\x7F");
    // Four neighbouring bytes: the two unused ones from "FfA0", regenHp still 0, and regenMp 255.
    // A one-byte shift of either field would show.
    EXPECT_EQ(out.substr(748, 4), std::string("\xFF\xA0\0\xFF", 4));
}

TEST_F(CreatureCommand, PackNamesTheFaultyFieldAndWritesNothing)
{
    WorkDir::write("zero", std::string(756, '\0'));
    const json good = showJson("zero");
    struct Case {
        // Edits the document in place; it gets a copy of the good one, so each case holds its own
        // fault alone.
        std::function<void(json&)> change;
        const char* message;
    };
    // The numbers sit one past a limit where they can: race 128 would wrap to -128 in a signed
    // byte, and item -32769 to 32767 in 16 bits. The largest unsigned 64-bit value would turn into
    // -1 if it were narrowed before the range check. Messages carry the full path, index included,
    // and some are cut short of the range's text.
    const Case cases[] = {
        {[](json& d) { d["colour"] = 1; }, "campo desconhecido: colour"},
        {[](json& d) { d["status"]["luck"] = 1; }, "campo desconhecido: status.luck"},
        {[](json& d) { d["equip"][2]["add4"] = 1; }, "campo desconhecido: equip[2].add4"},
        {[](json& d) { d.erase("gold"); }, "falta o campo gold"},
        {[](json& d) { d["inventory"][3].erase("val2"); }, "falta o campo inventory[3].val2"},
        {[](json& d) { d["race"] = 128; }, "race: 128 fora do intervalo (de -128 a 127)"},
        {[](json& d) { d["regenHp"] = -1; }, "regenHp: -1 fora do intervalo (de 0 a 255)"},
        {[](json& d) { d["status"]["hp"] = 32768; }, "status.hp: 32768 fora do intervalo"},
        {[](json& d) { d["gold"] = 2147483648ll; }, "gold: 2147483648 fora do intervalo"},
        {[](json& d) { d["learn"] = 18446744073709551615ull; }, "learn: 18446744073709551615 fora do intervalo"},
        {[](json& d) { d["inventory"][63]["item"] = -32769; }, "inventory[63].item: -32769 fora do intervalo"},
        {[](json& d) { d["statusCopy"]["special"][2] = 256; }, "statusCopy.special[2]: 256 fora do intervalo"},
        {[](json& d) { d["gold"] = "100"; }, "gold: esperado um número inteiro"},
        {[](json& d) { d["status"]["mp"] = 1.5; }, "status.mp: esperado um número inteiro"},
        {[](json& d) { d["quest"] = nullptr; }, "quest: esperado um número inteiro"},
        {[](json& d) { d["skills"] = {1, 2, 3}; }, "skills: esperada uma lista de 4 valores"},
        {[](json& d) { d["equip"].erase(0); }, "equip: esperada uma lista de 16 valores"},
        {[](json& d) { d["status"] = 5; }, "status: esperado um objeto JSON"},
        {[](json& d) { d["unused18"] = "abc"; }, "unused18: esperado um texto de 4 dígitos hexadecimais"},
        {[](json& d) { d["unused742"] = "g0"; }, "unused742: esperado um texto de 2 dígitos hexadecimais"},
        {[](json& d) { d["unused748"] = 0; }, "unused748: esperado um texto de 4 dígitos"},
        {[](json& d) { d["name"] = "Esqueleto_Anciao!"; }, "name: tem 17 bytes; cabem 16"},
        {[](json& d) { d["name"] = "Lobo\u65e5"; }, "name: tem caracteres fora do código de página Windows-1252"},
        {[](json& d) { d["name"] = 7; }, "name: esperado um texto"},
        {[](json& d) { d = json::array({1}); }, "o documento: esperado um objeto JSON"},
    };
    // The target exists beforehand, so truncating or replacing it before the document is fully
    // checked would be noticed.
    WorkDir::write("kept", "old bytes");
    for (const auto& c : cases) {
        json doc = good;
        c.change(doc);
        WorkDir::write("doc.json", doc.dump());
        UlvResult r = runUlv({"creature", "pack", "doc.json", "kept"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.err;
        EXPECT_EQ(WorkDir::read("kept"), "old bytes") << c.message;
        // The three entries are zero, kept and doc.json. A new file written in this directory
        // before the loop needs the count raised.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 3)
            << "no temporary file left: " << c.message;
    }

    // Every faulty field is named, not only the first.
    json doc = good;
    // 300 is out of range and "x" is no number, so two different checks must both report in one
    // run.
    doc["race"] = 300;
    doc["resist"][0] = "x";
    WorkDir::write("doc.json", doc.dump());
    UlvResult r = runUlv({"creature", "pack", "doc.json", "new"});
    EXPECT_NE(r.err.find("race:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("resist[0]:"), std::string::npos) << r.err;

    // A good document that cannot be written says why.
    WorkDir::write("doc.json", good.dump());
    // The document is good, so this failure can come only from the write: the folder in the path
    // does not exist.
    r = runUlv({"creature", "pack", "doc.json", "no-folder/out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não foi possível gravar no-folder/out: arquivo ou pasta inexistente"), std::string::npos)
        << r.err;
}

TEST_F(CreatureCommand, PackRejectsTextThatIsNotJson)
{
    // In turn: nothing at all, an object left open, a trailing comma, plain text, and a string
    // with a byte that is not valid UTF-8.
    for (const char* text : {"", "{", "{\"name\": \"a\",}", "nome: Lobo", "{\"name\": \"\xFF\"}"}) {
        WorkDir::write("doc.json", text);
        UlvResult r = runUlv({"creature", "pack", "doc.json", "out"});
        EXPECT_EQ(r.status, 1) << text;
        EXPECT_NE(r.err.find("doc.json não é um JSON válido"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists("out")) << text;
    }
    // A file that cannot be read gets the reading error, not the one about invalid JSON.
    UlvResult r = runUlv({"creature", "pack", "missing.json", "out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não foi possível ler missing.json: arquivo ou pasta inexistente"), std::string::npos) << r.err;
}

// What JSON allows but no field of ours can mean is refused, naming the
// field: a key given twice (a reader would keep one of the values without a
// word) and a NUL character where a text would end at it. Both for the
// creature, the spawn list and the item list.
TEST_F(CreatureCommand, PackRefusesRepeatedKeysAndNulCharactersNamingTheField)
{
    std::filesystem::create_directory("npc");
    WorkDir::write("npc/Lobo", image({}));
    UlvResult shown = runUlv({"creature", "show", "npc/Lobo", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::string document = shown.out;
    // The faults are made by cutting the text, since a parsed json object holds one value per key
    // and could not carry a repeated name.
    const std::size_t name = document.find("\"name\": \"Lobo\"");
    ASSERT_NE(name, std::string::npos) << document;
    // 14 is the length of the text searched for: 6 characters for the quoted key, 2 for the colon
    // and space, 6 for the quoted value. A change to the searched text must change this number
    // too.
    const std::string afterName = document.substr(name + 14);
    const struct {
        const char* command;
        std::string text;
        std::string said;
    } cases[] = {
        {"creature", document.substr(0, name) + "\"name\": \"Arqueiro\", " + document.substr(name),
         "ulv: doc.json: o campo name aparece mais de uma vez\n"},
        {"creature", document.substr(0, name) + "\"name\": \"Arq\\u0000ueiro\"" + afterName,
         "ulv: doc.json: name: tem um caractere nulo (\\u0000), onde o texto acaba; só um texto de 16 bytes, como "
         "'creature show' o dá, guarda bytes depois do fim\n"},
        {"spawns", R"({"entries": [{"Leader": "Orc", "Follower": "a", "Leader": "Orc"}]})",
         "ulv: doc.json: o campo entries[0].Leader aparece mais de uma vez\n"},
        {"spawns", R"({"entries": [{"Start": {"Action": "a\u0000b"}}]})",
         "ulv: doc.json: entries[0].Start.Action: tem uma quebra de linha ou um caractere nulo"},
        {"items", R"({"items": [], "items": []})", "ulv: doc.json: o campo items aparece mais de uma vez\n"},
        {"items", R"({"a\u0000": 1})",
         "ulv: doc.json: um nome de campo em o documento tem um caractere nulo (\\u0000)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WorkDir::write("doc.json", c.text);
        UlvResult r = runUlv({c.command, "pack", "doc.json", "out"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists("out"));
    }

    // The whole field's bytes, the form show gives to bytes after the name's
    // end, still pack.
    const std::string full = document.substr(0, name) +
                             "\"name\": \"Arq\\u0000ueiro\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\"" +
                             afterName;
    // 3 letters, a NUL, 5 letters and 7 NULs make exactly 16 bytes. The refused name above has the
    // same start but only 9, so the length alone tells the two forms apart.
    WorkDir::write("doc.json", full);
    UlvResult r = runUlv({"creature", "pack", "doc.json", "out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(WorkDir::read("out").substr(0, 16), std::string("Arq\0ueiro\0\0\0\0\0\0\0", 16));

    // An object of many keys is read in one pass: each is refused as unknown.
    std::string many = document.substr(0, name);
    // Each key ends in a comma, so the original text from name onwards can follow and the whole
    // stays valid JSON. Comparing each key with all those before it would take about 5 billion
    // steps for 100000 keys.
    for (int i = 0; i < 100000; ++i)
        many += "\"k" + std::to_string(i) + "\": 0, ";
    WorkDir::write("doc.json", many + document.substr(name));
    r = runUlv({"creature", "pack", "doc.json", "out2"});
    EXPECT_EQ(r.status, 1);
    // The last key is looked for, which shows that the list of problems is not cut off on the way.
    EXPECT_NE(r.err.find("campo desconhecido: k99999\n"), std::string::npos);
    // The target is out2 because out was made by the successful pack above.
    EXPECT_FALSE(std::filesystem::exists("out2"));
}
