#pragma once
// The main window's pop-up menu: the four forum sections and the web site,
// whose addresses are settings of the editor, then "Abrir pasta…" (Ctrl+O)
// and the recent working folders, most recent first. It says what was chosen;
// the window acts on it.

#include <QList>
#include <QMenu>
#include <QString>
#include <QUrl>

class QAction;

namespace ulv {

// The five addresses of the menu; settings of the editor.
struct WebLinks {
    QString releases;
    QString suggestions;
    QString questions;
    QString report;
    QString website;

    // Reads them from the user's settings file, writing the defaults for the
    // ones missing so the file shows every key that can be changed.
    static WebLinks fromSettings();
};

class PopupMenu : public QMenu {
    Q_OBJECT

public:
    PopupMenu(const WebLinks& links, QWidget* parent);

    // "Abrir pasta…"; the window adds it to itself so that its key works with
    // the menu closed too.
    QAction* openFolderAction() const { return openFolderAction_; }

    // Shows the recent folders as the settings file has them now.
    void refreshRecentFolders();

signals:
    void addressChosen(const QUrl& address);
    void openFolderChosen();
    void recentFolderChosen(const QString& folder);

private:
    void addLinks(const WebLinks& links);
    void addFolders();

    QAction* openFolderAction_ = nullptr;
    QList<QAction*> recentFolderActions_;
};

} // namespace ulv
