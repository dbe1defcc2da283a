#include "ui/Labels.h"


#include <QComboBox>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

// ---- names of the edits ---------------------------------------------------

QString captionOf(const QLabel* label)
{
    return label->text().simplified();
}

bool isCaption(const QLabel* label)
{
    const QString text = label->text();
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// The label that names `field`: a caption right above it that begins at or
// before its left edge, or one on its row to its left. The closer wins, and
// of two captions right above, the one that begins nearer its left edge.
QLabel* labelOf(const QWidget* field)
{
    const QRect f = field->geometry();
    QLabel* best = nullptr;
    int bestDistance = 0;
    const auto labels = field->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels) {
        if (!isCaption(label))
            continue;
        const QRect l = label->geometry();
        int distance = -1;
        if (l.bottom() < f.top() && f.top() - l.bottom() <= 8 && l.left() <= f.left() + 2 && l.right() >= f.left())
            distance = (f.top() - l.bottom()) * 1000 + std::abs(f.left() - l.left());
        else if (l.right() < f.left() && l.top() <= f.center().y() && f.center().y() <= l.bottom())
            distance = (f.left() - l.right()) * 1000;
        if (distance >= 0 && (!best || distance < bestDistance)) {
            best = label;
            bestDistance = distance;
        }
    }
    return best;
}

// Without a label: the title of the box or tab the field sits in.
QString placeOf(const QWidget* field)
{
    for (const QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
        if (const auto* box = qobject_cast<const QGroupBox*>(w); box && !box->title().isEmpty())
            return box->title();
        if (const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget()))
            if (const auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget()))
                return tabs->tabText(tabs->indexOf(const_cast<QWidget*>(w)));
        if (w->isWindow())
            return w->windowTitle();
    }
    return {};
}

// Each edit and combo box that its form does not name is named after its
// label; fields that share a name within one box are numbered in reading
// order, so none is mistaken for another.
void nameFields(QWidget* root)
{
    std::vector<QWidget*> fields;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (((qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget())) ||
             qobject_cast<QComboBox*>(w)) &&
            w->accessibleName().isEmpty())
            fields.push_back(w);
    std::stable_sort(fields.begin(), fields.end(), [](const QWidget* a, const QWidget* b) {
        const QRect ra = a->geometry(), rb = b->geometry();
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });

    QMap<QPair<QWidget*, QString>, QList<QWidget*>> named;
    for (QWidget* field : fields) {
        QLabel* label = labelOf(field);
        const QString name = label ? captionOf(label) : placeOf(field).simplified();
        if (label && !label->buddy())
            label->setBuddy(field);
        named[{field->parentWidget(), name}].append(field);
    }
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        const QList<QWidget*>& sharing = it.value();
        for (int i = 0; i < sharing.size(); ++i)
            sharing[i]->setAccessibleName(sharing.size() == 1 ? it.key().second
                                                              : QStringLiteral("%1 %2").arg(it.key().second).arg(i + 1));
    }
}

} // namespace

void installLabels(QWidget& window)
{
    for (QListWidget* list : window.findChildren<QListWidget*>())
        new CutRowTips(list);
    for (int tag = 1; tag <= 15; ++tag)
        if (auto* button = window.findChild<QPushButton*>(QStringLiteral("item_pos_BitBtn0%1").arg(tag)))
            new PositionTip(button, tag);
    nameFields(&window);
}

} // namespace ulv
