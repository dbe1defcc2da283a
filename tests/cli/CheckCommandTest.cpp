/*
 * Runs `ulv spawns check` and `ulv items check` on small lists and compares exit status, standard
 * output and standard error with the exact text expected. A test writes its list under a relative
 * name, runs the program through runUlv and reads the result, so the program and the test must
 * share the current folder. The findings quote file lines, and the last line totals them, so a
 * line added to a shared list moves the numbers in the expected text. A list that opens but cannot
 * be used is a finding on standard output, while one that cannot be opened is an error on standard
 * error.
 */
#include "RunUlv.h"
#include "WorkDir.h"

#include "platform/TextFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Lines joined with CR LF, as the server's files lie on disk.
std::string crlf(std::initializer_list<const char*> lines)
{
    // Every element gets a line end, the last one too, so an empty string in the list becomes a
    // blank line that still counts in the line numbers.
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + "\n";
    return ulv::toCrLf(text);
}

const std::string kSpawnList = crlf({
    "// comment:", //  1
    "#\t[   0]",   //  2 passes, with points to report
    "\tMinuteGenerate:\t5",
    "\tMaxNumMob:\t3",
    "\tMinGroup:\t0",
    "\tMaxGroup:\t2",
    "\tLeader:\t\tLobo",
    "\tStartX:\t\t100",
    "\tStartY:\t\t200",
    "\tSegment2X:\t4096",
    "\tSegment2Y:\t50",          // off the map: left out
    "\tSegment3Action:\tFujam!", // an action without a position: left out
    "\tDestX:\t\t0",
    "\tDestY:\t\t0",
    "\tDestWait:\t5", // replaced by Start
    "#\t[   1]",      // 16 fails every condition
    "\tMinGroup:\t-1",
    "\tMaxGroup:\t-2",
    "\tStartY:\t\t4096",
    "#\t[   7]", // 20 passes at the edges, nothing to say
    "\tMinuteGenerate:\t-5",
    "\tMaxNumMob:\t1",
    "\tStartX:\t\t4095",
    "\tStartY:\t\t1",
    "",
    "#\t[   3]", // 26 one condition
    "\tMinuteGenerate:\t1",
    "\tMaxNumMob:\t1",
    "\tStartX:\t\t4096",
    "\tStartY:\t\t10",
});

const std::string kItemList = crlf({
    "1,Espada,1609,10.0.0.0.0,1,500,2,0,0,EF_DAMAGE,10",          //  1 fine
    "0,Zero,1,1.1,1",                                             //  2 dropped
    "-3,Negativo",                                                //  3 dropped
    "abc,Texto,1",                                                //  4 dropped
    "",                                                           //  5 blank: nothing lost
    "2,Espada Longa,1609,1.1.1.1.1,1,1,1,0,0,EF_HP,5",            //  6 name with a space, the add shifted
    "3 Arco Curto 12 3.1.2 1 1 1 0",                              //  7 same, blanks only
    "4,Anel,.5,0.0.0.0.0,1,1,1,0,0,EF_HP,5,EF_MP",                //  8 name without a value
    "5,Elmo,1,1,1,1,1,1,1,EF_HP,5,EF_MP,6,EF_HP,7,EF_HP,8",       //  9 a name twice
    "6,Botas,1609,1.1.1.1.1,1,1,1,1,1,EF_HP,5,",                  // 10 trailing comma: fine
    "7,Capa",                                                     // 11 short line: fine
    "8,Luvas,1,1,1,1,1,1,1,EF_HP,5,EF_MP,",                       // 12 name before a trailing comma: 0
});

// gtest builds a new fixture for each test, so `dir` lives exactly as long as one test body. The
// bodies never name it, but they count what lies in "." and need a folder that holds only what
// they wrote.
struct CheckCommand : ::testing::Test {
    WorkDir dir;
};

} // namespace

