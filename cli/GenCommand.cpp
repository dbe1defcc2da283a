// ulv gen: a sample working folder, with the generator's own argument rules
// and messages (shared with ulv-gen).

#include "cli/Commands.h"
#include "sample/Generator.h"

#include <cstdint>
#include <iostream>

namespace ulv::cli {

namespace {

// Options that generate passes on. One that is registered in genCommand but absent here would be
// accepted and then have no effect.
constexpr const char* kOptions[] = {"--creatures", "--spawns", "--items", "--seed"};

// Rebuilds an argument list from the parsed call, options first and names after. Bad arguments are
// reported as a usage error, a failed write as kProblem.
int generate(const Invocation& call)
{
    std::vector<std::string> args;
    for (const char* option : kOptions)
        if (call.has(option))
            args.insert(args.end(), {option, call.value(option)});
    // Names after "--" that look like options stay names.
    for (const auto& a : call.args)
        args.push_back(a.size() > 1 && a[0] == '-' ? "./" + a : a);
    std::string dir, error;
    ulv::gen::Options options;
    if (!ulv::gen::parseArguments(args, dir, options, error))
        return call.usageError(error);
    if (!ulv::gen::writeFolder(dir, options, error)) {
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
        .help = ulv::gen::usage("ulv gen"),
    };
    for (const char* option : {"--creatures", "--spawns", "--items"})
        gen.options.push_back(
            {.name = option, .value = "N", .kind = Kind::integer, .min = 0, .max = ulv::gen::kMaxCount});
    // The seed may be any unsigned 64-bit number, unlike the counts above, which stop at
    // kMaxCount.
    gen.options.push_back({.name = "--seed", .value = "S", .kind = Kind::integer, .min = 0, .max = UINT64_MAX});
    return gen;
}

} // namespace ulv::cli
