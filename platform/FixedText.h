#pragma once
// Fixed-width text fields of the records: single-byte characters padded with
// zero bytes, no terminator when the text fills the field.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace ulv {

// The text up to the first zero byte, or all N bytes when there is none.
template <std::size_t N>
std::string getFixed(const char (&field)[N])
{
    return std::string(field, ::strnlen(field, N));
}

// Replaces the whole field: the text cut to N bytes, the rest zero-filled.
template <std::size_t N>
void setFixed(char (&field)[N], std::string_view text)
{
    std::size_t n = text.size() < N ? text.size() : N;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

} // namespace ulv
