#include "ui/ChangedBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ulv {
namespace {

// The bar lies over the top of the page, below the page control's tabs.
constexpr int kTopOffset = 22;

} // namespace

ChangedBar::ChangedBar(QWidget* over) : QFrame(over->parentWidget() ? over->parentWidget() : over), over_(over)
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
    over_->installEventFilter(this);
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
    return isVisible() ? label_->text() : QString();
}

bool ChangedBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == over_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QFrame::eventFilter(watched, event);
}

void ChangedBar::place()
{
    const QPoint topLeft = over_ == parentWidget() ? QPoint(0, 0) : over_->pos();
    const int height = sizeHint().height();
    setGeometry(topLeft.x() + 2, topLeft.y() + kTopOffset, over_->width() - 4, height);
}

} // namespace ulv
