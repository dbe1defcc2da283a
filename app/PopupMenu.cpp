#include "app/PopupMenu.h"

#include "app/StartUp.h"
#include "ui/Guard.h"

#include <QAction>
#include <QActionGroup>
#include <QSettings>

namespace ulv {

WebLinks WebLinks::fromSettings()
{
    const QString forum = QStringLiteral("https://forum.example.com/index.php?showforum=%1");
    const struct {
        const char* key;
        QString fallback;
        QString WebLinks::*field;
    } entries[] = {
        {"links/releases", forum.arg(38), &WebLinks::releases},
        {"links/suggestions", forum.arg(39), &WebLinks::suggestions},
        {"links/questions", forum.arg(40), &WebLinks::questions},
        {"links/report", forum.arg(41), &WebLinks::report},
        {"links/website", QStringLiteral("https://www.example.com/"), &WebLinks::website},
    };
    QSettings settings = editorSettings();
    WebLinks links;
    for (const auto& e : entries) {
        const QString key = QString::fromLatin1(e.key);
        // Testing for the key rather than for its value leaves an entry the user has emptied as it
        // is; only an absent key gets the default written.
        if (!settings.contains(key))
            settings.setValue(key, e.fallback);
        links.*e.field = settings.value(key, e.fallback).toString();
    }
    return links;
}

PopupMenu::PopupMenu(const WebLinks& links, QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("PopupMenu1"));
    addLinks(links);
    addFolders();
}

QList<WebLinkEntry> webLinkEntries(const WebLinks& links)
{
    return {
        {QStringLiteral("Releases1"), QStringLiteral("Releases"), QUrl(links.releases), true},
        {QStringLiteral("Sugestes1"), QStringLiteral("Sugestões"), QUrl(links.suggestions), true},
        {QStringLiteral("Duvidas1"), QStringLiteral("Duvidas"), QUrl(links.questions), true},
        {QStringLiteral("report"), QStringLiteral("Reportar Erro.!"), QUrl(links.report), true},
        {QStringLiteral("WebSite1"), QStringLiteral("Web Site"), QUrl(links.website), false},
    };
}

void PopupMenu::addLinks(const WebLinks& links)
{
    // The four forum sections form one radio group; none is ever checked.
    auto* forum = new QActionGroup(this);
    for (const WebLinkEntry& entry : webLinkEntries(links)) {
        QAction* action = addAction(entry.caption);
        action->setObjectName(entry.name);
        if (entry.forum)
            forum->addAction(action);
        const QUrl address = entry.address;
        connectGuarded(action, &QAction::triggered, this, [this, address] { emit addressChosen(address); });
    }
}

void PopupMenu::addFolders()
{
    addSeparator();
    openFolderAction_ = addAction(QStringLiteral("Abrir pasta…"));
    openFolderAction_->setObjectName(QStringLiteral("OpenFolder"));
    openFolderAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    openFolderAction_->setShortcutContext(Qt::WidgetShortcut);
    connectGuarded(openFolderAction_, &QAction::triggered, this, [this] { emit openFolderChosen(); });
    for (int i = 0; i < kRecentFolderCount; ++i) {
        QAction* action = addAction(QString());
        action->setObjectName(QStringLiteral("RecentFolder%1").arg(i + 1));
        connectGuarded(action, &QAction::triggered, this,
                       [this, action] { emit recentFolderChosen(action->data().toString()); });
        recentFolderActions_.append(action);
    }
    // Another window of the editor may have worked in a folder since.
    connect(this, &QMenu::aboutToShow, this, &PopupMenu::refreshRecentFolders);
    refreshRecentFolders();
}

void PopupMenu::refreshRecentFolders()
{
    const QStringList folders = recentFolders();
    for (int i = 0; i < recentFolderActions_.size(); ++i) {
        QAction* action = recentFolderActions_[i];
        // value() gives an empty string past the end of the list, so with two recent folders the
        // third entry and those after it are emptied and hidden below.
        const QString folder = folders.value(i);
        // A "&" in a path is shown, not taken for a shortcut key.
        action->setText(QString(folder).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The data keeps the path unescaped, as this is what recentFolderChosen sends; the text
        // above has its "&" doubled.
        action->setData(folder);
        action->setVisible(!folder.isEmpty());
    }
}

} // namespace ulv
