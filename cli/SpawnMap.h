#pragma once
// `ulv spawns map`: a picture of the 4096 x 4096 world with the route of each
// spawn entry, drawn with Qt's painting classes (PNG) or Qt SVG.

#include "spawns/SpawnList.h"

#include <string>

namespace ulv::cli {

inline constexpr int kMinMapSize = 256;
inline constexpr int kMaxMapSize = 4096;

struct MapOptions {
    int size = 1024;     // the picture is size x size pixels
    bool labels = false; // each entry's leader beside its start
    std::string title;   // the first words of the caption, normally the list's path
};

// Whether the path names a picture the map can be written as: ".png" or
// ".svg", in any case.
bool isMapPicturePath(const std::string& path);

// Draws the entries and writes the picture through a safe replacement (to
// standard output for "-"), SVG when the path ends in ".svg", PNG otherwise. False, with a message in `error`,
// when the picture could not be made or written.
bool writeSpawnMap(const SpawnEntries& entries, const std::string& path, const MapOptions& options,
                   std::string& error);

} // namespace ulv::cli
