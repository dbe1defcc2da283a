#pragma once
// A 128-bit fingerprint of a few bytes (xxHash's XXH3, 128-bit): enough to
// tell whether a file's contents would change, kept in memory instead of a
// copy of them. Not for anything an attacker chooses to collide.

#include <cstdint>
#include <string_view>

struct XXH3_state_s;

namespace ulv {

struct Hash128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    bool operator==(const Hash128&) const = default;
};

Hash128 hash128(std::string_view bytes);

// The same fingerprint of bytes that come in pieces, however they are cut:
// for a file read or written a piece at a time.
class StreamHash {
public:
    StreamHash();
    ~StreamHash();
    StreamHash(const StreamHash&) = delete;
    StreamHash& operator=(const StreamHash&) = delete;

    void add(std::string_view bytes);
    Hash128 value() const;

private:
    XXH3_state_s* state_;
};

} // namespace ulv
