/*
 * Rewrites terminal and text-direction controls as visible escapes. escapeControlText walks the
 * input byte by byte, asks escapedSequenceAt about bytes from 0x80 up, and copies whatever needs
 * no escape. A backslash in the input passes unchanged, so the output is for reading, not for
 * decoding back.
 */
#include "platform/ControlText.h"

#include "platform/Hex.h"

namespace ulv {

namespace {

// The code point of the two- or three-byte UTF-8 sequence at `at` when it
// is one that is escaped, with its length in `length`; 0 otherwise.
unsigned escapedSequenceAt(std::string_view text, std::size_t at, std::size_t& length)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    // Each branch checks this count before reading further bytes, so a sequence cut off by the end
    // of the text gives 0.
    const std::size_t left = text.size() - at;
    if (left >= 2 && byte(0) == 0xC2 && (byte(1) & 0xE0) == 0x80) {
        length = 2;
        return byte(1); // U+0080 to U+009F
    }
    if (left >= 2 && byte(0) == 0xD8 && byte(1) == 0x9C) {
        length = 2;
        return 0x061C;
    }
    if (left >= 3 && byte(0) == 0xE2 && (byte(1) & 0xC0) == 0x80 && (byte(2) & 0xC0) == 0x80) {
        // E2 80 AE gives 0x2000 | 0 | 0x2E = 0x202E.
        const unsigned code = 0x2000 | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
        const bool escaped = code == 0x200E || code == 0x200F || (code >= 0x2028 && code <= 0x202E) ||
                             (code >= 0x2066 && code <= 0x2069);
        if (escaped) {
            length = 3;
            return code;
        }
    }
    return 0;
}

} // namespace

std::string escapeControlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        if (const unsigned code = byte >= 0x80 ? escapedSequenceAt(text, i, length) : 0) {
            out += "\\u";
            out += hexDigit(code >> 12);
            // For 0x202E this passes 0x20, so hexDigit must use the low four bits only.
            out += hexDigit(code >> 8);
            appendHexByte(out, static_cast<unsigned char>(code));
            // The loop's own increment steps over the last byte.
            i += length - 1;
            continue;
        }
        if (byte >= 32 && byte != 127) {
            out += text[i];
            continue;
        }
        switch (byte) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\x";
            appendHexByte(out, byte);
        }
    }
    return out;
}

} // namespace ulv
