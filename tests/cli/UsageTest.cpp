/*
 * Drives the ulv command line from outside and checks what a caller gets back: exit status,
 * standard output, standard error and the files left in the folder. A test makes a WorkDir first,
 * because the paths given to ulv and to the file checks are relative to the current folder. It
 * then passes argument lists, and sometimes input text, to runUlv and compares the UlvResult.
 * Status 0 stands for success, 2 for a command line that cannot be understood, and 1 for a
 * well-formed command whose work is refused.
 */
#include "sample/Generator.h"

#include "RunUlv.h"
#include "WorkDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(UlvUsage, BadUsageExitsWithTwoAndSaysWhyInTwoLines)
{
    WorkDir dir;
    // The message is looked for as a part of the error text, so a row may leave out the end of a
    // long message, as the one for --seed does with the rejected value.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Both spellings of an option value appear, "--size=99" and "--size -300". The second shows
    // that the word after --size is taken as its value even when it begins with a dash: the answer
    // is about the range, not about an unknown option. "99" is a number outside 256..4096 and
    // "1e3" is no whole number, so they get different messages.
    const Case cases[] = {
        {{}, "falta o comando"},
        {{"edit"}, "comando desconhecido: edit"},
        {{"creature"}, "falta o subcomando"},
        {{"creature", "eat"}, "subcomando desconhecido: eat"},
        {{"creature", "show"}, "falta o ARQUIVO"},
        {{"creature", "show", "a", "b"}, "argumento a mais: b"},
        {{"creature", "show", "a", "--yaml"}, "opção desconhecida: --yaml"},
        {{"creature", "pack", "a.json"}, "faltam o JSON e a SAIDA"},
        {{"creature", "pack", "a.json", "b", "c"}, "argumento a mais: c"},
        {{"gen"}, "falta a pasta de destino"},
        {{"gen", "d", "--items", "many"}, "valor inválido para --items"},
        {{"spawns"}, "falta o subcomando (check, show, pack ou map)"},
        {{"spawns", "check", "a", "b"}, "argumento a mais: b"},
        {{"items", "show"}, "falta o ARQUIVO"},
        {{"items", "check", "-x"}, "opção desconhecida: -x"},
        {{"spawns", "map", "-o", "mapa.gif"}, "a FIGURA precisa terminar em .png ou .svg: mapa.gif"},
        {{"spawns", "map", "--size=99", "-o", "m.png"}, "valor fora do intervalo 256..4096 para --size: '99'"},
        {{"spawns", "map", "-o", "m.png", "--size", "-300"}, "valor fora do intervalo 256..4096 para --size: '-300'"},
        {{"spawns", "map", "--size", "1e3", "-o", "m.png"}, "valor inválido para --size: '1e3' (inteiro de 256 a 4096)"},
        {{"spawns", "map"}, "falta a FIGURA (-o FIGURA.png ou -o FIGURA.svg)"},
        {{"gen", "d", "--creatures", "-5"}, "valor fora do intervalo 0..10000000 para --creatures: '-5'"},
        {{"gen", "d", "--seed=99999999999999999999"}, "valor fora do intervalo 0..18446744073709551615 para --seed"},
        {{"items", "show", "a", "--layout", "sideways"}, "valor inválido para --layout: 'sideways' (read ou written)"},
        {{"items"}, "falta o subcomando (check, show ou pack)"},
        {{"creatures"}, "falta o subcomando (table ou apply)"},
        {{"spawns", "pack", "a", "b", "--drop-invalid=1"}, "opção desconhecida: --drop-invalid=1"},
        {{"--completions", "tcsh"}, "valor inválido para --completions: 'tcsh' (bash, zsh ou fish)"},
        {{"items", "pack", "a", "b", "--layout"}, "falta o valor de --layout"},
        {{"check", "a", "b"}, "argumento a mais: b"},
        {{"creaturs"}, "comando desconhecido: creaturs (você quis dizer 'ulv creature'?)"},
        {{"creatures", "tabel"}, "subcomando desconhecido: tabel (você quis dizer 'ulv creatures table'?)"},
        {{"spawns", "map", "--sise", "3"}, "opção desconhecida: --sise (você quis dizer '--size'?)"},
        {{"spawns", "pack", "a", "b", "--json=1"}, "opção desconhecida: --json=1"},
    };
    for (const auto& c : cases) {
        UlvResult r = runUlv(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.err;
        // The message, then where the help is: never the whole help.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << c.message << "\n" << r.err;
        // The quote after --help closes the command that the second line suggests, so this ties
        // that line to a help command without fixing which one.
        EXPECT_NE(r.err.find("--help' explica."), std::string::npos) << c.message;
        EXPECT_TRUE(r.out.empty()) << c.message;
    }
    // Looked at once after the loop: a file left by one of the rows, such as m.png or mapa.gif,
    // fails here.
    EXPECT_TRUE(fs::is_empty(".")) << "bad usage writes nothing";
}

// Help wins over what is missing: "creature pack x -h" lacks SAIDA and still ends with status 0
// and the usage text.
TEST(UlvUsage, EveryCommandHasHelp)
{
    WorkDir dir;
    struct Case {
        std::vector<std::string> args;
        const char* usage;
    };
    const Case cases[] = {
        {{"--help"}, "Uso: ulv COMANDO"},
        {{"creature", "--help"}, "Uso: ulv creature show"},
        {{"creature", "show", "--help"}, "Uso: ulv creature show ARQUIVO [--json]"},
        {{"creature", "pack", "x", "-h"}, "Uso: ulv creature pack JSON SAIDA"},
        {{"spawns", "--help"}, "Uso: ulv spawns check"},
        {{"spawns", "check", "--help"}, "Uso: ulv spawns check [ARQUIVO]"},
        {{"items", "check", "--help"}, "Uso: ulv items check [ARQUIVO]"},
        {{"gen", "--help"}, "Uso: ulv gen PASTA"},
        {{"spawns", "map", "-h"}, "Uso: ulv spawns map [ARQUIVO] -o FIGURA"},
        {{"items", "pack", "--help"}, "Uso: ulv items pack JSON SAIDA [--layout read|written]"},
        {{"check", "--help"}, "Uso: ulv check [PASTA]"},
        {{"creatures", "apply", "--help"}, "Uso: ulv creatures apply TABELA [PASTA] [--dry-run]"},
    };
    for (const auto& c : cases) {
        UlvResult r = runUlv(c.args);
        EXPECT_EQ(r.status, 0) << c.usage;
        // With 0 as its start position rfind can match at the beginning alone, so this means
        // "starts with" and does not search the whole output.
        EXPECT_EQ(r.out.rfind(c.usage, 0), 0u) << c.usage << "\n" << r.out;
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
}

TEST(UlvUsage, HelpFitsTheTerminalsWidth)
{
    WorkDir dir;
    const std::vector<std::vector<std::string>> commands = {
        {},          {"creature"},      {"creature", "show"}, {"creatures"},     {"creatures", "table"},
        {"spawns"},  {"spawns", "pack"}, {"spawns", "map"},    {"items", "show"}, {"items", "pack"},
        {"check"},   {"gen"},
    };
    const char* before = std::getenv("COLUMNS");
    // Copied at once because a later setenv or unsetenv may change the storage getenv points to.
    // After this, the pointer is just compared with null to know whether the variable existed.
    const std::string kept = before ? before : "";
    // Not a terminal and no COLUMNS: 80 columns.
    for (const char* columns : {"", "60", "40"}) {
        if (*columns)
            ::setenv("COLUMNS", columns, 1);
        else
            ::unsetenv("COLUMNS");
        const std::size_t width = *columns ? std::stoul(columns) : 80;
        for (auto args : commands) {
            // args is a copy made by the loop, so adding --help leaves the command list as it was
            // for the next width.
            args.push_back("--help");
            UlvResult r = runUlv(args);
            ASSERT_EQ(r.status, 0) << r.err;
            std::size_t lines = 0;
            // Walks the lines that end in a newline; start moves one past each newline found, and
            // the loop stops when there is none left.
            for (std::size_t start = 0, end = r.out.find('\n'); end != std::string::npos;
                 start = end + 1, end = r.out.find('\n', start)) {
                const std::string line = r.out.substr(start, end - start);
                // Counts characters and not bytes: UTF-8 continuation bytes have 10 as their top
                // bits and are skipped. "ç" is C3 A7, and A7 & C0 is 80, so the pair counts as one
                // column.
                const auto characters = static_cast<std::size_t>(std::count_if(
                    line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
                EXPECT_LE(characters, width) << columns << ": " << line;
                ++lines;
            }
            // Empty output would pass the width check without a line to measure, so a minimum of
            // three lines is asked for.
            EXPECT_GT(lines, 2u);
        }
    }
    // Wide enough, each command's summary stays beside it.
    ::setenv("COLUMNS", "200", 1);
    UlvResult wide = runUlv({"--help"});
    // The two spaces at the end of the searched text are the gap before the summary. If the
    // summary had moved to the next line they would not be there.
    EXPECT_NE(wide.out.find("  check [PASTA] [--items ARQUIVO] [--json] [--kind TIPO] [--ignore TIPO] [--summary]  "),
              std::string::npos)
        << wide.out;
    // The environment belongs to the whole process, so tests that run later would otherwise
    // inherit the width of 200.
    if (before)
        ::setenv("COLUMNS", kept.c_str(), 1);
    else
        ::unsetenv("COLUMNS");
}

TEST(UlvUsage, HelpNamesACommandAsItsHelpOptionDoes)
{
    WorkDir dir;
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{}, {"spawns"}, {"spawns", "map"}, {"items", "check"}, {"gen"}}) {
        // For {"spawns", "map"} the two command lines become "help spawns map" and "spawns map
        // --help", and their outputs must be equal byte for byte.
        std::vector<std::string> help{"help"}, option = words;
        help.insert(help.end(), words.begin(), words.end());
        option.push_back("--help");
        UlvResult byWord = runUlv(help), byOption = runUlv(option);
        EXPECT_EQ(byWord.status, 0) << help.size();
        EXPECT_FALSE(byWord.out.empty());
        EXPECT_EQ(byWord.out, byOption.out) << byWord.out;
    }
    // A wrong command after help is bad usage like any other and does not fall back to the general
    // help.
    UlvResult unknown = runUlv({"help", "edit"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("comando desconhecido: edit"), std::string::npos) << unknown.err;
}

TEST(UlvUsage, DoubleDashEndsTheOptionsAndTheVersionIsShown)
{
    WorkDir dir;
    // A file named like an option is reached after "--".
    WorkDir::write("-h", std::string(756, '\0'));
    // The --json before the double dash is still an option, while the -h after it is the file
    // written above. Read as an option, it would print help instead of the creature.
    UlvResult shown = runUlv({"creature", "show", "--json", "--", "-h"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The first "-" takes the JSON from standard input, which is the output of the show command.
    // The word after the double dash is the output file, named "--json", so the bytes go to JSON
    // and back.
    UlvResult packed = runUlv({"creature", "pack", "-", "--", "--json"}, shown.out);
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(WorkDir::read("--json"), std::string(756, '\0'));

    UlvResult version = runUlv({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("ulv ", 0), 0u) << version.out;
}

TEST(UlvGen, WritesTheGeneratorsFolderAndNeverOverwrites)
{
    WorkDir dir;
    UlvResult r = runUlv({"gen", "w", "--creatures", "3", "--spawns", "4", "--items", "5", "--seed", "9"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The same counts and seed go straight to the generator, whose folder is what the command's
    // one is compared with. This needs equal options to give equal bytes.
    ulv::gen::Options o;
    o.creatures = 3;
    o.spawns = 4;
    o.items = 5;
    o.seed = 9;
    std::string error;
    ASSERT_TRUE(ulv::gen::writeFolder("expected", o, error)) << error;
    for (const auto& e : fs::recursive_directory_iterator("expected")) {
        if (e.is_regular_file()) {
            // The path below "expected" is put below "w", so files in subfolders are compared with
            // their counterparts too.
            EXPECT_EQ(WorkDir::read("w" / fs::relative(e.path(), "expected")), WorkDir::read(e.path()))
                << e.path();
        }
    }

    std::string before = WorkDir::read("w/NPCGener.txt");
    // A second run on the now filled folder is valid usage but refused work, hence status 1 and
    // not 2.
    r = runUlv({"gen", "w"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("não é uma pasta vazia"), std::string::npos) << r.err;
    EXPECT_EQ(WorkDir::read("w/NPCGener.txt"), before);
}

TEST(UlvPack, RefusesJsonNestedBeyondTheLimitWithoutCrashing)
{
    WorkDir dir;
    // The brackets are balanced, so the depth of 100000 is what there is to object to, not an
    // unfinished list.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const char* group : {"creature", "spawns", "items"}) {
        UlvResult r = runUlv({group, "pack", "-", "out"}, deep);
        EXPECT_EQ(r.status, 1) << group << "\n" << r.err;
        EXPECT_NE(r.err.find("níveis de listas e objetos aninhados"), std::string::npos) << group << "\n" << r.err;
        // The three groups share the output name, and the refusal must come without leaving a file
        // there.
        EXPECT_FALSE(fs::exists("out")) << group;
    }
}
