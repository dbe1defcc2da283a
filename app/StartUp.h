#pragma once
// What happens before the main window: the command line (an optional server
// folder to work in), the check that a window system is there, choosing and
// entering the folder, the recent folders kept in the settings file, and
// Qt's own texts in Portuguese.

#include "ui/Settings.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>


namespace ulv {

// The desktop's name for the editor: its desktop entry and icon.
inline constexpr const char* kDesktopId = "org.toolsulv.ToolsUlv";

struct StartOptions {
    QString folder;           // a folder or a server file; empty: stay in the folder the editor was started in
    bool help = false;
    bool version = false;
    bool printCaption = false;
    bool platformGiven = false; // -platform: Qt's own choice of a window system
    QString error;            // bad usage, in one line
};

// Reads the arguments after the program name, once, before Qt is started:
// help and the version need no display. Qt's own options (-platform,
// -style, ...) are known and left to Qt, which takes them itself.
StartOptions parseStartOptions(const QStringList& arguments);

// The text of "tools-ulv --help" (the smoke test's --print-caption is left
// out: it is no option for users).
QString startUsage();

// True when Qt has a window system to open the window on: an X display, a
// Wayland socket, or a platform chosen by QT_QPA_PLATFORM or -platform.
bool hasWindowSystem(const StartOptions& options);

// The one line said without a window system.
QString noWindowSystemHint();

// A server file given in place of a folder, as a file manager passes it:
// the server folder that holds it, the page that edits it (its objectName)
// and the file's path relative to that folder.
struct ServerFile {
    QString folder;
    QString page;
    QString path;
};

// Which server file `file` is: NPCGener.txt, ItemEffect.h, a file in a
// folder npc/, or an item list (a name ending in .csv, or a list the editor
// saved, "<list>.csv[<time>]"). Empty folder when it is none of them.
ServerFile serverFileOf(const QString& file);

// Draws the editor with the one style its fixed geometry is made for
// (Fusion), in the colours of the desktop's palette, dark or light.
void useEditorStyle();

// Makes `folder` the working folder. Returns an empty text on success, else
// what went wrong, naming the folder by its full path.
QString enterWorkFolder(const QString& folder);

// True when `folder` holds one of the server's files: npc/, NPCGener.txt or
// the item list.
bool isServerFolder(const QString& folder);

// The folders the editor worked in, most recent first, at most
// kRecentFolderCount, kept in the settings file under "folders/recent".
inline constexpr int kRecentFolderCount = 5;
QStringList recentFolders();
// Puts `folder` (made a full path) first, dropping it from further down and
// the oldest beyond the count.
void addRecentFolder(const QString& folder);

// Asks for a folder, the chooser opening at `start`; empty when given up.
using FolderChooser = std::function<QString(const QString& start)>;

// The folder to work in when none was given on the command line: the current
// one when it holds the server's files, else the last folder used when it is
// still there, else the one `choose` gives. Empty means stay where we are
// (the current folder, or nothing chosen).
QString folderToStartIn(const FolderChooser& choose);

// Loads Qt's own translations (standard buttons, the file and folder
// choosers) for Brazilian Portuguese; false when they are not installed.
bool loadQtTranslations();

} // namespace ulv