TEST_F(CheckCommand, SpawnsCheckReportsDroppedEntriesAndLeftOutPoints)
{
    WorkDir::write("NPCGener.txt", kSpawnList);
    const std::string expected =
        "./NPCGener.txt:2: entrada 0: Segment2 seria omitido ao salvar (X 4096, Y 50, fora de 1..4095)\n"
        "./NPCGener.txt:2: entrada 0: Segment3 seria omitido ao salvar (X 0, Y 0, fora de 1..4095)\n"
        "./NPCGener.txt:2: entrada 0: Dest seria trocado pelo ponto Start ao salvar (X 0, Y 0, fora de 1..4095)\n"
        "./NPCGener.txt:16: entrada 1 seria descartada ao salvar: MinuteGenerate é 0; MaxNumMob é 0 (precisa "
        "ser maior que 0); MinGroup é -1 (negativo); MaxGroup é -2 (negativo); StartX é 0 (fora de 1..4095); "
        "StartY é 4096 (fora de 1..4095)\n"
        "./NPCGener.txt:26: entrada 3 seria descartada ao salvar: StartX é 4096 (fora de 1..4095)\n"
        "./NPCGener.txt: 4 entradas; 2 seriam descartadas; 3 pontos de rota seriam omitidos ou trocados\n";
    UlvResult r = runUlv({"spawns", "check"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(r.err.empty()) << r.err;
    // Reading for the check writes no backup and changes nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    EXPECT_EQ(WorkDir::read("NPCGener.txt"), kSpawnList);
}

TEST_F(CheckCommand, SpawnsCheckPassesWhenNoEntryWouldBeDropped)
{
    // Only the first entry, whose left-out points are reported but lose no entry.
    std::string firstEntry = kSpawnList.substr(0, kSpawnList.find("#\t[   1]"));
    WorkDir::write("lista.txt", firstEntry);
    UlvResult r = runUlv({"spawns", "check", "lista.txt"});
    // Points alone leave the status at 0; the same three findings stood beside two dropped entries
    // in the test above, which gave 1.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("lista.txt:2: entrada 0: Segment2 seria omitido"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("lista.txt: 1 entradas; 0 seriam descartadas; 3 pontos"), std::string::npos) << r.out;

    // An empty file is a readable list of no entries, not a failure.
    WorkDir::write("vazia.txt", "");
    r = runUlv({"spawns", "check", "vazia.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "vazia.txt: 0 entradas; 0 seriam descartadas; 0 pontos de rota seriam omitidos ou trocados\n");
}

TEST_F(CheckCommand, ItemsCheckReportsDroppedAndMisreadLines)
{
    WorkDir::write("itemlist.csv", kItemList);
    const std::string expected =
        "itemlist.csv:2: o número do item '0' não é 1 ou mais: a linha é ignorada\n"
        "itemlist.csv:3: o número do item '-3' não é 1 ou mais: a linha é ignorada\n"
        "itemlist.csv:4: o número do item 'abc' não é 1 ou mais: a linha é ignorada\n"
        "itemlist.csv:6: o nome 'Espada Longa' tem espaço: é lido como 'Espada' e as colunas seguintes deslocam-se\n"
        "itemlist.csv:6: o efeito '5' não tem valor no fim da linha: é ignorado\n"
        "itemlist.csv:7: a terceira coluna 'Curto' não é um grupo de números: um nome com espaço desloca as "
        "colunas seguintes\n"
        "itemlist.csv:8: o efeito 'EF_MP' não tem valor no fim da linha: é ignorado\n"
        "itemlist.csv:9: o efeito 'EF_HP' aparece mais de uma vez: fica só o último valor\n"
        "itemlist.csv:12: o efeito 'EF_MP' não tem valor no fim da linha: fica com o valor 0\n"
        "itemlist.csv: 12 linhas; 8 itens lidos; 9 problemas\n";
    UlvResult r = runUlv({"items", "check", "itemlist.csv"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(CheckCommand, ItemsCheckFollowsALongLineIntoItsSecondRead)
{
    // 21 characters, then 150 pairs of 7: the first read of 1023 characters
    // ends just before the 144th name, "X143", which the reader then takes as
    // the number of a line of its own.
    std::string line = "8,Capas,1,1,1,1,1,1,1";
    for (int i = 0; i < 150; ++i) {
        // Seven characters and the closing NUL fill the buffer exactly; a fourth digit would be
        // cut, but i ends at 149. The 143 pairs before "X143" end at character 21 + 143 * 7 =
        // 1022, and its comma is the 1023rd.
        char pair[8];
        std::snprintf(pair, sizeof pair, ",X%03d,1", i);
        line += pair;
    }
    WorkDir::write("itens.csv", "1,Espada\r\n" + line + "\r\n2,Arco\r\n");
    UlvResult r = runUlv({"items", "check", "itens.csv"});
    EXPECT_EQ(r.status, 1) << r.err;
    // The rest of the long line is reported under the same file line and does not raise the line
    // count. Item 8 is still read from the first part, so all three items count.
    EXPECT_EQ(r.out, "itens.csv:2: linha com mais de 1023 caracteres: o resto é lido como outra linha\n"
                     "itens.csv:2: o número do item 'X143' não é 1 ou mais: a linha é ignorada\n"
                     "itens.csv: 3 linhas; 3 itens lidos; 2 problemas\n");
}

TEST_F(CheckCommand, ItemsCheckPassesACleanList)
{
    // The closing empty string is a blank line: it is counted among the 3 lines but is no item and
    // no problem.
    WorkDir::write("itens.csv", crlf({"1,Espada,1609,10.0.0.0.0,1,500,2,0,0,EF_DAMAGE,10", "2,Arco,.5", ""}));
    UlvResult r = runUlv({"items", "check", "itens.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "itens.csv: 3 linhas; 2 itens lidos; 0 problemas\n");
}

TEST_F(CheckCommand, UnreadableListsAreProblems)
{
    // This folder is also the one thing the count at the end finds.
    fs::create_directory("pasta");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"spawns", "check"}, "não foi possível ler ./NPCGener.txt: arquivo ou pasta inexistente"},
        {{"spawns", "check", "pasta"}, "não foi possível ler pasta: é uma pasta"},
        {{"items", "check", "nada.csv"}, "não foi possível ler nada.csv: arquivo ou pasta inexistente"},
        {{"items", "check", "pasta"}, "não foi possível ler pasta: é uma pasta"},
    };
    for (const auto& c : cases) {
        UlvResult r = runUlv(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1) << "no backup written";
}

// What a save would drop or change in lines of entries that it keeps is
// reported at its line among the entries, and fails the check.
TEST_F(CheckCommand, SpawnsCheckListsTheLinesASaveWouldDropOrChange)
{
    // The entry itself passes the save test, so nothing is dropped and the status of 1 comes from
    // the four lines alone. The summary names such lines only when there are some: the first
    // test's summary ends without that part.
    WorkDir::write("NPCGener.txt", crlf({
                                       "// os orcs do norte",               // 1
                                       "#\t[   0]",                         // 2
                                       "\tMinuteGenerate:\t99999999999999", // 3
                                       "\tMaxNumMob:\t3",
                                       "\tSpawnChance:\t50", // 5
                                       "\tLeader:\t\tLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL",
                                       "\tStartX:\t\t100",
                                       "\tStartY:\t\t200",
                                   }));
    UlvResult r = runUlv({"spawns", "check"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "./NPCGener.txt:1: '// os orcs do norte' é um comentário que salvar não grava (só grava os seus, "
              "\"// comment:\")\n"
              "./NPCGener.txt:3: 'MinuteGenerate: 99999999999999' passa do que MinuteGenerate guarda: fica 2147483647\n"
              "./NPCGener.txt:5: 'SpawnChance: 50' não é uma palavra da lista\n"
              "./NPCGener.txt:6: 'Leader: LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL' tem 40 caracteres, e Leader "
              "guarda 16: ficam os 16 primeiros\n"
              "./NPCGener.txt: 1 entradas; 0 seriam descartadas; 0 pontos de rota seriam omitidos ou trocados; "
              "4 linhas seriam perdidas ou mudadas\n");
    r = runUlv({"spawns", "check", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\"changedLines\": 4"), std::string::npos) << r.out;
}

// A list far larger than any server's is refused by its size, at once.
TEST_F(CheckCommand, HugeListsAreRefusedByTheirSize)
{
    for (const char* list : {"spawns", "items"}) {
        SCOPED_TRACE(list);
        WorkDir::write("lista.txt", "");
        // Growing the empty file gives it its size without writing data. The 64-bit operand is
        // needed because 8 << 30 is 2^33, more than a 32-bit int holds.
        if (::truncate("lista.txt", std::int64_t(8) << 30) != 0)
            GTEST_SKIP() << "the file system takes no sparse file of 8 GiB";
        UlvResult r = runUlv({list, "check", "lista.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "lista.txt: não pôde ser lido: o arquivo tem 8,0 GiB, mais que o limite de 256 MiB\n");
        // `show` has no report to print, so the same reason goes to standard error behind the
        // program's name.
        r = runUlv({list, "show", "lista.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ulv: não foi possível ler lista.txt: o arquivo tem 8,0 GiB, mais que o limite de 256 MiB\n");
    }
}

TEST_F(CheckCommand, SpawnsCheckNamesWhyTheEditorCannotReadAList)
{
    // Taking the LF out of each CR LF leaves a file whose lines end in CR alone.
    std::string crOnly = kSpawnList;
    std::erase(crOnly, '\n');
    WorkDir::write("cr.txt", crOnly);
    UlvResult r = runUlv({"spawns", "check", "cr.txt"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "cr.txt: não pôde ser lido: as linhas terminam só com CR, sem LF\n");

    r = runUlv({"spawns", "show", "cr.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não foi possível ler cr.txt: as linhas terminam só com CR, sem LF"), std::string::npos)
        << r.err;
}
