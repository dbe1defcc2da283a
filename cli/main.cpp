// ulv: the editor's data files from the command line, on the same core
// library the editor uses. Exit status: 0 success, 1 a problem found (in a
// file or while writing one), 2 bad usage.

#include "cli/Commands.h"
#include "cli/StandardOutput.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace ulv::cli;
    const Command root{
        .name = "ulv",
        .options = {{"-h, --help", "", "explica o comando (também depois de cada comando)"},
                    {"--version", "", "mostra a versão"},
                    {"--", "", "o que vem depois são arquivos, mesmo que comecem com '-'"}},
        .description = "Os arquivos de dados do servidor na linha de comando.\n",
        .commands = {creatureCommand(), creaturesCommand(), spawnsCommand(), itemsCommand(), checkCommand(),
                     diffCommand(), genCommand()},
    };
    StandardOutput out;
    int status = kProblem;
    try {
        status =
            runCommandLine(root, std::vector<std::string>(argv + 1, argv + argc), std::string("ulv ") + ULV_VERSION);
    } catch (const std::exception& e) {
        // Nothing is written before the checks pass, so stopping here loses nothing.
        std::cerr << "ulv: erro inesperado: " << e.what() << "\n";
    }
    return finishStandardOutput(status);
}
