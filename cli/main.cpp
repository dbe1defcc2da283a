// ulv: the editor's data files from the command line, on the same core
// library the editor uses. Exit status: 0 success, 1 a problem found (in a
// file or while writing one), 2 bad usage.

#include "sample/Generator.h"
#include "cli/Checks.h"
#include "cli/CreatureJson.h"
#include "cli/FolderCheck.h"
#include "cli/ItemJson.h"
#include "cli/SpawnJson.h"
#include "cli/SpawnMap.h"
#include "creatures/Mob.h"
#include "items/ItemCsv.h"
#include "items/Itemlist.h"
#include "platform/SafeSave.h"
#include "platform/SystemError.h"
#include "platform/TextFile.h"
#include "spawns/Spawns.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

enum Exit { kOk = 0, kProblem = 1, kUsage = 2 };

using Args = std::vector<std::string>;

const char* const kMainHelp =
    "Uso: ulv COMANDO [ARGUMENTOS]\n"
    "Os arquivos de dados do servidor na linha de comando.\n"
    "\n"
    "Comandos:\n"
    "  creature show ARQUIVO [--json]   mostra cada campo de um arquivo de criatura\n"
    "  creature pack JSON SAIDA         grava o arquivo de criatura descrito em JSON\n"
    "  spawns check [ARQUIVO]           o que salvar a lista de spawns descartaria\n"
    "  spawns show [ARQUIVO] [--json]   mostra cada entrada da lista de spawns\n"
    "  spawns pack JSON SAIDA           grava a lista de spawns descrita em JSON\n"
    "  spawns map [ARQUIVO] -o FIGURA   desenha as rotas das entradas (PNG ou SVG)\n"
    "  items check ARQUIVO              linhas da lista de itens ignoradas ou mal lidas\n"
    "  items show ARQUIVO [--json]      mostra cada item da lista de itens\n"
    "  items pack JSON SAIDA            grava a lista de itens descrita em JSON\n"
    "  check [PASTA]                    referências entre os arquivos de uma pasta\n"
    "  gen PASTA [opções]               cria uma pasta de trabalho de exemplo\n"
    "\n"
    "Opções:\n"
    "  -h, --help   explica o comando (também depois de cada comando)\n"
    "  --version    mostra a versão\n"
    "  --           o que vem depois são arquivos, mesmo que comecem com '-'\n"
    "Uma opção com valor aceita as duas formas: --size 512 e --size=512.\n"
    "\n"
    "'ulv COMANDO --help' explica cada comando.\n"
    "Saída: 0 sucesso, 1 problema encontrado, 2 uso incorreto.\n";

const char* const kCreatureHelp =
    "Uso: ulv creature show ARQUIVO [--json]\n"
    "     ulv creature pack JSON SAIDA\n"
    "'ulv creature show --help' e 'ulv creature pack --help' explicam cada um.\n";

const char* const kShowHelp =
    "Uso: ulv creature show ARQUIVO [--json]\n"
    "Mostra cada campo de um arquivo de criatura de 756 bytes pelo nome do campo:\n"
    "os dois blocos de status, as 80 posições de item e, em hexadecimal, os bytes\n"
    "que o editor não usa. Com --json, imprime o JSON que 'ulv creature pack' aceita\n"
    "de volta, reproduzindo o arquivo byte a byte.\n";

const char* const kPackHelp =
    "Uso: ulv creature pack JSON SAIDA\n"
    "Grava em SAIDA o arquivo de criatura de 756 bytes descrito pelo JSON (o que\n"
    "'ulv creature show --json' imprime); JSON '-' lê a entrada padrão. Todos os\n"
    "campos são obrigatórios; um campo desconhecido, ausente ou fora do intervalo\n"
    "é um erro, e então nada é gravado. SAIDA é substituída por inteiro ou fica\n"
    "como estava.\n";

const char* const kSpawnsHelp =
    "Uso: ulv spawns check [ARQUIVO]\n"
    "     ulv spawns show [ARQUIVO] [--json]\n"
    "     ulv spawns pack JSON SAIDA\n"
    "     ulv spawns map [ARQUIVO] -o FIGURA [--size N] [--labels]\n"
    "ARQUIVO é a lista de spawns, por padrão ./NPCGener.txt.\n"
    "'ulv spawns SUBCOMANDO --help' explica cada um.\n";

