#pragma once
// The history of edits: one undo stack per page, an undo group that follows
// the shown page (so "Desfazer" and "Refazer" act on the page in front), and
// the view of that page's history in a dock of the window, hidden at start.

#include <QObject>

class QAction;
class QDockWidget;
class QMainWindow;
class QTabWidget;
class QUndoGroup;
class QUndoStack;

namespace ulv {

class EditHistory : public QObject {
    Q_OBJECT

public:
    // Gathers the stacks of the pages of `pages` (each page's own, a child
    // named "UndoStack") and puts the dock into `window`.
    EditHistory(QMainWindow& window, QTabWidget& pages);

    QUndoGroup& group() const { return *group_; }
    // The stack of `page`, or null for a widget that is no page.
    static QUndoStack* stackOf(const QObject& page);
    // Shows and hides the history's dock.
    QAction* viewAction() const;

private:
    QUndoGroup* group_ = nullptr;
    QDockWidget* dock_ = nullptr;
};

} // namespace ulv
