#pragma once
// The green of the input/output boxes, white text on it, whatever the
// desktop's palette.

#include <QColor>
#include <QPalette>
#include <QWidget>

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

} // namespace ulv
