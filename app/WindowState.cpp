#include "app/WindowState.h"

#include "app/StartUp.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace ulv {
namespace {

// The client area's rectangle, as the window was before any maximising.
const QString kGeometry = QStringLiteral("window/geometry");
const QString kMaximized = QStringLiteral("window/maximized");
const QString kPage = QStringLiteral("window/page");
const QString kFolder = QStringLiteral("window/folder");
const QString kScroll = QStringLiteral("window/scroll/");

// How far down the frame the point is that must be on a screen: inside the
// title bar, where the window is taken to be moved.
constexpr int kTitleGrip = 8;

// Before the window is shown its frame is not known. A usual one is counted
// so that a window as large as its screen does not come without a title bar
// (a window manager takes a window that fills the screen for full screen);
// keepOnScreen fits the real frame once it is there. The platforms without
// a window manager have no frame.
QMargins expectedFrame()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {};
    return {4, 30, 4, 8};
}

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    return areas;
}

// The frame's margins around the client area, once the window system has
// given the window its frame; none before.
QMargins frameMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

void moveFrameTo(QWidget& window, const QRect& frame, const QMargins& margins)
{
    window.setGeometry(frame.marginsRemoved(margins));
}

// Scrolls `list` to `value` once it has rows enough, and only while the
// working folder is still `folder`.
void restoreScroll(QListWidget& list, int value, const QString& folder)
{
    QScrollBar* bar = list.verticalScrollBar();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(bar, &QScrollBar::rangeChanged, &list, [bar, value, folder, connection](int, int maximum) {
            if (QDir::currentPath() == folder) {
                if (maximum < value)
                    return;
                bar->setValue(value);
            }
            QObject::disconnect(*connection);
        });
}

} // namespace

QRect placeWindowFrame(const QRect& saved, QSize wanted, const QMargins& frame, const QList<QRect>& areas)
{
    const QSize frameSize = wanted.grownBy(frame);
    if (areas.isEmpty())
        return {saved.isValid() ? saved.topLeft() : QPoint(0, 0), frameSize};
    QRect area = areas.first();
    bool keepPlace = false;
    if (saved.isValid()) {
        const QPoint grip(saved.left() + saved.width() / 2, saved.top() + kTitleGrip);
        const auto holder = std::find_if(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(grip); });
        if (holder != areas.end()) {
            area = *holder;
            keepPlace = true;
        }
    }
    QRect placed(QPoint(0, 0), frameSize.boundedTo(area.size()));
    placed.moveCenter(area.center());
    if (keepPlace)
        placed.moveTopLeft(saved.topLeft());
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() - placed.height() + 1));
    return placed;
}

void restoreWindowState(QMainWindow& window, QTabWidget& pages, const QList<QListWidget*>& lists, QSize designSize)
{
    const QSettings settings = editorSettings();
    const QRect saved = settings.value(kGeometry).toRect();
    const QMargins frame = expectedFrame();
    moveFrameTo(window,
                placeWindowFrame(saved.isValid() ? saved.marginsAdded(frame) : QRect(),
                                 saved.isValid() ? saved.size() : designSize, frame, availableAreas()),
                frame);
    if (settings.value(kMaximized).toBool())
        window.setWindowState(window.windowState() | Qt::WindowMaximized);

    const QString page = settings.value(kPage).toString();
    for (int i = 0; i < pages.count(); ++i)
        if (!page.isEmpty() && pages.widget(i)->objectName() == page)
            pages.setCurrentIndex(i);

    const QString folder = settings.value(kFolder).toString();
    if (folder != QDir::currentPath())
        return;
    for (QListWidget* list : lists)
        if (const int value = settings.value(kScroll + list->objectName(), 0).toInt(); value > 0)
            restoreScroll(*list, value, folder);
}

void saveWindowState(const QMainWindow& window, const QTabWidget& pages, const QList<QListWidget*>& lists)
{
    QSettings settings = editorSettings();
    const bool maximized = window.isMaximized() || window.isFullScreen();
    settings.setValue(kMaximized, maximized);
    // A maximised window keeps the place it goes back to.
    const QRect normal = maximized ? window.normalGeometry() : window.geometry();
    if (normal.isValid())
        settings.setValue(kGeometry, normal);
    if (const QWidget* page = pages.currentWidget())
        settings.setValue(kPage, page->objectName());
    settings.setValue(kFolder, QDir::currentPath());
    for (const QListWidget* list : lists)
        settings.setValue(kScroll + list->objectName(), list->verticalScrollBar()->value());
}

void keepOnScreen(QMainWindow& window)
{
    if (window.isMaximized() || window.isFullScreen())
        return;
    // The window's own screen first: a window whose title bar is on no
    // screen goes to the middle of it.
    QList<QRect> areas = availableAreas();
    if (const QScreen* screen = window.screen())
        areas.prepend(screen->availableGeometry());
    const QMargins margins = frameMargins(window);
    const QRect frame = window.frameGeometry();
    const QRect placed = placeWindowFrame(frame, window.size(), margins, areas);
    if (placed != frame)
        moveFrameTo(window, placed, margins);
}

namespace {

// The frame comes from the window manager a little after the window is
// mapped: the window is fitted at once, and again on each of the first moves
// and resizes the window system reports after it is shown.
class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QMainWindow& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            fitsLeft_ = kFits;
            fitSoon();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (fitsLeft_ > 0)
                fitSoon();
            break;
        default: break;
        }
        return false;
    }

private:
    static constexpr int kFits = 4;

    void fitSoon()
    {
        QTimer::singleShot(0, this, [this] {
            if (fitsLeft_ <= 0 || !window_.isVisible())
                return;
            --fitsLeft_;
            keepOnScreen(window_);
        });
    }

    QMainWindow& window_;
    int fitsLeft_ = 0;
};

} // namespace

void keepOnScreenWhenShown(QMainWindow& window)
{
    new ScreenKeeper(window);
}

} // namespace ulv
