/*
 * Lays a notice strip over a tab widget as a plain child outside any layout, so the page beneath
 * keeps its size when the strip comes and goes. say() sets the text, then places, shows and raises
 * the strip, and an event filter on the tab widget places it again after a resize. The buttons
 * only pass their clicks on as signals; the strip stays until say() gets an empty text.
 */
#include "ui/ChangedBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace ulv {

ChangedBar::ChangedBar(QTabWidget* pages) : QFrame(pages), pages_(pages)
{
    setObjectName(QStringLiteral("BarChangedOnDisk"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    // A pale yellow, as a desktop's notice bar; on a dark palette the
    // desktop's own colours of a tooltip.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("LabelChangedOnDisk"));
    label_->setTextFormat(Qt::PlainText);
    reload_ = new QPushButton(QStringLiteral("Recarregar"), this);
    reload_->setObjectName(QStringLiteral("ButtonReloadChanged"));
    ignore_ = new QPushButton(QStringLiteral("Ignorar"), this);
    ignore_->setObjectName(QStringLiteral("ButtonIgnoreChanged"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 4, 3);
    row->addWidget(label_, 1);
    row->addWidget(reload_);
    row->addWidget(ignore_);
    connect(reload_, &QPushButton::clicked, this, &ChangedBar::reloadClicked);
    connect(ignore_, &QPushButton::clicked, this, &ChangedBar::ignoreClicked);
    pages_->installEventFilter(this);
    hide();
}

void ChangedBar::say(const QString& text)
{
    label_->setText(text);
    if (text.isEmpty()) {
        hide();
        return;
    }
    place();
    show();
    raise();
}

QString ChangedBar::text() const
{
    // isVisible() is also false while a parent is hidden, so a text set before the window appears
    // reads as empty until then.
    return isVisible() ? label_->text() : QString();
}

bool ChangedBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pages_ && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void ChangedBar::place()
{
    // QRect::bottom() is the last row inside the rectangle: tabs at y 0 with height 30 give 29, so
    // the bar starts at 30.
    const int top = pages_->tabBar()->geometry().bottom() + 1;
    setGeometry(2, top, pages_->width() - 4, sizeHint().height());
}

} // namespace ulv