const char* const kSpawnsCheckHelp =
    "Uso: ulv spawns check [ARQUIVO]\n"
    "Lê a lista de spawns (padrão ./NPCGener.txt) como o editor, sem gravar cópia\n"
    "de segurança, e mostra cada entrada que salvar descartaria, com a condição que\n"
    "falha, e cada ponto de rota com dados que seria omitido (Segment1..3) ou trocado\n"
    "pelo ponto Start (Dest). Saída 1 quando alguma entrada seria descartada.\n";

const char* const kSpawnsShowHelp =
    "Uso: ulv spawns show [ARQUIVO] [--json]\n"
    "Lê a lista de spawns (padrão ./NPCGener.txt) como o editor, sem gravar cópia\n"
    "de segurança, e mostra cada entrada com todos os campos que o arquivo guarda,\n"
    "pelas palavras-chave do arquivo. Com --json, imprime o JSON que\n"
    "'ulv spawns pack' aceita de volta.\n";

const char* const kSpawnsPackHelp =
    "Uso: ulv spawns pack JSON SAIDA\n"
    "Grava em SAIDA a lista de spawns descrita pelo JSON (o que 'ulv spawns show\n"
    "--json' imprime), com o mesmo gravador do \"Salvar\" do editor: só as entradas\n"
    "que passam no teste de salvar, Range e Wait abaixo de 1 como 8 e 10. Assim,\n"
    "empacotar o que 'show' mostra dá os mesmos bytes que salvar no editor. JSON\n"
    "'-' lê a entrada padrão. Um campo desconhecido, ausente ou fora do intervalo\n"
    "é um erro, e então nada é gravado.\n";

const char* const kSpawnsMapHelp =
    "Uso: ulv spawns map [ARQUIVO] -o FIGURA [--size N] [--labels]\n"
    "Desenha o mundo de 4096 x 4096 com a rota de cada entrada da lista de spawns\n"
    "(padrão ./NPCGener.txt): início, segmentos e destino ligados por uma linha da\n"
    "cor do Leader. Os pontos que salvar omitiria e as entradas que descartaria\n"
    "ficam marcados com um X vermelho.\n"
    "  -o FIGURA    FIGURA.png ou FIGURA.svg\n"
    "  --size N     largura e altura em pixels, de 256 a 4096 (padrão 1024)\n"
    "  --labels     escreve o Leader ao lado do início de cada rota\n";

const char* const kItemsHelp =
    "Uso: ulv items check ARQUIVO\n"
    "     ulv items show ARQUIVO [--json] [--layout read|written]\n"
    "     ulv items pack JSON SAIDA [--layout read|written]\n"
    "'ulv items SUBCOMANDO --help' explica cada um.\n";

const char* const kItemsCheckHelp =
    "Uso: ulv items check ARQUIVO\n"
    "Lê a lista de itens como o editor e mostra, com o número da linha, as linhas\n"
    "ignoradas (primeiro campo menor que 1) ou mal lidas (nome com espaço, que desloca\n"
    "as colunas; linha longa demais) e os efeitos perdidos (nome sem valor no fim,\n"
    "nome repetido). Uma lista no layout que o editor grava é reconhecida e dita numa\n"
    "linha só. Saída 1 quando há algum problema.\n";

const char* const kItemsShowHelp =
    "Uso: ulv items show ARQUIVO [--json] [--layout read|written]\n"
    "Lê a lista de itens como o editor e mostra cada item com todos os campos, um\n"
    "item por linha. Com --json, imprime o JSON que 'ulv items pack' aceita de volta.\n"
    "  --layout read     (padrão) lê como o editor carrega a lista\n"
    "  --layout written  lê uma lista que o editor gravou (a coluna meshId incluída);\n"
    "                    uma linha fora desse layout é um erro\n";

