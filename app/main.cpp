// Start-up: the application with its title and Qt's texts in Portuguese, the
// server folder to work in, the main window (which creates the hidden
// item-slot dialog), then the event loop until the window closes.
//
// "tools-ulv PASTA" works in the server folder PASTA, as a file manager's
// "Open with" passes it; "tools-ulv ARQUIVO" (NPCGener.txt, a creature file,
// an item list, ItemEffect.h) works in the server folder that holds the file
// and shows its page. Without it, from a menu, the editor stays in the
// current folder when that holds the server's files, else goes back to the
// last folder used or asks for one. The folder is chosen here, not by the
// window, so a window made by a test works in the folder it is given.
// --print-caption (left out of the help) shows the window, prints its caption
// and client size once the window system has put it on screen, and quits:
// the smoke test's probe.

#include "ui/Choosers.h"
#include "ui/Messages.h"
#include "app/StartUp.h"
#include "app/MainWindow.h"
#include "app/Recovery.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <exception>

namespace {

// Waits until the window is on screen, then prints its caption and quits.
void reportWhenExposed(ulv::MainWindow& window)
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

void sayOnStderr(const QString& text)
{
    std::fprintf(stderr, "tools-ulv: %s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ulv::StartOptions options = ulv::parseStartOptions(arguments);
    // Help, the version and the missing display are answered before Qt
    // needs a display.
    if (options.help) {
        std::fputs(ulv::startUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("tools-ulv " ULV_VERSION);
        return 0;
    }
    if (!ulv::hasWindowSystem(options)) {
        sayOnStderr(ulv::noWindowSystemHint());
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ulv::kAppTitle));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ulv::kDesktopId));
    ulv::loadQtTranslations();
    if (!options.error.isEmpty()) {
        sayOnStderr(options.error);
        std::fputs(ulv::startUsage().toLocal8Bit().constData(), stderr);
        return 2;
    }
    ulv::useEditorStyle();
    // A server file stands for the folder that holds it.
    const ulv::ServerFile file = ulv::serverFileOf(options.folder);
    if (!options.folder.isEmpty()) {
        if (QFileInfo(options.folder).isFile() && file.folder.isEmpty()) {
            const QString failure = QStringLiteral("Não é uma pasta nem um arquivo do servidor: %1")
                                        .arg(QFileInfo(options.folder).absoluteFilePath());
            sayOnStderr(failure);
            ulv::showError(failure);
            return 1;
        }
        const QString failure = ulv::enterWorkFolder(file.folder.isEmpty() ? options.folder : file.folder);
        if (!failure.isEmpty()) {
            sayOnStderr(failure);
            ulv::showError(failure);
            return 1;
        }
        ulv::addRecentFolder(QDir::currentPath());
    } else if (const QString folder = ulv::folderToStartIn(ulv::chooseServerFolder); !folder.isEmpty()) {
        // A remembered or chosen folder that cannot be entered is said, and
        // the editor opens where it was started.
        const QString failure = ulv::enterWorkFolder(folder);
        if (failure.isEmpty())
            ulv::addRecentFolder(QDir::currentPath());
        else
            ulv::showError(failure);
    } else if (ulv::isServerFolder(QDir::currentPath())) {
        ulv::addRecentFolder(QDir::currentPath());
    }
    try {
        ulv::MainWindow tools;
        if (!file.page.isEmpty())
            tools.showServerFile(file.page, file.path);
        tools.show();
        ulv::onTerminationRequest(&tools, [&tools] { tools.endOnRequest(); });
        if (options.printCaption)
            reportWhenExposed(tools);
        else
            // Asked from within the event loop, so that a SIGTERM meanwhile
            // can end it.
            QTimer::singleShot(0, &tools, [&tools] { tools.offerRecovery(); });
        QApplication::exec();
    } catch (const std::exception& e) {
        ulv::showError(QString::fromUtf8(e.what()));
    } catch (...) {
        ulv::showError(QString());
    }
    return 0;
}
