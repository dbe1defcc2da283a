#include "app/Unit1.h"

#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/Unit2.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTabWidget>

#include <utility>

// The resources of a static library are set up by name.
static void loadEditorIcon()
{
    Q_INIT_RESOURCE(icon);
}

namespace {

// The window keeps the fixed client area its pages are laid out for.
constexpr int kClientWidth = 776;
constexpr int kClientHeight = 556;
constexpr int kStatusBarHeight = 20;
// The pages are laid out in pixels, so their text is too: the same size on
// every desktop keeps every caption inside its control.
constexpr int kFontPixels = 11;

QSettings editorSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tools-Ulv"),
                     QStringLiteral("tools-ulv"));
}

// The double click of the form's list boxes: anywhere in the list, below the
// last row too, it runs the action, which acts on the selected row. A click
// below the rows (press to release) does not reach the list, which would drop
// the selection, so that a double click there still has a row to act on.
class ListDoubleClick : public QObject {
public:
    ListDoubleClick(QListWidget* list, std::function<void()> action)
        : QObject(list->viewport()), list_(list), action_(std::move(action))
    {
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (type == QEvent::MouseButtonRelease)
            return std::exchange(heldBelowRows_, false);
        heldBelowRows_ = !list_->indexAt(mouse->position().toPoint()).isValid();
        const bool belowRows = heldBelowRows_;
        if (type == QEvent::MouseButtonDblClick)
            action_();
        return belowRows;
    }

private:
    QListWidget* list_;
    std::function<void()> action_;
    bool heldBelowRows_ = false; // the press being held was kept from the list
};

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
        if (!settings.contains(key))
            settings.setValue(key, e.fallback);
        links.*e.field = settings.value(key, e.fallback).toString();
    }
    return links;
}

TTools::TTools(QWidget* parent)
    : QMainWindow(parent), links(WebLinks::fromSettings()),
      openAddress([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    buildFrame();
    buildCreaturePage();
    buildSpawnPage();
    buildItemPage();
    buildSkillListPage();
    PageControl1->addTab(CreaturePage, QStringLiteral("Criaturas"));
    PageControl1->addTab(SpawnPage, QStringLiteral("Spawns"));
    PageControl1->addTab(ItemPage, QStringLiteral("Itemlist"));
    PageControl1->addTab(SkillListPage, QStringLiteral("SkillList"));
    PageControl1->setCurrentWidget(ItemPage);
    // The menu belongs to the frame and the first two pages; the other two
    // keep right clicks to themselves.
    ItemPage->setContextMenuPolicy(Qt::PreventContextMenu);
    SkillListPage->setContextMenuPolicy(Qt::PreventContextMenu);
    PageControl1->setFocus();

    Item = new TItem(this);
    ulv::installKeyboard(*this);
    ulv::installLabels(*this);
}

TTools::~TTools() = default;

void TTools::buildFrame()
{
    setObjectName(QStringLiteral("Tools"));
    setWindowTitle(QStringLiteral("QEL | Tools - Ulv"));
    setWindowIcon(editorIcon());
    QFont f = font();
    f.setPixelSize(kFontPixels);
    setFont(f);
    setFixedSize(kClientWidth, kClientHeight);
    // A window of fixed size has nothing to maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    buildStatusBar();
    buildPopupMenu();
    attachPopup(this);
}

void TTools::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(kStatusBarHeight);
    StatusBar1->setCursor(Qt::WhatsThisCursor);
    StatusBar1->setAutoFillBackground(true);
    QPalette palette = StatusBar1->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    palette.setColor(QPalette::WindowText, QColor(128, 0, 0));
    StatusBar1->setPalette(palette);
    QFont f = StatusBar1->font();
    f.setPixelSize(13);
    f.setItalic(true);
    f.setUnderline(true);
    StatusBar1->setFont(f);

    StatusPanel1 = new QLabel(links.website, StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setAlignment(Qt::AlignCenter);
    StatusPanel1->setFixedWidth(200);
    StatusPanel2 = new QLabel(QStringLiteral("Acesse o fórum para duvidas ou sugestões.!"), StatusBar1);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    StatusPanel2->setAlignment(Qt::AlignCenter);
    StatusPanel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    StatusBar1->addWidget(StatusPanel1);
    StatusBar1->addWidget(StatusPanel2, 1);
    setStatusBar(StatusBar1);
}

void TTools::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The four forum sections form one radio group; none is ever checked.
    auto* forum = new QActionGroup(PopupMenu1);
    const struct {
        QAction* TTools::*action;
        const char* name;
        const char* caption;
        void (TTools::*handler)();
        bool radio;
    } items[] = {
        {&TTools::Releases1, "Releases1", "Releases", &TTools::Releases1Click, true},
        {&TTools::Sugestes1, "Sugestes1", "Sugestões", &TTools::Sugestes1Click, true},
        {&TTools::Duvidas1, "Duvidas1", "Duvidas", &TTools::Duvidas1Click, true},
        {&TTools::report, "report", "Reportar Erro.!", &TTools::reportClick, true},
        {&TTools::WebSite1, "WebSite1", "Web Site", &TTools::WebSite1Click, false},
    };
    for (const auto& item : items) {
        QAction* action = PopupMenu1->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        if (item.radio)
            forum->addAction(action);
        connectGuarded(action, &QAction::triggered, item.handler);
        this->*item.action = action;
    }
}

void TTools::attachPopup(QWidget* widget)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint& pos) { PopupMenu1->popup(widget->mapToGlobal(pos)); });
}

// Qt's item double click fires only over a row, so the list's rows area is
// watched instead.
void TTools::connectDoubleClick(QListWidget* listBox, void (TTools::*handler)())
{
    new ListDoubleClick(listBox, [this, handler] { ulv::runGuarded([this, handler] { (this->*handler)(); }); });
}

int TTools::selectedRow(const QListWidget* listBox)
{
    for (int row = 0; row < listBox->count(); ++row)
        if (listBox->item(row)->isSelected())
            return row;
    return -1;
}

void TTools::Releases1Click()
{
    openAddress(QUrl(links.releases));
}

void TTools::Sugestes1Click()
{
    openAddress(QUrl(links.suggestions));
}

void TTools::Duvidas1Click()
{
    openAddress(QUrl(links.questions));
}

void TTools::reportClick()
{
    openAddress(QUrl(links.report));
}

void TTools::WebSite1Click()
{
    openAddress(QUrl(links.website));
}