const char* const kItemsPackHelp =
    "Uso: ulv items pack JSON SAIDA [--layout read|written]\n"
    "Grava em SAIDA a lista de itens descrita pelo JSON (o que 'ulv items show\n"
    "--json' imprime); JSON '-' lê a entrada padrão.\n"
    "  --layout written  (padrão) exatamente o que o \"Salvar\" do editor grava\n"
    "  --layout read     o layout que o editor e o servidor leem de volta nos mesmos\n"
    "                    itens; não tem a coluna meshId (um meshId diferente de 0 é\n"
    "                    avisado), e um item que ele não guarda é um erro\n"
    "Um campo desconhecido, ausente ou fora do intervalo é um erro, e então nada é\n"
    "gravado.\n";

const char* const kCheckHelp =
    "Uso: ulv check [PASTA] [--items ARQUIVO] [--json]\n"
    "Confere as referências entre os arquivos de uma pasta de trabalho (padrão .):\n"
    "  - Leader e Follower da lista de spawns sem arquivo de criatura em npc/\n"
    "    (e o arquivo que difere só em maiúsculas e minúsculas, se houver);\n"
    "  - posições de item das criaturas com um item que não está na lista de itens;\n"
    "  - efeitos dos itens que ItemEffect.h não define;\n"
    "  - números de item repetidos na lista (vale a linha posterior);\n"
    "  - arquivos de criatura cujo campo name difere do nome do arquivo.\n"
    "A lista de itens é PASTA/itemlist.csv, ou a indicada com --items. Uma linha\n"
    "por problema, com arquivo e linha ou campo; --json para scripts. Saída 1 quando\n"
    "há algum problema.\n";

void usageError(const std::string& message, const std::string& help)
{
    std::cerr << "ulv: " << message << "\n\n" << help;
}

bool readInput(const std::string& path, std::string& bytes)
{
    if (path == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
        return !std::cin.bad();
    }
    return ulv::readBinaryFile(path, bytes);
}

// "ulv: não foi possível ler PATH: why", the system's reason appended.
void cannotRead(const std::string& path)
{
    const std::string why = path == "-" ? ulv::reasonText(EIO) : ulv::readError(path);
    std::cerr << "ulv: não foi possível ler " << path << (why.empty() ? "" : ": " + why) << "\n";
}

// The JSON document of a pack command's input; false after saying why.
bool readJsonInput(const std::string& input, nlohmann::json& document)
{
    std::string text;
    if (!readInput(input, text)) {
        cannotRead(input);
        return false;
    }
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::cerr << "ulv: " << input << " não é um JSON válido: " << e.what() << "\n";
        return false;
    }
    return true;
}

int packFailed(const std::string& input, const std::string& output, const std::vector<std::string>& errors)
{
    for (const auto& e : errors)
        std::cerr << "ulv: " << input << ": " << e << "\n";
    std::cerr << "ulv: nada foi gravado em " << output << "\n";
    return kProblem;
}

void warn(const std::string& input, const std::vector<std::string>& warnings)
{
    for (const auto& w : warnings)
        std::cerr << "ulv: aviso: " << input << ": " << w << "\n";
}

// The positional arguments of a command: `count` of them, the optional ones
// last; bad usage (said) otherwise.
bool takePositionals(const Args& positional, std::size_t required, std::size_t optional, const char* missing,
                     const char* help)
{
    if (positional.size() < required) {
        usageError(missing, help);
        return false;
    }
    if (positional.size() > required + optional) {
        usageError("argumento a mais: " + positional[required + optional], help);
        return false;
    }
    return true;
}

// --- creature ----------------------------------------------------------------

int creatureShow(const Args& positional, bool json)
{
    if (!takePositionals(positional, 1, 0, "falta o ARQUIVO", kShowHelp))
        return kUsage;
    const std::string& path = positional[0];
    std::string image;
    if (!ulv::readBinaryFile(path, image)) {
        cannotRead(path);
        return kProblem;
    }
    if (image.size() != kMobFileSize) {
        std::cerr << "ulv: " << path << " tem " << image.size() << " bytes; um arquivo de criatura tem "
                  << kMobFileSize << "\n";
        return kProblem;
    }
    auto document = ulv::cli::creatureToJson(image);
    std::cout << (json ? ulv::cli::jsonText(document) : ulv::cli::plainText(document));
    return kOk;
}

