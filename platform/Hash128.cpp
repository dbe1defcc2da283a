#include "platform/Hash128.h"

#include <cstring>

namespace ulv {

namespace {

std::uint64_t rotl(std::uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

std::uint64_t mix(std::uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

// Eight bytes as a little-endian number, whatever the machine's order.
std::uint64_t load64(const unsigned char* p, std::size_t n = 8)
{
    std::uint64_t v = 0;
    for (std::size_t i = n; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}

constexpr std::uint64_t c1 = 0x87c37b91114253d5ULL;
constexpr std::uint64_t c2 = 0x4cf5ad432745937fULL;

} // namespace

Hash128 hash128(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t length = bytes.size();
    std::uint64_t h1 = 0;
    std::uint64_t h2 = 0;

    const std::size_t blocks = length / 16;
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint64_t k1 = load64(data + i * 16);
        std::uint64_t k2 = load64(data + i * 16 + 8);
        k1 *= c1, k1 = rotl(k1, 31), k1 *= c2, h1 ^= k1;
        h1 = rotl(h1, 27), h1 += h2, h1 = h1 * 5 + 0x52dce729;
        k2 *= c2, k2 = rotl(k2, 33), k2 *= c1, h2 ^= k2;
        h2 = rotl(h2, 31), h2 += h1, h2 = h2 * 5 + 0x38495ab5;
    }

    // The last 0 to 15 bytes.
    const unsigned char* tail = data + blocks * 16;
    const std::size_t rest = length & 15;
    if (rest > 8) {
        std::uint64_t k2 = load64(tail + 8, rest - 8);
        k2 *= c2, k2 = rotl(k2, 33), k2 *= c1, h2 ^= k2;
    }
    if (rest > 0) {
        std::uint64_t k1 = load64(tail, rest < 8 ? rest : 8);
        k1 *= c1, k1 = rotl(k1, 31), k1 *= c2, h1 ^= k1;
    }

    h1 ^= length, h2 ^= length;
    h1 += h2, h2 += h1;
    h1 = mix(h1), h2 = mix(h2);
    h1 += h2, h2 += h1;
    return {h1, h2};
}

} // namespace ulv
