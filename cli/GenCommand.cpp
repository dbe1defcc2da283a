// ulv gen: a sample working folder. The parser reads the options once; the
// generator is given them as its Options.

#include "cli/Commands.h"
#include "sample/Generator.h"

#include <cstdint>
#include <iostream>

namespace ulv::cli {

namespace {

// A folder named like an option (given after "--") stays a folder.
std::string folderOf(const std::string& arg)
{
    // A lone "-" fails the size test and stays as it is, while "-out" becomes "./-out", the same
    // folder without a leading dash.
    return arg.size() > 1 && arg[0] == '-' ? "./" + arg : arg;
}

// The parser took "-0" as a number; a count or seed is digits only.
std::string valueError(const std::string& option, const std::string& value)
{
    // An empty value passes too, since it holds no character outside the set; an option that was
    // not given therefore does not stop the command.
    if (value.find_first_not_of("0123456789") == std::string::npos)
        return "";
    // The seed has its own message because its range is that of an unsigned 64-bit number, while
    // the three counts end at kMaxCount.
    if (option == "--seed")
        return "valor inválido para --seed: '" + value + "' (inteiro sem sinal de 64 bits)";
    return "valor inválido para " + option + ": '" + value + "' (inteiro de 0 a " +
           std::to_string(ulv::gen::kMaxCount) + ")";
}

// Turns one parsed call into the generator's Options and runs it. Faults in the call go out
// through usageError before anything is written; a failure of the generator itself gives kProblem.
int generate(const Invocation& call)
{
    for (const char* option : {"--creatures", "--spawns", "--items", "--seed"})
        if (const std::string error = valueError(option, call.value(option)); !error.empty())
            return call.usageError(error);
    if (call.args.size() > 1)
        return call.usageError("argumento a mais: " + folderOf(call.args[1]));
    if (call.args.empty())
        return call.usageError("falta a pasta de destino");
    ulv::gen::Options options;
    // Each count falls back to the default that Options was built with, so the defaults live in
    // the generator and not here. The narrowing to int leans on the upper bound kMaxCount that
    // genCommand declares for these options.
    options.creatures = static_cast<int>(call.integer("--creatures", options.creatures));
    options.spawns = static_cast<int>(call.integer("--spawns", options.spawns));
    options.items = static_cast<int>(call.integer("--items", options.items));
    // The seed is read from its text with std::stoull because its range reaches
    // 18446744073709551615, which a signed 64-bit integer cannot hold. std::stoull throws on text
    // without digits, so the digit check above has to come first.
    options.seed = call.has("--seed") ? std::stoull(call.value("--seed")) : options.seed;
    options.faults = call.has("--faults");
    std::string error;
    if (!ulv::gen::writeFolder(folderOf(call.args[0]), options, error)) {
        std::cerr << "ulv: " << error << "\n";
        return kProblem;
    }
    return kOk;
}

} // namespace

Command genCommand()
{
    Command gen{
        .name = "gen",
        .summary = "cria uma pasta de trabalho de exemplo",
        .arguments = {"PASTA"},
        .countsArguments = true,
        .run = generate,
        .help = "Uso: ulv gen PASTA [--creatures N] [--spawns M] [--items K] [--seed S] [--faults]\n"
                "Cria em PASTA (nova ou vazia) uma pasta de trabalho de exemplo: npc/ com N criaturas,\n"
                "NPCGener.txt com M entradas, itemlist.csv com K itens e ItemEffect.h.\n"
                "As referências entre os arquivos se resolvem ('ulv check' não acha nada); com\n"
                "--faults, a pasta traz de propósito as que 'ulv check' aponta: itens das criaturas\n"
                "fora da lista, um arquivo cujo nome difere do campo name, um Follower sem\n"
                "criatura, um item repetido com um efeito não definido.\n"
                "A mesma semente gera sempre os mesmos bytes. Padrão: 40 criaturas, 30 entradas,\n"
                "120 itens, semente 1.\n",
    };
    // The three counts share one declaration, so a change of kMaxCount moves the parser's bound
    // and the range named by valueError together.
    for (const char* option : {"--creatures", "--spawns", "--items"})
        gen.options.push_back(
            {.name = option, .value = "N", .kind = Kind::integer, .min = 0, .max = ulv::gen::kMaxCount});
    gen.options.push_back({.name = "--seed", .value = "S", .kind = Kind::integer, .min = 0, .max = UINT64_MAX});
    gen.options.push_back({.name = "--faults"});
    return gen;
}

} // namespace ulv::cli
