#include "app/MenuBar.h"

#include "app/StartUp.h"
#include "ui/Guard.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QUndoGroup>

namespace ulv {
namespace {

QAction* addNamed(QMenu* menu, const QString& caption, const char* name, const QKeySequence& key = {})
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    return action;
}

} // namespace

QString aboutText()
{
    return QStringLiteral("Tools-Ulv %1\n\n"
                          "Editor dos arquivos de dados do servidor: as criaturas (npc/), a lista de spawns "
                          "(NPCGener.txt), a lista de itens e os efeitos (ItemEffect.h).\n\n"
                          "Pasta de trabalho: %2")
        .arg(QStringLiteral(ULV_VERSION), QDir::currentPath());
}

MenuBar::MenuBar(const WebLinks& links, QUndoGroup& history, QAction* historyView, QWidget* parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MenuBar"));
    // The menus are the desktop's, in its font, not in the pages' pixels.
    setFont(QApplication::font());
    addFileMenu();
    addEditMenu(history, historyView);
    addHelpMenu(links);
}

void MenuBar::addFileMenu()
{
    QMenu* file = addMenu(QStringLiteral("&Arquivo"));
    file->setObjectName(QStringLiteral("MenuFile"));
    openFolder_ =
        addNamed(file, QStringLiteral("&Abrir pasta…"), "ActionOpenFolder", QKeySequence(Qt::CTRL | Qt::Key_O));
    recent_ = file->addMenu(QStringLiteral("Pastas &recentes"));
    recent_->setObjectName(QStringLiteral("MenuRecentFolders"));
    // Another window of the editor may have worked in a folder since.
    connect(file, &QMenu::aboutToShow, this, &MenuBar::refreshRecentFolders);
    refreshRecentFolders();
    compare_ = addNamed(file, QStringLiteral("&Comparar com pasta…"), "ActionCompare");
    file->addSeparator();
    save_ = addNamed(file, QStringLiteral("&Salvar"), "ActionSave", QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAll_ = addNamed(file, QStringLiteral("Salvar &todos"), "ActionSaveAll",
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file->addSeparator();
    quit_ = addNamed(file, QStringLiteral("Sai&r"), "ActionQuit", QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void MenuBar::refreshRecentFolders()
{
    recent_->clear();
    for (const QString& folder : recentFolders()) {
        // A "&" in a path is shown, not taken for a shortcut key.
        QAction* action = recent_->addAction(QString(folder).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connectGuarded(action, &QAction::triggered, this, [this, folder] { emit recentFolderChosen(folder); });
    }
    recent_->setEnabled(!recent_->isEmpty());
}

void MenuBar::addEditMenu(QUndoGroup& history, QAction* historyView)
{
    QMenu* edit = addMenu(QStringLiteral("&Editar"));
    edit->setObjectName(QStringLiteral("MenuEdit"));
    // The group's own actions: off while the shown page has nothing to undo
    // or redo, and named after the step they would take.
    QAction* undo = history.createUndoAction(edit, QStringLiteral("Desfazer"));
    undo->setObjectName(QStringLiteral("ActionUndo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = history.createRedoAction(edit, QStringLiteral("Refazer"));
    redo->setObjectName(QStringLiteral("ActionRedo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addAction(undo);
    edit->addAction(redo);
    historyView->setObjectName(QStringLiteral("ActionHistory"));
    historyView->setText(QStringLiteral("&Histórico"));
    edit->addAction(historyView);
    edit->addSeparator();
    find_ = addNamed(edit, QStringLiteral("&Procurar"), "ActionFind", QKeySequence(Qt::CTRL | Qt::Key_F));
}

void MenuBar::addHelpMenu(const WebLinks& links)
{
    QMenu* help = addMenu(QStringLiteral("Aj&uda"));
    help->setObjectName(QStringLiteral("MenuHelp"));
    for (const WebLinkEntry& entry : webLinkEntries(links)) {
        QAction* action = help->addAction(entry.caption);
        action->setObjectName(QStringLiteral("Help") + entry.name);
        const QUrl address = entry.address;
        connectGuarded(action, &QAction::triggered, this, [this, address] { emit addressChosen(address); });
    }
    help->addSeparator();
    about_ = addNamed(help, QStringLiteral("&Sobre"), "ActionAbout");
}

} // namespace ulv
