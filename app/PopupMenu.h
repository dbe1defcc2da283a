#pragma once
// The main window's pop-up menu: the four forum sections and the web site,
// whose addresses are settings of the editor, then "Abrir pasta…" (Ctrl+O)
// and the recent working folders, most recent first. It says what was chosen;
// the window acts on it. The menu bar's "Ajuda" shows the same links.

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

// One entry of the links, as the pop-up menu and the help menu show it.
struct WebLinkEntry {
    QString name; // the pop-up menu's objectName
    QString caption;
    QUrl address;
    bool forum; // one of the four forum sections (the radio group)
};

// The five links in menu order.
QList<WebLinkEntry> webLinkEntries(const WebLinks& links);

class PopupMenu : public QMenu {
    Q_OBJECT

public:
    PopupMenu(const WebLinks& links, QWidget* parent);

    // "Abrir pasta…". It shows Ctrl+O, but the key is the menu bar's: this
    // one answers it only while the pop-up menu is open, so one press never
    // runs both.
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
