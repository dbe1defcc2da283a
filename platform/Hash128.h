#pragma once
// A 128-bit fingerprint of a few bytes (xxHash's XXH3, 128-bit): enough to
// tell whether a file's contents would change, kept in memory instead of a
// copy of them. Not for anything an attacker chooses to collide.

#include <cstdint>
#include <string_view>

namespace ulv {

struct Hash128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    bool operator==(const Hash128&) const = default;
};

Hash128 hash128(std::string_view bytes);

} // namespace ulv
