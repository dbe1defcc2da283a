// Start-up: the application with its title, the main window (which creates
// the hidden item-slot dialog), then the event loop until the window closes.
//
// --print-caption shows the window, prints its caption and client size once
// the window system has put it on screen, and quits: the smoke test's probe.

#include "app/Messages.h"
#include "app/Unit1.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// Waits until the window is on screen, then prints its caption and quits.
void reportWhenExposed(TTools& window)
{
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        poll->stop();
        std::printf("%s\n%dx%d\n", window.windowTitle().toUtf8().constData(), window.width(), window.height());
        std::fflush(stdout);
        window.close();
    });
    poll->start(50);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ulv::kAppTitle));
    try {
        TTools tools;
        tools.show();
        if (argc > 1 && std::strcmp(argv[1], "--print-caption") == 0)
            reportWhenExposed(tools);
        QApplication::exec();
    } catch (const std::exception& e) {
        ulv::showError(QString::fromUtf8(e.what()));
    } catch (...) {
        ulv::showError(QString());
    }
    return 0;
}
