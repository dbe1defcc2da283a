#pragma once
// The command groups of `ulv`, one file each; main.cpp puts them in a tree.

#include "cli/Command.h"

namespace ulv::cli {

Command creatureCommand(); // creature show, creature pack
Command creaturesCommand(); // creatures table, creatures apply
Command spawnsCommand();   // spawns check, show, pack, map
Command itemsCommand();    // items check, show, pack
Command checkCommand();    // check
Command genCommand();      // gen
Command diffCommand();     // diff

} // namespace ulv::cli
