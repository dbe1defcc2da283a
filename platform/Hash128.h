#pragma once
// A 128-bit fingerprint of a few bytes (MurmurHash3, x64 128-bit variant, seed
// 0): enough to tell whether a file's contents would change, kept instead of
// a copy of them. Not for anything an attacker chooses to collide.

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
