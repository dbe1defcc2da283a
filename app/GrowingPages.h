#pragma once
// The pages are laid out in pixels for one size. In a larger window each
// page's list grows with it (its column taller and wider, what lies below the
// list moved down, the groups right of the column moved right) while every
// other control keeps its place and size; in a smaller one the page control
// scrolls instead of being cut.

#include <QSize>

class QScrollArea;
class QTabWidget;

namespace ulv {

// Puts `pages`, laid out for `designSize`, into a scroll area that fills
// what the window gives it, and lets each page's list grow with it.
// Returns the scroll area, for the window's centre.
QScrollArea* growWithWindow(QTabWidget& pages, QSize designSize);

} // namespace ulv
