/*
 * Paints the button through the style, first shrinking the font pixel by pixel until the caption
 * fits the width or the smallest size is reached.
 */
#include "ui/FitButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace ulv {
namespace {
constexpr int kSmallestPixels = 7;
constexpr int kPadding = 4;
}

void FitButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    QFont f = font();
    // pixelSize() is -1 for a font set in points.
    int pixels = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    while (pixels > kSmallestPixels &&
           QFontMetrics(f).horizontalAdvance(option.text) > width() - kPadding) {
        f.setPixelSize(--pixels);
    }
    painter.setFont(f);
    option.fontMetrics = QFontMetrics(f);
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace ulv
