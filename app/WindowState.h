#pragma once
// What the main window keeps in the settings file between runs, under
// "window/": its client area's size and place, whether it was maximised, the page in front,
// and how far each record list was scrolled in the folder it worked in.
// And where the window goes on the screens that are there now.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QListWidget;
class QMainWindow;
class QTabWidget;

namespace ulv {

// Where a window frame goes: `saved` (its frame's last place; invalid when
// none) on the screen whose available area `areas` (the primary first) holds
// its title bar, else in the middle of the primary one; the frame of `wanted`
// size plus `frame` margins, cut down to fit that area and moved inside it.
// Returns the frame's rectangle.
QRect placeWindowFrame(const QRect& saved, QSize wanted, const QMargins& frame, const QList<QRect>& areas);

// The window's size and place from the settings (or `designSize` in the
// middle of the primary screen), fitted to the screens there are now; the
// page that was in front; the lists' scrolling, applied once each list has
// rows enough, while the editor works in the folder it was saved for.
void restoreWindowState(QMainWindow& window, QTabWidget& pages, const QList<QListWidget*>& lists, QSize designSize);
void saveWindowState(const QMainWindow& window, const QTabWidget& pages, const QList<QListWidget*>& lists);

// Once the window is on screen and its frame is known: shrinks and moves it
// so that the whole frame, title bar and all, is on the screen that holds
// its title bar (its own screen when none does).
void keepOnScreen(QMainWindow& window);
// Does that each time the window comes on screen, as soon as the window
// system has framed it.
void keepOnScreenWhenShown(QMainWindow& window);

} // namespace ulv
