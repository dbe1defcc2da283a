#pragma once
// The 8-bit code page of the data files (Windows-1252) and the UTF-8 text of
// the widgets. Every byte 0..255 maps to one character and back; the five
// bytes that Windows-1252 leaves undefined map to the C1 controls of the same
// number, as Windows itself maps them.

#include <string>
#include <string_view>

namespace ulv {

std::string cp1252ToUtf8(std::string_view bytes);
// The character of one byte of the code page.
char32_t cp1252CodePoint(unsigned char byte);
// Whether the byte is a control character in the code page: C0, DEL, or
// one of the five bytes that map to C1 controls (0x81, 0x8D, 0x8F, 0x90,
// 0x9D; U+009D starts a terminal's command string).
bool isControlByte(unsigned char byte);
// Characters outside the code page, and malformed UTF-8, become '?'.
std::string utf8ToCp1252(std::string_view utf8);
// Whether `text` is made of whole UTF-8 sequences of one to four bytes, by
// the form of their lead and continuation bytes alone (a name read from a
// folder filled on another system rather than in the code page).
bool isValidUtf8(std::string_view text);

} // namespace ulv
