#pragma once
// The shell completions of `ulv`, made from its command tree: commands and
// subcommands, each command's options, files for file arguments and options,
// folders for folder ones, the choices of a choice.

#include "cli/Command.h"

#include <string>

namespace ulv::cli {

// The completion script of `shell` ("bash", "zsh" or "fish") into `script`;
// false for another shell.
bool completionScript(const Command& root, const std::string& shell, std::string& script);

} // namespace ulv::cli
