#pragma once
// Small builders for the form's controls, shared by every page: each control
// gets the name of the form design as its objectName, so that tests and
// tools find it, and its place on the fixed-size page.

#include "platform/CodePage.h"

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QString>

#include <algorithm>
#include <string>
#include <string_view>

namespace ulv {

// The heights shared by every page's controls.
inline constexpr int kEditHeight = 21;
inline constexpr int kButtonHeight = 23;

template <typename Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

template <typename Widget>
Widget* place(Widget* widget, const char* name, QRect geometry)
{
    named(widget, name)->setGeometry(geometry);
    return widget;
}

inline QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& title, QRect geometry)
{
    return place(new QGroupBox(title, parent), name, geometry);
}

inline QLabel* makeLabel(QWidget* parent, const QString& caption, QRect geometry,
                         Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    label->setAlignment(align);
    return label;
}

inline QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    return place(new QLineEdit(text, parent), name, geometry);
}

// Enter in an edit must not click a button of the page.
inline QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* button = place(new QPushButton(caption, parent), name, geometry);
    button->setAutoDefault(false);
    return button;
}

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
