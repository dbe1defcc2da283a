#pragma once
// The main window's menu bar, in the desktop's order: "Arquivo" (a folder to
// work in, the recent folders, a folder to compare with, the saves, "Sair"), "Editar" (undo and redo of
// the shown page, the history, the search) and "Ajuda" (the pop-up menu's
// links and "Sobre"). Each key of the window belongs to one action here; the
// window says what the actions do.

#include "app/PopupMenu.h"

#include <QMenuBar>
#include <QString>
#include <QUrl>

class QAction;
class QMenu;
class QUndoGroup;

namespace ulv {

// What "Sobre" says: the editor, its version and what it edits, and the
// working folder.
QString aboutText();

class MenuBar : public QMenuBar {
    Q_OBJECT

public:
    // `history` is the undo group of the pages; `historyView` shows and
    // hides its view.
    MenuBar(const WebLinks& links, QUndoGroup& history, QAction* historyView, QWidget* parent);

    QAction* openFolderAction() const { return openFolder_; }
    QAction* compareAction() const { return compare_; }
    QAction* saveAction() const { return save_; }
    QAction* saveAllAction() const { return saveAll_; }
    QAction* quitAction() const { return quit_; }
    QAction* findAction() const { return find_; }
    QAction* aboutAction() const { return about_; }

signals:
    void addressChosen(const QUrl& address);
    void recentFolderChosen(const QString& folder);

private:
    void addFileMenu();
    void addEditMenu(QUndoGroup& history, QAction* historyView);
    void addHelpMenu(const WebLinks& links);
    // Fills "Pastas recentes" with the folders the settings hold now.
    void refreshRecentFolders();

    QAction* openFolder_ = nullptr;
    QMenu* recent_ = nullptr;
    QAction* compare_ = nullptr;
    QAction* save_ = nullptr;
    QAction* saveAll_ = nullptr;
    QAction* quit_ = nullptr;
    QAction* find_ = nullptr;
    QAction* about_ = nullptr;
};

} // namespace ulv
