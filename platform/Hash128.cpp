/*
 * Fingerprints bytes with XXH3, either in one call or through a heap state that the stream object
 * owns and resets before its first piece.
 */
#include "platform/Hash128.h"

#include <xxhash.h>

#include <new>

namespace ulv {

Hash128 hash128(std::string_view bytes)
{
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
    return {hash.low64, hash.high64};
}

StreamHash::StreamHash() : state_(XXH3_createState())
{
    if (!state_)
        throw std::bad_alloc();
    XXH3_128bits_reset(state_);
}

StreamHash::~StreamHash()
{
    XXH3_freeState(state_);
}

void StreamHash::add(std::string_view bytes)
{
    XXH3_128bits_update(state_, bytes.data(), bytes.size());
}

Hash128 StreamHash::value() const
{
    // The digest leaves the state unchanged, so more bytes may follow.
    const XXH128_hash_t hash = XXH3_128bits_digest(state_);
    return {hash.low64, hash.high64};
}

} // namespace ulv
