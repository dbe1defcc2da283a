// ulv-gen DIR [--creatures N] [--spawns M] [--items K] [--seed S]
#include "sample/Generator.h"

#include <iostream>

// Exit status 0 means success or help, 1 a folder that could not be written, 2 bad arguments.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is looked for before any parsing, so it wins even beside an unknown option or a missing
    // folder.
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::cout << ulv::gen::usage("ulv-gen");
            return 0;
        }
    std::string dir, error;
    ulv::gen::Options options;
    if (!ulv::gen::parseArguments(args, dir, options, error)) {
        std::cerr << "ulv-gen: " << error << "\n" << ulv::gen::usage("ulv-gen");
        return 2;
    }
    if (!ulv::gen::writeFolder(dir, options, error)) {
        std::cerr << "ulv-gen: " << error << "\n";
        return 1;
    }
    return 0;
}