int creaturePack(const Args& positional)
{
    if (!takePositionals(positional, 2, 0, "faltam o JSON e a SAIDA", kPackHelp))
        return kUsage;
    const std::string& input = positional[0];
    const std::string& output = positional[1];
    nlohmann::json document;
    if (!readJsonInput(input, document))
        return kProblem;
    std::string image;
    std::vector<std::string> errors;
    if (!ulv::cli::creatureFromJson(document, image, errors))
        return packFailed(input, output, errors);
    std::string reason;
    if (!ulv::replaceFile(output, image, &reason)) {
        std::cerr << "ulv: não foi possível gravar " << output << ": " << reason << "\n";
        return kProblem;
    }
    return kOk;
}

// --- spawns ------------------------------------------------------------------

constexpr const char* kSpawnList = Spawns::kDefaultPath;

using Check = bool (*)(const std::string&, ulv::cli::CheckReport&);

int runCheck(const Args& positional, const char* help, const char* defaultPath, Check check)
{
    if (!takePositionals(positional, defaultPath ? 0 : 1, defaultPath ? 1 : 0, "falta o ARQUIVO", help))
        return kUsage;
    std::string path = positional.empty() ? defaultPath : positional[0];
    ulv::cli::CheckReport report;
    if (!check(path, report)) {
        cannotRead(path);
        return kProblem;
    }
    for (const auto& f : report.findings)
        std::cout << f << "\n";
    std::cout << report.summary << "\n";
    return report.failed ? kProblem : kOk;
}

// Reads the spawn list as the editor does, without the backup; false after
// saying why.
bool loadSpawns(const Args& positional, Spawns& store)
{
    std::string path = positional.empty() ? kSpawnList : positional[0];
    if (!store.load(path, false)) {
        if (store.unreadableReason().empty()) {
            cannotRead(path);
        } else {
            std::cerr << "ulv: não foi possível ler " << path << ": " << store.unreadableReason() << "\n";
        }
        return false;
    }
    return true;
}

int spawnsShow(const Args& positional, bool json)
{
    if (!takePositionals(positional, 0, 1, "", kSpawnsShowHelp))
        return kUsage;
    Spawns store;
    if (!loadSpawns(positional, store))
        return kProblem;
    auto document = ulv::cli::spawnsToJson(store.entries);
    std::cout << (json ? ulv::cli::spawnsJsonText(document) : ulv::cli::spawnsPlainText(document));
    return kOk;
}

int spawnsPack(const Args& positional)
{
    if (!takePositionals(positional, 2, 0, "faltam o JSON e a SAIDA", kSpawnsPackHelp))
        return kUsage;
    const std::string& input = positional[0];
    const std::string& output = positional[1];
    nlohmann::json document;
    if (!readJsonInput(input, document))
        return kProblem;
    SpawnEntries entries;
    std::vector<std::string> errors, warnings;
    if (!ulv::cli::spawnsFromJson(document, entries, errors, warnings))
        return packFailed(input, output, errors);
    warn(input, warnings);
    bool failed = false;
    std::string reason;
    int written = writeSpawnList(output, entries, &failed, &reason);
    if (failed) {
        std::cerr << "ulv: não foi possível gravar " << output << ": " << reason << "\n";
        return kProblem;
    }
    if (static_cast<std::size_t>(written) < entries.size())
        std::cerr << "ulv: aviso: " << entries.size() - static_cast<std::size_t>(written)
                  << " entradas não passam no teste de salvar e não foram gravadas, como no editor "
                     "('ulv spawns check' mostra por quê)\n";
    return kOk;
}

bool parseSize(const std::string& text, int& size)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, size);
    return ec == std::errc() && p == end && size >= ulv::cli::kMinMapSize && size <= ulv::cli::kMaxMapSize;
}

