#pragma once
// What every command shares, one job to a header: the JSON printer
// (JsonText.h), the JSON reader with its messages (JsonInput.h), the files a
// command reads and writes (Files.h) and the pack pipeline (Pack.h).

#include "cli/Files.h"
#include "cli/JsonInput.h"
#include "cli/JsonText.h"
#include "cli/Pack.h"
