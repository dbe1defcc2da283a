#pragma once
// The size a text list (the spawn list, the item list, ItemEffect.h) may
// have: far above any server's, so that a file of gigabytes (a sparse one
// made on purpose, a disk image copied by mistake) is refused at once,
// by the size the open file has, instead of being read for minutes.

#include "platform/FileIdentity.h"

#include <cstdint>
#include <string>

namespace ulv {

inline constexpr std::int64_t kListSizeLimit = std::int64_t(256) << 20;

// "o arquivo tem 8,0 GiB, mais que o limite de 256 MiB" when `size` bytes are
// over the limit; empty when they are not.
inline std::string listSizeRefusal(std::int64_t size)
{
    if (size <= kListSizeLimit)
        return {};
    const bool gib = size >= (std::int64_t(1) << 30);
    const std::int64_t unit = std::int64_t(1) << (gib ? 30 : 20);
    // In tenths, rounded, written with the decimal comma.
    const std::int64_t tenths = (size / unit) * 10 + ((size % unit) * 10 + unit / 2) / unit;
    return "o arquivo tem " + std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) +
           (gib ? " GiB" : " MiB") + ", mais que o limite de " + std::to_string(kListSizeLimit >> 20) + " MiB";
}

// The same for the file at `path` as it is now; empty too when it cannot be
// looked at (its reader then says why).
inline std::string listSizeRefusalAt(const std::string& path)
{
    const FileIdentity file = fileIdentity(path);
    return file.exists ? listSizeRefusal(file.size) : std::string();
}

} // namespace ulv