int spawnsMap(const Args& positional, const std::string& output, const std::string& size, bool labels)
{
    if (!takePositionals(positional, 0, 1, "", kSpawnsMapHelp))
        return kUsage;
    if (output.empty()) {
        usageError("falta a FIGURA (-o FIGURA.png ou -o FIGURA.svg)", kSpawnsMapHelp);
        return kUsage;
    }
    if (!ulv::cli::isMapPicturePath(output)) {
        usageError("a FIGURA precisa terminar em .png ou .svg: " + output, kSpawnsMapHelp);
        return kUsage;
    }
    ulv::cli::MapOptions options;
    if (!size.empty() && !parseSize(size, options.size)) {
        usageError("valor inválido para --size: '" + size + "' (inteiro de " + std::to_string(ulv::cli::kMinMapSize) +
                       " a " + std::to_string(ulv::cli::kMaxMapSize) + ")",
                   kSpawnsMapHelp);
        return kUsage;
    }
    options.labels = labels;
    Spawns store;
    if (!loadSpawns(positional, store))
        return kProblem;
    options.title = store.path;
    std::string error;
    if (!ulv::cli::writeSpawnMap(store.entries, output, options, error)) {
        std::cerr << "ulv: " << error << "\n";
        return kProblem;
    }
    return kOk;
}

// --- items -------------------------------------------------------------------

bool validLayout(const std::string& layout, const char* help)
{
    if (layout.empty() || layout == "read" || layout == "written")
        return true;
    usageError("valor inválido para --layout: '" + layout + "' (read ou written)", help);
    return false;
}

int itemsShow(const Args& positional, bool json, const std::string& layout)
{
    if (!takePositionals(positional, 1, 0, "falta o ARQUIVO", kItemsShowHelp) || !validLayout(layout, kItemsShowHelp))
        return kUsage;
    const std::string& path = positional[0];
    if (ulv::TextReader probe; !probe.open(path)) {
        cannotRead(path);
        return kProblem;
    }
    Itemlist store;
    if (layout == "written") {
        int badLine = 0;
        if (!ulv::cli::readWrittenLayout(path, store.items, badLine)) {
            std::cerr << "ulv: " << path << ":" << badLine << ": a linha não está no layout que o editor grava\n";
            return kProblem;
        }
    } else {
        store.setSource(0, 0, path);
        store.load();
    }
    auto document = ulv::cli::itemsToJson(store.items);
    std::cout << (json ? ulv::cli::itemsJsonText(document) : ulv::cli::itemsPlainText(document));
    return kOk;
}

int itemsPack(const Args& positional, const std::string& layout)
{
    if (!takePositionals(positional, 2, 0, "faltam o JSON e a SAIDA", kItemsPackHelp) ||
        !validLayout(layout, kItemsPackHelp))
        return kUsage;
    const std::string& input = positional[0];
    const std::string& output = positional[1];
    nlohmann::json document;
    if (!readJsonInput(input, document))
        return kProblem;
    std::map<int, Item_t> items;
    std::vector<std::string> errors, warnings;
    if (!ulv::cli::itemsFromJson(document, items, errors))
        return packFailed(input, output, errors);
    bool written = false;
    std::string reason;
    if (layout == "read") {
        std::string text;
        if (!ulv::cli::readLayoutText(items, text, errors, warnings))
            return packFailed(input, output, errors);
        warn(input, warnings);
        written = ulv::replaceFile(output, text, &reason);
    } else {
        // The editor's own writer, so the bytes are the ones its save gives.
        ulv::SafeWriter file(output);
        written = writeItemLines(items, [&](std::string_view piece) { return file.write(piece); }) && file.commit();
        reason = file.error();
    }
    if (!written) {
        std::cerr << "ulv: não foi possível gravar " << output << ": " << reason << "\n";
        return kProblem;
    }
    return kOk;
}

// --- check ---------------------------------------------------------------------

