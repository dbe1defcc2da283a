#pragma once
// The data files' 8-bit texts (Windows-1252) as widget text and back.

#include "platform/CodePage.h"

#include <QString>

#include <algorithm>
#include <string>
#include <string_view>

namespace ulv {

// Windows-1252 and Latin-1 differ only in 0x80..0x9F, so most texts of a
// large list are widened byte by byte.
inline QString fromCp1252(std::string_view bytes)
{
    const bool latin1 = std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 && byte < 0xA0;
    });
    if (latin1)
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return QString::fromStdString(cp1252ToUtf8(bytes));
}

inline std::string toCp1252(const QString& text)
{
    return utf8ToCp1252(text.toStdString());
}

} // namespace ulv
