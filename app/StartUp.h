#pragma once
// What happens before the main window: the command line (an optional server
// folder to work in), the check that a window system is there, and entering
// the folder.

#include <QString>
#include <QStringList>

namespace ulv {

// The desktop's name for the editor: its desktop entry and icon.
inline constexpr const char* kDesktopId = "org.toolsulv.ToolsUlv";

struct StartOptions {
    QString folder;           // empty: stay in the folder the editor was started in
    bool help = false;
    bool printCaption = false;
    QString error;            // bad usage, in one line
};

// Reads the arguments after the program name, once Qt has taken its own.
StartOptions parseStartOptions(const QStringList& arguments);

// The text of "tools-ulv --help".
QString startUsage();

// True when Qt has a window system to open the window on: an X display, a
// Wayland socket, or a platform chosen by QT_QPA_PLATFORM or -platform.
bool hasWindowSystem(int argc, char** argv);

// The one line said without a window system.
QString noWindowSystemHint();

// Makes `folder` the working folder. Returns an empty text on success, else
// what went wrong, naming the folder by its full path.
QString enterWorkFolder(const QString& folder);

} // namespace ulv