int folderCheck(const Args& positional, const std::string& itemList, bool json)
{
    if (!takePositionals(positional, 0, 1, "", kCheckHelp))
        return kUsage;
    ulv::cli::FolderCheckOptions options;
    if (!positional.empty())
        options.folder = positional[0];
    options.itemList = itemList;
    ulv::cli::FolderReport report;
    std::string error;
    if (!ulv::cli::checkFolder(options, report, error)) {
        std::cerr << "ulv: " << error << "\n";
        return kProblem;
    }
    if (json) {
        nlohmann::ordered_json findings = nlohmann::ordered_json::array();
        for (const auto& f : report.findings) {
            nlohmann::ordered_json item;
            item["kind"] = f.kind;
            item["file"] = f.file;
            if (f.line > 0)
                item["line"] = f.line;
            if (!f.field.empty())
                item["field"] = f.field;
            item["message"] = f.message;
            findings.push_back(std::move(item));
        }
        nlohmann::ordered_json document;
        document["findings"] = std::move(findings);
        document["skipped"] = report.skipped;
        document["summary"] = report.summary;
        std::cout << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    } else {
        for (const auto& f : report.findings)
            std::cout << f.text() << "\n";
        for (const auto& s : report.skipped)
            std::cout << "aviso: " << s << "\n";
        std::cout << report.summary << "\n";
    }
    return report.findings.empty() ? kOk : kProblem;
}

// --- command line ----------------------------------------------------------------

// The commands as a tree of CLI11 apps. The help texts are our own, and the
// parser's messages are put in our words: every command keeps the texts and
// exit statuses it always had. "--" is handled here rather than by the
// parser: everything after it goes to the command's files and names as they
// stand.
class CommandLine {
public:
    CommandLine()
    {
        root_.allow_extras();
        root_.set_help_flag("-h,--help");
        root_.set_version_flag("--version", std::string("ulv ") + ULV_VERSION);
        root_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        nodes_[&root_] = {kMainHelp, nullptr, "falta o comando", "comando desconhecido: "};

        CLI::App* creature = group(&root_, "creature", kCreatureHelp, "falta o subcomando (show ou pack)");
        CLI::App* show = leaf(creature, "show", kShowHelp, [this] { return creatureShow(positional_, json_); });
        show->add_flag("--json", json_);
        leaf(creature, "pack", kPackHelp, [this] { return creaturePack(positional_); });

        CLI::App* spawns = group(&root_, "spawns", kSpawnsHelp, "falta o subcomando (check, show, pack ou map)");
        leaf(spawns, "check", kSpawnsCheckHelp,
             [this] { return runCheck(positional_, kSpawnsCheckHelp, kSpawnList, ulv::cli::checkSpawnList); });
        leaf(spawns, "show", kSpawnsShowHelp, [this] { return spawnsShow(positional_, json_); })
            ->add_flag("--json", json_);
        leaf(spawns, "pack", kSpawnsPackHelp, [this] { return spawnsPack(positional_); });
        CLI::App* map =
            leaf(spawns, "map", kSpawnsMapHelp, [this] { return spawnsMap(positional_, output_, size_, labels_); });
        valueOption(map, "-o", output_);
        valueOption(map, "--size", size_);
        map->add_flag("--labels", labels_);

        CLI::App* items = group(&root_, "items", kItemsHelp, "falta o subcomando (check, show ou pack)");
        leaf(items, "check", kItemsCheckHelp,
             [this] { return runCheck(positional_, kItemsCheckHelp, nullptr, ulv::cli::checkItemList); });
        CLI::App* itemsShow =
            leaf(items, "show", kItemsShowHelp, [this] { return ::itemsShow(positional_, json_, layout_); });
        itemsShow->add_flag("--json", json_);
        valueOption(itemsShow, "--layout", layout_);
        CLI::App* pack = leaf(items, "pack", kItemsPackHelp, [this] { return itemsPack(positional_, layout_); });
        valueOption(pack, "--layout", layout_);

        CLI::App* check = leaf(&root_, "check", kCheckHelp, [this] { return folderCheck(positional_, items_, json_); });
        valueOption(check, "--items", items_);
        check->add_flag("--json", json_);

        gen_ = leaf(&root_, "gen", ulv::gen::usage("ulv gen"), [this] { return gen(); });
        for (const char* option : {"--creatures", "--spawns", "--items", "--seed"})
            valueOption(gen_, option, genValues_[option]);
    }

