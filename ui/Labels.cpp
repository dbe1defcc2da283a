#include "ui/Labels.h"

#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QHelpEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <algorithm>

namespace ulv {
namespace {

// Whether the list shows less than the whole row: the text with the row's
// margins is wider than the part of the row inside the viewport.
bool isCut(const QListWidget* list, const QModelIndex& index, const QString& text)
{
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.widget = list;
    option.font = list->font();
    option.fontMetrics = list->fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    const int needed = list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list).width();
    const QRect row = list->visualRect(index);
    const int shownRight = std::min(row.right(), list->viewport()->rect().right());
    return row.left() < 0 || row.left() + needed - 1 > shownRight;
}

// A tooltip with the whole row, only on a row that the list cuts.
class CutRowTips : public QObject {
public:
    explicit CutRowTips(QListWidget* list) : QObject(list), list_(list) { list->viewport()->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = list_->indexAt(help->pos());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.isValid() && isCut(list_, index, text))
            QToolTip::showText(help->globalPos(), text, list_->viewport(), list_->visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }

private:
    QListWidget* list_;
};

// A position button says its bit and whether it is on. Its "Kind" property
// is its state, so the text follows every change of it.
class PositionTip : public QObject {
public:
    PositionTip(QPushButton* button, int tag) : QObject(button), button_(button), tag_(tag)
    {
        button->installEventFilter(this);
        update();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "Kind")
            update();
        return false;
    }

private:
    void update()
    {
        const bool on = button_->property("Kind").toString() == QLatin1String("OK");
        const QString text = QStringLiteral("Posição %1 (bit %1): %2").arg(tag_).arg(on ? "ligada" : "desligada");
        button_->setToolTip(text);
        button_->setAccessibleName(text);
    }

    QPushButton* button_;
    int tag_;
};

} // namespace

void installLabels(QWidget& window)
{
    for (QListWidget* list : window.findChildren<QListWidget*>())
        new CutRowTips(list);
    for (int tag = 1; tag <= 15; ++tag)
        if (auto* button = window.findChild<QPushButton*>(QStringLiteral("item_pos_BitBtn0%1").arg(tag)))
            new PositionTip(button, tag);
}

} // namespace ulv
