#include "ui/RecordList.h"

#include "ui/Guard.h"
#include "ui/Keyboard.h"

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include <utility>

namespace ulv {
namespace {

// The double click of the form's list boxes: anywhere in the list, below the
// last row too, it runs the action, which acts on the selected row. A click
// below the rows (press to release) does not reach the list, which would drop
// the selection, so that a double click there still has a row to act on.
// Qt's item double click fires only over a row, hence the watch on the rows
// area.
class DoubleClickOpens : public QObject {
public:
    DoubleClickOpens(QListWidget* list, std::function<void()> open)
        : QObject(list->viewport()), list_(list), open_(std::move(open))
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
            open_();
        return belowRows;
    }

private:
    QListWidget* list_;
    std::function<void()> open_;
    bool heldBelowRows_ = false; // the press being held was kept from the list
};

// Enter on the list opens the selected row as a double click does.
class EnterOpens : public QObject {
public:
    EnterOpens(QListWidget* list, std::function<void()> open) : QObject(list), open_(std::move(open))
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const bool enter = isPlainEnter(*static_cast<QKeyEvent*>(event));
        if (!enter)
            return false;
        open_();
        return true;
    }

private:
    std::function<void()> open_;
};

} // namespace

void openRowsOf(QListWidget* list, std::function<void()> open)
{
    std::function<void()> guarded = [open = std::move(open)] { runGuarded(open); };
    new DoubleClickOpens(list, guarded);
    new EnterOpens(list, std::move(guarded));
}

int selectedRow(const QListWidget* list)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            return row;
    return -1;
}

RecordList::RecordList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void RecordList::setLook(Look look)
{
    if (look == Look::Teal) {
        QPalette teal = palette();
        teal.setColor(QPalette::Base, QColor(0, 128, 128));
        teal.setColor(QPalette::Text, Qt::white);
        setPalette(teal);
    }
}

} // namespace ulv
