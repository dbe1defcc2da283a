// ulv spawns: the spawn list checked, shown, packed from JSON and drawn.

#include "cli/Checks.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/SpawnJson.h"
#include "cli/SpawnMap.h"
#include "platform/LastError.h"
#include "spawns/Spawns.h"

#include <iostream>

namespace ulv::cli {

namespace {

// With no argument the default list is used. Check, show and map all take the path from here, so
// their messages and the map's caption name the same file.
std::string listPath(const Invocation& call) { return call.args.empty() ? Spawns::kDefaultPath : call.args[0]; }

// Reads the spawn list as the editor does, without the backup; false after
// saying why.
bool loadSpawns(const Invocation& call, Spawns& store)
{
    // The path as typed is kept for the messages, while the store loads input.path(). The input
    // lives only until this function returns, so callers work from the entries already in the
    // store.
    std::string path = listPath(call);
    InputFile input(path);
    // ready() comes first so that load() is not tried on an input that could not be prepared. The
    // false argument is what turns the backup off.
    if (input.ready() && store.load(input.path(), false))
        return true;
    // An input that was not ready never reached load(), so the store has no reason to give for it.
    // The general message covers that case and a load that failed without a reason.
    if (!input.ready() || store.unreadableReason().empty())
        cannotRead(path);
    else
        std::cerr << "ulv: não foi possível ler " << path << ": " << input.shown(store.unreadableReason()) << "\n";
    return false;
}

// Joins what saveTestReasons() gives with "; ", so two reasons A and B read "A; B". An entry
// without reasons gives an empty text.
std::string joinedReasons(const Spawn& spawn)
{
    std::string text;
    for (const auto& r : saveTestReasons(spawn))
        text += (text.empty() ? "" : "; ") + r;
    return text;
}

// Does not go through loadSpawns(): printCheck() gets the path and the checking function, and its
// result is the exit status.
int checkSpawns(const Invocation& call)
{
    return printCheck(listPath(call), checkSpawnList, call.has("--json"));
}

// Both forms are made from the same JSON document, so a field added in spawnsToJson() is there for
// the plain text as well.
int showSpawns(const Invocation& call)
{
    Spawns store;
    if (!loadSpawns(call, store))
        return kProblem;
    auto document = spawnsToJson(store.entries());
    std::cout << (call.has("--json") ? jsonText(document, kSpawnsJsonLayout) : spawnsPlainText(document));
    return kOk;
}

// The two callbacks share `entries`: the first fills it from the JSON and tests it, the second
// writes it. It is captured by reference, so it has to be declared outside both.
int packSpawns(const Invocation& call)
{
    SpawnEntries entries;
    return pack(
        call,
        [&](const nlohmann::ordered_json& document, std::vector<std::string>& errors,
            std::vector<std::string>& warnings) {
            // A document that could not be converted stops here, before the save test runs over
            // entries that may be incomplete.
            if (!spawnsFromJson(document, entries, errors, warnings))
                return false;
            // A script must notice an edit that makes the save drop a whole entry.
            if (!call.has("--drop-invalid"))
                for (const auto& [number, spawn] : entries)
                    if (!passesSaveTest(*spawn))
                        errors.push_back("entries[" + std::to_string(number) +
                                         "]: seria descartada ao salvar: " + joinedReasons(*spawn) +
                                         " (--drop-invalid grava as outras, como o editor)");
            // The loop above adds an error for every failing entry instead of stopping at the
            // first, so one run lists them all. With --drop-invalid it is skipped and only
            // conversion errors can refuse the document.
            return errors.empty();
        },
        [&](const std::string& output, std::string& reason) {
            bool failed = false;
            int written = 0;
            if (isStreamOutput(output))
                failed = !writeOutput(output, spawnListBytes(entries, written), reason);
            else {
                // Unlike writeOutput(), this writer has no success flag to return: a result whose
                // identity does not exist means that no file was put in place.
                const WrittenSpawnList list = writeSpawnList(output, entries);
                written = list.entries;
                // Read straight after the write, before another call can replace the system error.
                // It serves twice: as the reason of a failure, or as the text of the warning when
                // the file is there.
                reason = ulv::lastSystemError();
                failed = !list.identity.exists;
                // In place, but the disk did not confirm it.
                if (!failed && !reason.empty())
                    std::cerr << "ulv: aviso: " << output << ": " << reason << "\n";
            }
            // Returns before the count is looked at, since a failed write would otherwise also
            // report its entries as left out.
            if (failed)
                return false;
            // With 10 entries and 8 written, the warning says 2. Without --drop-invalid the first
            // callback has already refused entries that fail the save test. The warning leaves the
            // result a success.
            if (static_cast<std::size_t>(written) < entries.size())
                std::cerr << "ulv: aviso: " << entries.size() - static_cast<std::size_t>(written)
                          << " entradas não passam no teste de salvar e não foram gravadas, como no editor "
                             "('ulv spawns check' mostra por quê)\n";
            return true;
        });
}

// The picture's name is judged before the list is read, so a wrong ending is a usage error even
// when the list is missing. "-" has no ending and is let through separately.
int drawMap(const Invocation& call)
{
    const std::string output = call.value("-o");
    if (!isMapPicturePath(output) && !isStreamOutput(output))
        return call.usageError("a FIGURA precisa terminar em .png ou .svg: " + output);
    MapOptions options;
    // The cast to int loses nothing because the option is declared with kMinMapSize and
    // kMaxMapSize as its limits. Without --size, the 1024 of MapOptions stays.
    options.size = static_cast<int>(call.integer("--size", options.size));
    options.labels = call.has("--labels");
    Spawns store;
    if (!loadSpawns(call, store))
        return kProblem;
    options.title = listPath(call);
    std::string error;
    if (!writeSpawnMap(store.entries(), output, options, error)) {
        std::cerr << "ulv: " << error << "\n";
        return kProblem;
    }
    return kOk;
}

} // namespace

// The option names given here must match the strings that the functions above pass to has(),
// value() and integer(). The designated initializers must also keep the order in which the members
// are declared.
Command spawnsCommand()
{
    Command check{
        .name = "check",
        .summary = "o que salvar a lista de spawns descartaria",
        .arguments = {"[ARQUIVO]"},
        .options = {{"--json", "", "os problemas e o resumo em números, em JSON"}},
        .description = "Lê a lista de spawns (padrão ./NPCGener.txt) como o editor, sem gravar cópia\n"
                       "de segurança, e mostra cada entrada que salvar descartaria, com a condição que\n"
                       "falha, e cada ponto de rota com dados que seria omitido (Segment1..3) ou trocado\n"
                       "pelo ponto Start (Dest), e cada linha que salvar não gravaria como está:\n"
                       "palavras desconhecidas, texto solto, linhas antes da primeira entrada,\n"
                       "comentários que não são os do gravador, valores cortados ou limitados.\n"
                       "Saída 1 quando alguma entrada seria descartada ou alguma linha mudaria.\n",
        .run = checkSpawns,
    };
    Command show{
        .name = "show",
        .summary = "mostra cada entrada da lista de spawns",
        .arguments = {"[ARQUIVO]"},
        .options = {{"--json"}},
        .description = "Lê a lista de spawns (padrão ./NPCGener.txt) como o editor, sem gravar cópia\n"
                       "de segurança, e mostra cada entrada com todos os campos que o arquivo guarda,\n"
                       "pelas palavras-chave do arquivo. Com --json, imprime o JSON que\n"
                       "'ulv spawns pack' aceita de volta.\n",
        .run = showSpawns,
    };
    // Neither argument is in brackets, unlike the [ARQUIVO] of the other three: packSpawns() has
    // no default for the JSON or for the output.
    Command packCommand{
        .name = "pack",
        .summary = "grava a lista de spawns descrita em JSON",
        .arguments = {"JSON", "SAIDA"},
        .options = {{"--drop-invalid", "",
                     "grava só as entradas que passam no teste de salvar, como o \"Salvar\" do "
                     "editor, e avisa quantas ficaram de fora"}},
        .description = "Grava em SAIDA a lista de spawns descrita pelo JSON (o que 'ulv spawns show\n"
                       "--json' imprime), com o mesmo gravador do \"Salvar\" do editor: Range e Wait\n"
                       "abaixo de 1 como 8 e 10. Assim, empacotar o que 'show' mostra dá os mesmos\n"
                       "bytes que salvar no editor. JSON '-' lê a entrada padrão, SAIDA '-' escreve\n"
                       "na saída padrão. Um campo desconhecido, ausente ou fora do intervalo é um\n"
                       "erro, e também uma entrada que o teste de salvar descartaria (a menos que\n"
                       "--drop-invalid); então nada é gravado.\n",
        .missing = "faltam o JSON e a SAIDA",
        .run = packSpawns,
    };
    // The help text repeats 256, 4096 and 1024 as words, so a change to the size constants or to
    // MapOptions::size has to be made there too.
    Command map{
        .name = "map",
        .summary = "desenha as rotas das entradas (PNG ou SVG)",
        .arguments = {"[ARQUIVO]"},
        .options = {{.name = "-o",
                     .value = "FIGURA",
                     .help = "FIGURA.png ou FIGURA.svg; '-' escreve o PNG na saída padrão",
                     .required = true,
                     .kind = Kind::file,
                     .missing = "falta a FIGURA (-o FIGURA.png ou -o FIGURA.svg)"},
                    {.name = "--size",
                     .value = "N",
                     .help = "largura e altura em pixels, de 256 a 4096 (padrão 1024)",
                     .kind = Kind::integer,
                     .min = kMinMapSize,
                     .max = kMaxMapSize},
                    {"--labels", "", "escreve o Leader ao lado do início de cada rota"}},
        .description = "Desenha o mundo de 4096 x 4096 com a rota de cada entrada da lista de spawns\n"
                       "(padrão ./NPCGener.txt): início, segmentos e destino ligados por uma linha da\n"
                       "cor do Leader. Os pontos que salvar omitiria e as entradas que descartaria\n"
                       "ficam marcados com um X vermelho.\n",
        .run = drawMap,
    };
    return {
        .name = "spawns",
        .description = "ARQUIVO é a lista de spawns, por padrão ./NPCGener.txt; '-' lê a entrada padrão.\n"
                       "'ulv spawns SUBCOMANDO --help' explica cada um.\n",
        .commands = {check, show, packCommand, map},
    };
}

} // namespace ulv::cli