    int run(const Args& args)
    {
        auto dash = std::find(args.begin(), args.end(), "--");
        Args head(args.begin(), dash);
        Args tail(dash == args.end() ? dash : dash + 1, args.end());
        if (!head.empty() && head[0] == "help") {
            std::cout << kMainHelp;
            return kOk;
        }
        Args reversed(head.rbegin(), head.rend());
        try {
            root_.parse(reversed);
        } catch (const CLI::CallForHelp&) {
            std::cout << nodes_[deepest()].help;
            return kOk;
        } catch (const CLI::CallForVersion& version) {
            std::cout << version.what() << "\n";
            return kOk;
        } catch (const CLI::ParseError& e) {
            usageError(e.what(), nodes_[deepest()].help);
            return kUsage;
        }

        for (CLI::App* app = &root_;;) {
            const Node& node = nodes_[app];
            Args extra = app->remaining();
            std::vector<CLI::App*> chosen = app->get_subcommands();
            if (!extra.empty()) {
                bool option = extra[0].size() > 1 && extra[0][0] == '-';
                usageError((option || !node.unknown ? "opção desconhecida: " : node.unknown) + extra[0], node.help);
                return kUsage;
            }
            if (node.run) {
                for (const auto& [option, value] : values_) {
                    if (option->count() > 0 && value->empty()) {
                        usageError("falta o valor de " + option->get_name(), node.help);
                        return kUsage;
                    }
                }
                positional_.insert(positional_.end(), tail.begin(), tail.end());
                return node.run();
            }
            if (chosen.empty()) {
                usageError(node.missing, node.help);
                return kUsage;
            }
            app = chosen.front();
        }
    }

private:
    struct Node {
        std::string help;
        std::function<int()> run;  // null for a group of commands
        std::string missing;       // a group called without a command
        const char* unknown = nullptr; // the start of the message for an unknown command
    };

    CLI::App* group(CLI::App* parent, const std::string& name, std::string help, std::string missing)
    {
        CLI::App* app = parent->add_subcommand(name);
        app->allow_extras();
        nodes_[app] = {std::move(help), nullptr, std::move(missing), "subcomando desconhecido: "};
        return app;
    }

    CLI::App* leaf(CLI::App* parent, const std::string& name, std::string help, std::function<int()> run)
    {
        CLI::App* app = parent->add_subcommand(name);
        app->allow_extras();
        app->add_option("ARGUMENTOS", positional_);
        nodes_[app] = {std::move(help), std::move(run), "", nullptr};
        return app;
    }

    // An option that takes a value; given without one, it is bad usage with
    // our message rather than the parser's.
    void valueOption(CLI::App* app, const std::string& name, std::string& value)
    {
        CLI::Option* option = app->add_option(name, value)->expected(0, 1);
        values_.emplace_back(option, &value);
    }

    // The command that the parser reached last.
    CLI::App* deepest()
    {
        CLI::App* app = &root_;
        for (auto chosen = app->get_subcommands(); !chosen.empty(); chosen = app->get_subcommands())
            app = chosen.front();
        return app;
    }

    // The generator keeps its own argument rules and messages, shared with
    // ulv-gen; the options parsed here are handed on to them.
    int gen()
    {
        Args args;
        for (const auto& [option, value] : genValues_)
            if (gen_->get_option(option)->count() > 0)
                args.insert(args.end(), {option, value});
        for (const auto& a : positional_)
            args.push_back(a.size() > 1 && a[0] == '-' ? "./" + a : a);
        const std::string help = nodes_[gen_].help;
        std::string dir, error;
        ulv::gen::Options options;
        if (!ulv::gen::parseArguments(args, dir, options, error)) {
            usageError(error, help);
            return kUsage;
        }
        if (!ulv::gen::writeFolder(dir, options, error)) {
            std::cerr << "ulv: " << error << "\n";
            return kProblem;
        }
        return kOk;
    }

    CLI::App root_{"", "ulv"};
    std::map<const CLI::App*, Node> nodes_;
    std::vector<std::pair<CLI::Option*, std::string*>> values_;
    Args positional_;
    bool json_ = false, labels_ = false;
    std::string output_, size_, layout_, items_;
    std::map<std::string, std::string> genValues_;
    CLI::App* gen_ = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    try {
        return CommandLine().run(Args(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        // Nothing is written before the checks pass, so stopping here loses nothing.
        std::cerr << "ulv: erro inesperado: " << e.what() << "\n";
        return kProblem;
    }
}
