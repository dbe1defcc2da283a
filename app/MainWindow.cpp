#include "app/MainWindow.h"

#include "app/DroppedFiles.h"
#include "app/EditHistory.h"
#include "app/FileWatcher.h"
#include "app/GrowingPages.h"
#include "app/MenuBar.h"
#include "app/Recovery.h"
#include "app/StartUp.h"
#include "app/WindowState.h"
#include "creatures/Creatures.h"
#include "items/Effects.h"
#include "items/Items.h"
#include "spawns/Spawns.h"
#include "ui/Choosers.h"
#include "ui/ChangedBar.h"
#include "ui/CreaturePage.h"
#include "ui/Guard.h"
#include "ui/ItemPage.h"
#include "ui/ItemSlotDialog.h"
#include "ui/Labels.h"
#include "ui/Messages.h"
#include "ui/SaveConversation.h"
#include "ui/SkillListPage.h"
#include "ui/SpawnPage.h"
#include "ui/TablePage.h"
#include "ui/WhereUsed.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QScrollArea>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSessionManager>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTabWidget>

// The resources of a static library are set up by name.
static void loadEditorIcon()
{
    Q_INIT_RESOURCE(icon);
}

namespace ulv {
namespace {

// The client area the pages are laid out for, menu bar aside; the window
// opens at this size and grows from it.
constexpr int kClientWidth = 776;
constexpr int kClientHeight = 556;
constexpr int kStatusBarHeight = 20;
constexpr QSize kPagesSize(kClientWidth, kClientHeight - kStatusBarHeight);
// The pages are laid out in pixels, so their text is too: the same size on
// every desktop keeps every caption inside its control.
constexpr int kFontPixels = 11;
// How long the sign of a save stays in the status bar.
constexpr int kSavedSignMs = 10000;

// The icon the desktop shows, at the sizes a window system asks for.
QIcon editorIcon()
{
    loadEditorIcon();
    QSvgRenderer drawing(QStringLiteral(":/tools-ulv.svg"));
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawing.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), links_(WebLinks::fromSettings()), creatures_(std::make_unique<Creatures>()),
      spawns_(std::make_unique<Spawns>()), items_(std::make_unique<Items>()), effects_(std::make_unique<Effects>())
{
    buildFrame();
    buildPages();
    buildGuards();
    buildMenuBar();
    installLabels(*this);
    buildGrowingFrame();
    showWorkFolder();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildFrame()
{
    setObjectName(QStringLiteral("Tools"));
    setWindowIcon(editorIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPixelSize(kFontPixels);
    setFont(f);

    // The window's centre once the pages are in it (buildGrowingFrame).
    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName(QStringLiteral("PageControl1"));

    buildStatusBar();
    buildPopupMenu();
    attachPopup(this);
}

// Each page is built inside the page control, so that it lays its captions
// out in the window's font, and is then given its tab.
void MainWindow::buildPages()
{
    slotDialog_ = new ItemSlotDialog(this);
    creaturePage_ = new CreaturePage(*creatures_, *slotDialog_, pageControl_);
    spawnPage_ = new SpawnPage(*spawns_, pageControl_);
    itemPage_ = new ItemPage(*items_, *effects_, pageControl_);
    skillListPage_ = new SkillListPage(pageControl_);
    tablePage_ = new TablePage(*creatures_, pageControl_);
    pageControl_->addTab(creaturePage_, QStringLiteral("Criaturas"));
    pageControl_->addTab(spawnPage_, QStringLiteral("Spawns"));
    pageControl_->addTab(itemPage_, QStringLiteral("Itemlist"));
    pageControl_->addTab(skillListPage_, QStringLiteral("SkillList"));
    pageControl_->addTab(tablePage_, QStringLiteral("Tabela"));
    connectTablePage();
    pageControl_->setCurrentWidget(itemPage_);
    // The menu belongs to the frame and the first two pages; the other two
    // keep right clicks to themselves, but for the item page's positions.
    itemPage_->setContextMenuPolicy(Qt::PreventContextMenu);
    skillListPage_->setContextMenuPolicy(Qt::PreventContextMenu);
    connect(itemPage_, &ItemPage::menuRequested, this,
            [this](const QPoint& globalPos) { popupMenu_->popup(globalPos); });
    pageControl_->setFocus();
    for (EditorPage* page : editorPages()) {
        connect(page, &EditorPage::saved, this,
                [this](const QString& sign) { statusBar()->showMessage(sign, kSavedSignMs); });
        connect(page, &EditorPage::notice, this,
                [this](const QString& text) { statusBar()->showMessage(text, text.isEmpty() ? 0 : kSavedSignMs); });
        connect(page, &EditorPage::unsavedWorkChanged, this, &MainWindow::showUnsavedCount);
        connect(page, &EditorPage::unsavedWorkChanged, this, &MainWindow::showTitle);
    }
    buildWhereUsed();
}

// Every change of a record in memory is a step on its page's stack, and a
// save, a Load or a reload from disk tells of its unsaved work or of its
// files: each page's own store is made again after them, and the table's
// edits are the creature store's. A page changes its store while it is
// shown, so a change of page makes every index again (a Load that changes
// neither).
void MainWindow::buildWhereUsed()
{
    auto* index = new WhereUsed(*creatures_, *spawns_, this);
    const std::pair<EditorPage*, void (WhereUsed::*)()> sources[] = {{creaturePage_, &WhereUsed::markCreaturesStale},
                                                                     {spawnPage_, &WhereUsed::markSpawnsStale}};
    for (const auto& [page, mark] : sources) {
        connect(&page->undoStack(), &QUndoStack::indexChanged, index, mark);
        connect(page, &EditorPage::unsavedWorkChanged, index, mark);
        connect(page, &EditorPage::loaded, index, mark);
    }
    connect(tablePage_, &TablePage::recordsEdited, index, &WhereUsed::markCreaturesStale);
    connect(pageControl_, &QTabWidget::currentChanged, index, &WhereUsed::markStale);
    creaturePage_->showWhereUsed(*index);
    itemPage_->showWhereUsed(*index);
    connect(creaturePage_, &CreaturePage::openSpawn, this, [this](int entry) {
        pageControl_->setCurrentWidget(spawnPage_);
        spawnPage_->openEntry(entry);
    });
    connect(itemPage_, &ItemPage::openCreature, this, [this](const QString& key) {
        pageControl_->setCurrentWidget(creaturePage_);
        creaturePage_->openCreature(key);
    });
}

// The table shows the creature page's store: each page tells the other what
// it changed. Its columns are kept in the settings.
void MainWindow::connectTablePage()
{
    connect(creaturePage_, &CreaturePage::loadStarted, tablePage_, &TablePage::storeLoading);
    connect(creaturePage_, &CreaturePage::recordsChanged, tablePage_, &TablePage::storeChanged);
    connect(creaturePage_, &EditorPage::unsavedWorkChanged, tablePage_, &TablePage::showUnsavedMarks);
    connect(tablePage_, &TablePage::recordsEdited, creaturePage_, &CreaturePage::showEditedElsewhere);
    connect(tablePage_, &TablePage::saveAllRequested, creaturePage_,
            [this] { runGuarded([this] { creaturePage_->saveUnsavedWork(); }); });
    connect(tablePage_, &EditorPage::notice, this,
            [this](const QString& text) { statusBar()->showMessage(text, kSavedSignMs); });
    const QString hiddenKey = QStringLiteral("table/hiddenColumns");
    if (editorSettings().contains(hiddenKey))
        tablePage_->setHiddenColumns(editorSettings().value(hiddenKey).toStringList());
    connect(tablePage_, &TablePage::columnsChosen, this,
            [this, hiddenKey] { editorSettings().setValue(hiddenKey, tablePage_->hiddenColumns()); });
}

QList<EditorPage*> MainWindow::editorPages() const
{
    return {creaturePage_, spawnPage_, itemPage_};
}

void MainWindow::showUnsavedCount()
{
    const int count = creaturePage_->unsavedCount();
    unsavedLabel_->setText(count == 1 ? QStringLiteral("1 criatura não salva")
                                      : QStringLiteral("%1 criaturas não salvas").arg(count));
    unsavedLabel_->setVisible(count > 0);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool close = false;
    runGuarded([&] { close = askToDropUnsaved(editorPages()); });
    if (close) {
        recovery_->drop();
        saveWindowState(*this, *pageControl_, recordLists());
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::showServerFile(const QString& page, const QString& path)
{
    auto* shown = findChild<EditorPage*>(page);
    if (!shown)
        return;
    pageControl_->setCurrentWidget(shown);
    shown->prepareFile(path);
}

EditorPage* MainWindow::shownPage() const
{
    return static_cast<EditorPage*>(pageControl_->currentWidget());
}

// Ctrl+S presses the shown page's "Salvar"; Ctrl+F puts the cursor in its
// search field. Ctrl+Shift+S presses the creature page's "Salvar todos"; on
// the spawn and item pages, whose "Salvar" writes the whole list, it is that
// "Salvar".
void MainWindow::buildMenuBar()
{
    history_ = new EditHistory(*this, *pageControl_);
    menuBar_ = new MenuBar(links_, history_->group(), history_->viewAction(), this);
    setMenuBar(menuBar_);
    const auto press = [](QAbstractButton* button) {
        if (button && button->isVisible())
            button->click();
    };
    connect(menuBar_->saveAction(), &QAction::triggered, this, [this, press] { press(shownPage()->saveButton()); });
    connect(menuBar_->saveAllAction(), &QAction::triggered, this, [this, press] {
        EditorPage* page = shownPage();
        press(page == creaturePage_ ? page->findChild<QAbstractButton*>(QStringLiteral("SaveAllMobs"))
                                    : page->saveButton());
    });
    connect(menuBar_->findAction(), &QAction::triggered, this, [this] {
        QLineEdit* field = shownPage()->searchField();
        if (field && field->isEnabled()) {
            field->setFocus(Qt::ShortcutFocusReason);
            field->selectAll();
        }
    });
    // The page without a search has no "Procurar".
    const auto followPage = [this] { menuBar_->findAction()->setEnabled(shownPage()->searchField() != nullptr); };
    connect(pageControl_, &QTabWidget::currentChanged, this, followPage);
    followPage();
    connect(menuBar_->quitAction(), &QAction::triggered, this, &QWidget::close);
    connect(menuBar_->aboutAction(), &QAction::triggered, this, [] { runGuarded([] { showMessage(aboutText()); }); });
    // The pop-up menu's "Abrir pasta…" does what both entries do.
    connect(menuBar_->openFolderAction(), &QAction::triggered, popupMenu_->openFolderAction(), &QAction::trigger);
    // The compare is shown on the table.
    connectGuarded(menuBar_->compareAction(), &QAction::triggered, this, [this] {
        pageControl_->setCurrentWidget(tablePage_);
        tablePage_->chooseCompareFolder();
    });
    connect(menuBar_, &MenuBar::recentFolderChosen, this,
            [this](const QString& folder) { runGuarded([&] { openFolder(folder); }); });
    connect(menuBar_, &MenuBar::addressChosen, this, [](const QUrl& address) { ulv::openAddress(address); });
}

void MainWindow::buildGrowingFrame()
{
    setCentralWidget(growWithWindow(*pageControl_, kPagesSize));
    // Moving into the scroll area took the focus from the page control.
    pageControl_->setFocus();
    setAcceptDrops(true);
    const QSize designSize(kClientWidth, kClientHeight + menuBar_->sizeHint().height());
    restoreWindowState(*this, *pageControl_, recordLists(), designSize);
    keepOnScreenWhenShown(*this);
}

QList<QListWidget*> MainWindow::recordLists() const
{
    QList<QListWidget*> lists;
    for (const char* name : {"ListBox1", "ListBoxSpawn", "item_ListBox"})
        if (auto* list = findChild<QListWidget*>(QString::fromLatin1(name)))
            lists << list;
    return lists;
}

void MainWindow::showTitle()
{
    QString folder = QDir::current().dirName();
    if (folder.isEmpty())
        folder = QDir::currentPath();
    // "[*]" is where Qt puts the mark; one in a folder's name is shown as it is.
    folder.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(QStringLiteral("QEL | Tools - Ulv — %1[*]").arg(folder));
    bool unsaved = false;
    for (const EditorPage* page : editorPages())
        unsaved = unsaved || page->unsavedWork().any();
    setWindowModified(unsaved);
}

bool MainWindow::openPath(const QString& path)
{
    const ServerFile file = serverFileOf(path);
    if (file.folder.isEmpty() && !QFileInfo(path).isDir()) {
        showMessage(
            QStringLiteral("Não é uma pasta nem um arquivo do servidor: %1").arg(QFileInfo(path).absoluteFilePath()));
        return false;
    }
    if (!openFolder(file.folder.isEmpty() ? path : file.folder))
        return false;
    if (!file.page.isEmpty())
        showServerFile(file.page, file.path);
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!openableDrop(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = openableDrop(*event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The question about unsaved work waits until the drag has ended.
    QMetaObject::invokeMethod(
        this, [this, path] { runGuarded([&] { openPath(path); }); }, Qt::QueuedConnection);
}

void MainWindow::buildStatusBar()
{
    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);
    statusBar->setFixedHeight(kStatusBarHeight);
    statusBar->setCursor(Qt::WhatsThisCursor);
    statusBar->setAutoFillBackground(true);
    // Maroon on silver; on a dark palette the bar keeps the desktop's dark
    // colour and the maroon turns light enough to read on it.
    QPalette palette = statusBar->palette();
    if (palette.color(QPalette::Window).lightness() < 128) {
        palette.setColor(QPalette::WindowText, QColor(255, 170, 170));
    } else {
        palette.setColor(QPalette::Window, QColor(192, 192, 192));
        palette.setColor(QPalette::WindowText, QColor(128, 0, 0));
    }
    statusBar->setPalette(palette);
    QFont f = statusBar->font();
    f.setPixelSize(13);
    f.setItalic(true);
    f.setUnderline(true);
    statusBar->setFont(f);

    auto* website = new QLabel(links_.website, statusBar);
    website->setObjectName(QStringLiteral("StatusPanel1"));
    website->setAlignment(Qt::AlignCenter);
    website->setFixedWidth(200);
    auto* forumCall = new QLabel(QStringLiteral("Acesse o fórum para duvidas ou sugestões.!"), statusBar);
    forumCall->setObjectName(QStringLiteral("StatusPanel2"));
    forumCall->setAlignment(Qt::AlignCenter);
    forumCall->setFrameStyle(QFrame::Panel | QFrame::Raised);
    statusBar->addWidget(website);
    statusBar->addWidget(forumCall, 1);
    // Shown only while creatures are changed and not written.
    unsavedLabel_ = new QLabel(statusBar);
    unsavedLabel_->setObjectName(QStringLiteral("StatusUnsaved"));
    unsavedLabel_->setAlignment(Qt::AlignCenter);
    unsavedLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    unsavedLabel_->setMinimumWidth(unsavedLabel_->fontMetrics().horizontalAdvance(
                                       QStringLiteral("99999 criaturas não salvas")) + 12);
    unsavedLabel_->hide();
    statusBar->addPermanentWidget(unsavedLabel_);
    setStatusBar(statusBar);
}

void MainWindow::buildPopupMenu()
{
    popupMenu_ = new PopupMenu(links_, this);
    connect(popupMenu_, &PopupMenu::addressChosen, this, [](const QUrl& address) { ulv::openAddress(address); });
    connect(popupMenu_, &PopupMenu::openFolderChosen, this, [this] {
        runGuarded([this] {
            const QString folder = chooseServerFolder(QDir::currentPath());
            if (!folder.isEmpty())
                openFolder(folder);
        });
    });
    connect(popupMenu_, &PopupMenu::recentFolderChosen, this,
            [this](const QString& folder) { runGuarded([&] { openFolder(folder); }); });
}

// What is not written is saved (or dropped) in the folder it belongs to,
// before the editor leaves it.
bool MainWindow::openFolder(const QString& folder)
{
    if (!askToDropUnsaved(editorPages()))
        return false;
    recovery_->drop();
    const QString failure = enterWorkFolder(folder);
    if (!failure.isEmpty()) {
        showMessage(failure);
        return false;
    }
    addRecentFolder(QDir::currentPath());
    forgetLoaded();
    showWorkFolder();
    popupMenu_->refreshRecentFolders();
    offerRecovery();
    return true;
}

// The pages keep their controls and their stores' addresses: each store is
// replaced in place by a new one, after the pages have let go of its records.
void MainWindow::forgetLoaded()
{
    for (int i = 0; i < pageControl_->count(); ++i)
        static_cast<EditorPage*>(pageControl_->widget(i))->reset();
    *creatures_ = Creatures();
    *spawns_ = Spawns();
    *items_ = Items();
    *effects_ = Effects();
    watcher_->clear();
}

void MainWindow::showWorkFolder()
{
    statusBar()->setToolTip(QStringLiteral("Pasta de trabalho: %1").arg(QDir::currentPath()));
    showTitle();
}

void MainWindow::attachPopup(QWidget* widget)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint& pos) { popupMenu_->popup(widget->mapToGlobal(pos)); });
}

// The pages' Load says what to watch; a change found shows the bar, whose
// "Recarregar" reads the changed files again and "Ignorar" lets them be.
void MainWindow::buildGuards()
{
    watcher_ = new FileWatcher(*creatures_, *spawns_, *items_, this);
    changedBar_ = new ChangedBar(pageControl_);
    connect(creaturePage_, &EditorPage::loaded, watcher_, &FileWatcher::watchCreatures);
    connect(spawnPage_, &EditorPage::loaded, watcher_, &FileWatcher::watchSpawns);
    connect(itemPage_, &EditorPage::loaded, watcher_, &FileWatcher::watchItems);
    connect(watcher_, &FileWatcher::changesChanged, this, [this] { changedBar_->say(watcher_->sentence()); });
    connect(changedBar_, &ChangedBar::reloadClicked, this, [this] { runGuarded([this] { reloadChanged(); }); });
    connect(changedBar_, &ChangedBar::ignoreClicked, watcher_, &FileWatcher::ignore);
    // A save answered "Recarregar do disco" may have settled what the bar says.
    for (EditorPage* page : editorPages())
        connect(page, &EditorPage::unsavedWorkChanged, watcher_, &FileWatcher::recheck);

    recovery_ = new Recovery(editorPages(), this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitData);
}

void MainWindow::reloadChanged()
{
    if (!watcher_->changedCreatures().empty() && !creaturePage_->reloadFromDisk(watcher_->changedCreatureFiles(), true))
        return;
    if (watcher_->spawnsChanged() && !spawnPage_->reloadFromDisk({}, true))
        return;
    if (watcher_->itemsChanged())
        itemPage_->reloadFromDisk({}, true);
    watcher_->recheck();
}

void MainWindow::offerRecovery()
{
    runGuarded([this] { recovery_->offer(); });
}

void MainWindow::endOnRequest()
{
    recovery_->setEnding(true);
    recovery_->writeNow();
    // A question still open (the offer of an earlier run's work) would keep
    // the process: it ends all the same once the window has closed.
    if (close())
        QCoreApplication::quit();
    else
        recovery_->setEnding(false);
}

void MainWindow::endSession(SessionEnd& end)
{
    recovery_->writeNow();
    if (!end.allowsInteraction())
        return;
    bool dropped = false;
    runGuarded([&] { dropped = askToDropUnsaved(editorPages()); });
    end.release();
    if (dropped)
        recovery_->drop();
    else
        end.cancel();
}

void MainWindow::commitData(QSessionManager& manager)
{
    class ManagerEnd : public SessionEnd {
    public:
        explicit ManagerEnd(QSessionManager& manager) : manager_(manager) {}
        bool allowsInteraction() override { return manager_.allowsInteraction(); }
        void release() override { manager_.release(); }
        void cancel() override { manager_.cancel(); }

    private:
        QSessionManager& manager_;
    } end(manager);
    endSession(end);
}

} // namespace ulv
