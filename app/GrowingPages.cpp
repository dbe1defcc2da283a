#include "app/GrowingPages.h"

#include <QEvent>
#include <QHash>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>

namespace ulv {
namespace {

// Each page's list, by objectName: the one that grows.
const char* const kGrowingLists[] = {"ListBox1", "ListBoxSpawn", "item_ListBox", "ListBox4"};

QListWidget* growingListOf(QWidget& page)
{
    for (const char* name : kGrowingLists)
        if (auto* list = page.findChild<QListWidget*>(QString::fromLatin1(name)))
            return list;
    return nullptr;
}

// Moves and stretches the controls of one page from their designed places by
// what the page control has beyond its designed size.
class ListStretcher : public QObject {
public:
    ListStretcher(QTabWidget& pages, QSize designSize, QWidget& page, QListWidget& list)
        : QObject(&page), pages_(pages), designSize_(designSize), list_(&list)
    {
        remember(list);
        // The list's group, when it has one of its own on the page: it
        // grows with the list, and so do the controls under the list that
        // span its width; those under it move down.
        QWidget* column = list.parentWidget();
        const QRect listPlace = list.geometry();
        for (QWidget* child : column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect place = child->geometry();
            if (child == &list || place.top() < listPlace.bottom())
                continue;
            remember(*child);
            below_ << child;
            if (place.left() == listPlace.left() && place.width() == listPlace.width())
                spanning_ << child;
        }
        if (column != &page) {
            column_ = column;
            remember(*column);
            for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child != column && child->geometry().left() > column->geometry().right()) {
                    remember(*child);
                    right_ << child;
                }
        }
        page.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            stretch();
        return false;
    }

private:
    void remember(QWidget& widget) { designed_.insert(&widget, widget.geometry()); }

    void place(QWidget* widget, int dx, int dy, int dw, int dh)
    {
        if (widget)
            widget->setGeometry(designed_.value(widget).adjusted(dx, dy, dx + dw, dy + dh));
    }

    void stretch()
    {
        const QSize extra = (pages_.size() - designSize_).expandedTo(QSize(0, 0));
        const int dw = extra.width();
        const int dh = extra.height();
        place(list_, 0, 0, dw, dh);
        place(column_, 0, 0, dw, dh);
        for (const QPointer<QWidget>& child : below_)
            place(child, 0, dh, spanning_.contains(child) ? dw : 0, 0);
        for (const QPointer<QWidget>& child : right_)
            place(child, dw, 0, 0, 0);
    }

    QTabWidget& pages_;
    const QSize designSize_;
    QPointer<QListWidget> list_;
    QPointer<QWidget> column_;
    QList<QPointer<QWidget>> below_;
    QList<QPointer<QWidget>> spanning_;
    QList<QPointer<QWidget>> right_;
    QHash<QWidget*, QRect> designed_;
};

} // namespace

QScrollArea* growWithWindow(QTabWidget& pages, QSize designSize)
{
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("PageScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    pages.setMinimumSize(designSize);
    area->setWidget(&pages);
    for (int i = 0; i < pages.count(); ++i) {
        QWidget* page = pages.widget(i);
        if (QListWidget* list = growingListOf(*page); list && list->parentWidget())
            new ListStretcher(pages, designSize, *page, *list);
    }
    return area;
}

} // namespace ulv
