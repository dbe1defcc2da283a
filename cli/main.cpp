// ulv: the editor's data files from the command line, on the same core
// library the editor uses. Exit status: 0 success, 1 a problem found (in a
// file or while writing one), 2 bad usage.

#include "bench/Generator.h"
#include "cli/Checks.h"
#include "cli/CreatureJson.h"
#include "creatures/Mob.h"
#include "platform/SafeSave.h"
#include "platform/TextFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <iterator>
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
    "  creature show ARQUIVO [--json]  mostra cada campo de um arquivo de criatura\n"
    "  creature pack JSON SAIDA        grava o arquivo de criatura descrito em JSON\n"
    "  spawns check [ARQUIVO]          o que salvar a lista de spawns descartaria\n"
    "  items check ARQUIVO             linhas da lista de itens ignoradas ou mal lidas\n"
    "  gen PASTA [opções]              cria uma pasta de trabalho de exemplo\n"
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
    "Lê a lista de spawns (padrão ./NPCGener.txt) como o editor, sem gravar cópia\n"
    "de segurança, e mostra cada entrada que salvar descartaria, com a condição que\n"
    "falha, e cada ponto de rota com dados que seria omitido (Segment1..3) ou trocado\n"
    "pelo ponto Start (Dest). Saída 1 quando alguma entrada seria descartada.\n";

const char* const kItemsHelp =
    "Uso: ulv items check ARQUIVO\n"
    "Lê a lista de itens como o editor e mostra, com o número da linha, as linhas\n"
    "ignoradas (primeiro campo menor que 1) ou mal lidas (nome com espaço, que desloca\n"
    "as colunas; linha longa demais) e os efeitos perdidos (nome sem valor no fim,\n"
    "nome repetido). Saída 1 quando há algum problema.\n";

void usageError(const std::string& message, const char* help)
{
    std::cerr << "ulv: " << message << "\n\n" << help;
}

bool wantsHelp(const Args& args)
{
    for (const auto& a : args)
        if (a == "--help" || a == "-h")
            return true;
    return false;
}

// Splits arguments into positionals and the flags listed in `known`; anything
// else that looks like an option is bad usage ("-" alone is a positional).
bool splitArgs(const Args& args, const std::vector<std::string>& known, Args& positional, Args& flags,
               const char* help)
{
    for (const auto& a : args) {
        if (a.size() > 1 && a[0] == '-') {
            if (std::find(known.begin(), known.end(), a) == known.end()) {
                usageError("opção desconhecida: " + a, help);
                return false;
            }
            flags.push_back(a);
        } else {
            positional.push_back(a);
        }
    }
    return true;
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

// --- creature ----------------------------------------------------------------

int creatureShow(const Args& args)
{
    Args positional, flags;
    if (!splitArgs(args, {"--json"}, positional, flags, kShowHelp))
        return kUsage;
    if (positional.size() != 1) {
        usageError(positional.empty() ? "falta o ARQUIVO" : "argumento a mais: " + positional[1], kShowHelp);
        return kUsage;
    }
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
    std::cout << (flags.empty() ? ulv::cli::plainText(document) : ulv::cli::jsonText(document));
    return kOk;
}

int creaturePack(const Args& args)
{
    Args positional, flags;
    if (!splitArgs(args, {}, positional, flags, kPackHelp))
        return kUsage;
    if (positional.size() != 2) {
        usageError(positional.size() < 2 ? "faltam o JSON e a SAIDA" : "argumento a mais: " + positional[2],
                   kPackHelp);
        return kUsage;
    }
    const std::string& input = positional[0];
    const std::string& output = positional[1];
    std::string text;
    if (!readInput(input, text)) {
        cannotRead(input);
        return kProblem;
    }
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::cerr << "ulv: " << input << " não é um JSON válido: " << e.what() << "\n";
        return kProblem;
    }
    std::string image;
    std::vector<std::string> errors;
    if (!ulv::cli::creatureFromJson(document, image, errors)) {
        for (const auto& e : errors)
            std::cerr << "ulv: " << input << ": " << e << "\n";
        std::cerr << "ulv: nada foi gravado em " << output << "\n";
        return kProblem;
    }
    std::string reason;
    if (!ulv::replaceFile(output, image, &reason)) {
        std::cerr << "ulv: não foi possível gravar " << output << ": " << reason << "\n";
        return kProblem;
    }
    return kOk;
}

int creature(const Args& args)
{
    Args rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (!args.empty() && args[0] == "show")
        return wantsHelp(rest) ? (std::cout << kShowHelp, kOk) : creatureShow(rest);
    if (!args.empty() && args[0] == "pack")
        return wantsHelp(rest) ? (std::cout << kPackHelp, kOk) : creaturePack(rest);
    if (wantsHelp(args)) {
        std::cout << kCreatureHelp;
        return kOk;
    }
    usageError(args.empty() ? "falta o subcomando (show ou pack)" : "subcomando desconhecido: " + args[0],
               kCreatureHelp);
    return kUsage;
}

// --- list checks ---------------------------------------------------------------

using Check = bool (*)(const std::string&, ulv::cli::CheckReport&);

int runCheck(const Args& args, const char* help, const char* defaultPath, Check check)
{
    Args positional, flags;
    if (!splitArgs(args, {}, positional, flags, help))
        return kUsage;
    if (positional.size() > 1 || (positional.empty() && !defaultPath)) {
        usageError(positional.empty() ? "falta o ARQUIVO" : "argumento a mais: " + positional[1], help);
        return kUsage;
    }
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

// `ulv GROUP check ...`: the list groups have the one subcommand.
int listGroup(const Args& args, const char* help, const char* defaultPath, Check check)
{
    Args rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (!args.empty() && args[0] == "check")
        return wantsHelp(rest) ? (std::cout << help, kOk) : runCheck(rest, help, defaultPath, check);
    if (wantsHelp(args)) {
        std::cout << help;
        return kOk;
    }
    usageError(args.empty() ? "falta o subcomando (check)" : "subcomando desconhecido: " + args[0], help);
    return kUsage;
}

// --- gen -----------------------------------------------------------------------

int gen(const Args& args)
{
    std::string help = ulv::gen::usage("ulv gen");
    if (wantsHelp(args)) {
        std::cout << help;
        return kOk;
    }
    std::string dir, error;
    ulv::gen::Options options;
    if (!ulv::gen::parseArguments(args, dir, options, error)) {
        usageError(error, help.c_str());
        return kUsage;
    }
    if (!ulv::gen::writeFolder(dir, options, error)) {
        std::cerr << "ulv: " << error << "\n";
        return kProblem;
    }
    return kOk;
}

int run(const Args& args)
{
    if (args.empty()) {
        usageError("falta o comando", kMainHelp);
        return kUsage;
    }
    const std::string command = args[0];
    Args rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kMainHelp;
        return kOk;
    }
    if (command == "creature")
        return creature(rest);
    if (command == "spawns")
        return listGroup(rest, kSpawnsHelp, "./NPCGener.txt", ulv::cli::checkSpawnList);
    if (command == "items")
        return listGroup(rest, kItemsHelp, nullptr, ulv::cli::checkItemList);
    if (command == "gen")
        return gen(rest);
    usageError("comando desconhecido: " + command, kMainHelp);
    return kUsage;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(Args(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        // Nothing is written before the checks pass, so stopping here loses nothing.
        std::cerr << "ulv: erro inesperado: " << e.what() << "\n";
        return kProblem;
    }
}
