#pragma once
// The save test's failures in words: what `ulv spawns check` reports for an
// entry that a save would drop, and what the spawn page names before such a
// save.

#include "spawns/Spawn.h"

#include <string>
#include <vector>

namespace ulv {

// Every condition of the save test that the entry fails, in words
// ("StartX é 0 (fora de 1..4095)").
std::vector<std::string> saveTestReasons(const Spawn& s);
// The same in one line, separated by "; ".
std::string saveTestReasonText(const Spawn& s);

} // namespace ulv
