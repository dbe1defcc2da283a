/*
 * Gathers the pages' undo stacks into one group and lets the tab index choose the active one,
 * which the undo view in the dock then shows. The pages must already be tabs when the constructor
 * runs, as tabs added later bring no stack into the group.
 */
#include "app/EditHistory.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QTabWidget>
#include <QUndoGroup>
#include <QUndoStack>
#include <QUndoView>

namespace ulv {

EditHistory::EditHistory(QMainWindow& window, QTabWidget& pages) : QObject(&window)
{
    group_ = new QUndoGroup(this);
    for (int i = 0; i < pages.count(); ++i)
        if (QUndoStack* stack = stackOf(*pages.widget(i)))
            group_->addStack(stack);
    // The stacks are in tab order; the index alone picks one, so that tabs
    // going away as the window is torn down touch nothing.
    const auto follow = [this](int index) {
        const QList<QUndoStack*> stacks = group_->stacks();
        // Index 1 picks the second stack; -1, which Qt gives for no current tab, leaves none
        // active.
        group_->setActiveStack(index >= 0 && index < stacks.size() ? stacks[index] : nullptr);
    };
    connect(&pages, &QTabWidget::currentChanged, this, follow);
    // The signal tells only of later changes, so the page already shown is taken here.
    follow(pages.currentIndex());

    dock_ = new QDockWidget(QStringLiteral("Histórico"), &window);
    dock_->setObjectName(QStringLiteral("HistoryDock"));
    dock_->setFont(QApplication::font());
    auto* view = new QUndoView(group_, dock_);
    view->setObjectName(QStringLiteral("HistoryView"));
    view->setEmptyLabel(QStringLiteral("<início>"));
    dock_->setWidget(view);
    window.addDockWidget(Qt::RightDockWidgetArea, dock_);
    dock_->hide();
}

QUndoStack* EditHistory::stackOf(const QObject& page)
{
    return page.findChild<QUndoStack*>(QStringLiteral("UndoStack"), Qt::FindDirectChildrenOnly);
}

QAction* EditHistory::viewAction() const
{
    return dock_->toggleViewAction();
}

} // namespace ulv
