#pragma once
// What the pages share beyond their forms: the green of the input/output
// boxes, and the data files' 8-bit texts as widget text.

#include "platform/CodePage.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <string>
#include <string_view>

namespace ulv {

inline void paintGreen(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 0));
    palette.setColor(QPalette::Button, QColor(0, 128, 0));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The data files' 8-bit texts (Windows-1252) as widget text and back.
// Windows-1252 and Latin-1 differ only in 0x80..0x9F, so most texts of a large
// list are widened byte by byte.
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
