#pragma once
// The main window: a frame around the four pages. It owns the stores
// and hands each page its own, and holds what belongs to the whole window:
// the page control, the menu bar, the status bar with the working folder, the
// pop-up menu and what its entries do, the title, its size and place kept
// between runs, and folders or server files dropped on it. It works in the
// current folder; choosing one at start is the start-up's job.

#include "app/PopupMenu.h"

#include <QMainWindow>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QListWidget;
class QSessionManager;
class QTabWidget;

namespace ulv {

class EditHistory;
class EditorPage;
class MenuBar;
class Creatures;
class Effects;
class Items;
class Spawns;
class CreaturePage;
class ItemPage;
class ItemSlotDialog;
class SkillListPage;
class SpawnPage;
class TablePage;
class ChangedBar;
class FileWatcher;
class Recovery;
class SessionEnd;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The stores the pages work on; the window owns them.
    Creatures& creatures() { return *creatures_; }
    Spawns& spawns() { return *spawns_; }
    Items& items() { return *items_; }
    Effects& effects() { return *effects_; }

    // Works in `folder` from now on: enters it, puts it first among the
    // recent folders and forgets everything loaded, as a fresh start would.
    // Work not written yet is asked about first ("Cancelar" keeps it and
    // stays: false). A folder that cannot be entered is said, with its full
    // path, and the editor stays where it was; false then.
    bool openFolder(const QString& folder);

    // The server file given on the command line: shows the page (by its
    // objectName) that edits it, ready to open it. `path` is relative to
    // the working folder.
    void showServerFile(const QString& page, const QString& path);

    // A folder or a server file, as the command line takes it: works in the
    // folder (asking first about work not written, as openFolder does) and,
    // for a file, shows its page ready to open it. Anything else is said.
    bool openPath(const QString& path);

    // The page edits' history: the undo group and each page's stack.
    EditHistory& history() const { return *history_; }
    // Offers back the unsaved work that an earlier run left in this folder
    // (see Recovery).
    void offerRecovery();
    // SIGTERM: the unsaved work goes to the recovery file, then the window
    // closes with the usual question; without an answer the file stays.
    void endOnRequest();
    // The session's end (the session manager's commitDataRequest): the
    // unsaved work goes to the recovery file, then the usual question where
    // the manager lets it be asked. "Cancelar" asks the manager not to end
    // the session; written or dropped, the work leaves no file behind;
    // without a question the file stays.
    void endSession(SessionEnd& end);

protected:
    // Closing with work not written asks first; "Cancelar" keeps the window.
    // A window that closes keeps its size, place, page and lists' scrolling.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildFrame();
    void buildStatusBar();
    void buildPopupMenu();
    void buildPages();
    void connectTablePage();
    // The where-used lists of the creature and item pages, and the switch
    // to the page that opens what a double click on one of their rows asks.
    void buildWhereUsed();
    // The menu bar and what its entries do (Ctrl+S, Ctrl+F, Ctrl+O are its keys).
    void buildMenuBar();
    // The pages in a scroll area whose lists grow with the window, placed
    // where the settings say.
    void buildGrowingFrame();
    // The page in front.
    EditorPage* shownPage() const;
    // The lists whose scrolling the settings keep.
    QList<QListWidget*> recordLists() const;
    // "QEL | Tools - Ulv — pasta", marked while anything is not written.
    void showTitle();
    // Every page lets go of its record and the stores start afresh.
    void forgetLoaded();
    void showWorkFolder();
    // The editing pages, in tab order.
    QList<EditorPage*> editorPages() const;
    // The count of creatures not written, in the status bar.
    void showUnsavedCount();
    // Shows the pop-up menu on a right click on `widget` (and on every child
    // without a context menu of its own).
    void attachPopup(QWidget* widget);
    // The watch over the loaded files, its bar and the recovery file.
    void buildGuards();
    void reloadChanged();
    // The session manager's commitDataRequest, as endSession takes it.
    void commitData(QSessionManager& manager);

    WebLinks links_;
    std::unique_ptr<Creatures> creatures_;
    std::unique_ptr<Spawns> spawns_;
    std::unique_ptr<Items> items_;
    std::unique_ptr<Effects> effects_;

    QTabWidget* pageControl_ = nullptr;
    PopupMenu* popupMenu_ = nullptr;
    ItemSlotDialog* slotDialog_ = nullptr;
    CreaturePage* creaturePage_ = nullptr;
    SpawnPage* spawnPage_ = nullptr;
    ItemPage* itemPage_ = nullptr;
    SkillListPage* skillListPage_ = nullptr;
    TablePage* tablePage_ = nullptr;
    QLabel* unsavedLabel_ = nullptr;
    EditHistory* history_ = nullptr;
    MenuBar* menuBar_ = nullptr;
    FileWatcher* watcher_ = nullptr;
    ChangedBar* changedBar_ = nullptr;
    Recovery* recovery_ = nullptr;
};

} // namespace ulv
