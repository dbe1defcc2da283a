#pragma once
// What the window asks of each of its pages: the button that Ctrl+S clicks,
// the field that Ctrl+F goes to, forgetting what was loaded when the working
// folder changes, the work the page holds that is not written yet, and the
// page's history of changes in memory (its undo stack).

#include "ui/PageRecovery.h"

#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <QWidget>

class QAbstractButton;
class QLineEdit;

namespace ulv {

// What of a page's work is not written, for the question before it would be
// dropped (see askToDropUnsaved).
struct UnsavedWork {
    QString what;        // "Kobold", "3 criaturas", "a lista de spawns"; empty when nothing
    bool plural = false; // whether `what` is more than one
    QString alone;       // the whole question when the page's is the only unsaved work; may be empty

    bool any() const { return !what.isEmpty(); }
};

class EditorPage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    // The stack, a child, goes after the page's own members: what it says
    // then reaches the page no more.
    ~EditorPage() override { undoStack_->disconnect(this); }

    // The page's history: one step per change of its records in memory.
    // Load and reset() clear it. A child of the page named "UndoStack".
    QUndoStack& undoStack() { return *undoStack_; }

    virtual QAbstractButton* saveButton() const = 0;
    // Null on a page without a search.
    virtual QLineEdit* searchField() const = 0;
    // Lets go of the open record and shows the list and the fields as a new
    // page shows them. Called before the page's store is replaced, so the
    // page holds nothing of it afterwards.
    virtual void reset() = 0;

    // The page is shown for the server file `path` (relative to the working
    // folder), given on the command line: it gets ready to open it.
    virtual void prepareFile(const QString& path) { Q_UNUSED(path); }

    // What the page holds that is not written; nothing on a page that writes nothing.
    virtual UnsavedWork unsavedWork() const { return {}; }
    // Before a question about dropping work: the page looks at everything it
    // holds again rather than at what it was told changed.
    virtual void recountUnsavedWork() {}
    // Writes that work with the page's own save, with its checks and
    // questions; false when some of it stayed unwritten (a failure, or "Não"
    // to one of the questions).
    virtual bool saveUnsavedWork() { return true; }

    // Reads `files` (as changedOnDisk names them) again from disk, after
    // another program changed them; with `ask`, unsaved work is asked about
    // first. False when it was kept ("Cancelar").
    virtual bool reloadFromDisk(const QStringList& files, bool ask)
    {
        Q_UNUSED(files);
        Q_UNUSED(ask);
        return true;
    }
    // The unsaved work for the recovery file, and putting it back as
    // unsaved work (it writes nothing); see PageRecovery.
    virtual PageRecovery recoveryState() const { return {}; }
    virtual void restoreRecovery(const PageRecovery& state) { Q_UNUSED(state); }

signals:
    // The page wrote its file or files: the sign for the status bar
    // ("Kobold gravado.").
    void saved(const QString& sign);
    // A short note for the status bar: what a search did not find. An empty
    // text (a search found its entry) takes the last note away.
    void notice(const QString& text);
    // What unsavedWork() says may have changed.
    void unsavedWorkChanged();
    // The page's Load read its files: what is watched on disk changes.
    void loaded();

private:
    static QUndoStack* newStack(QObject* page)
    {
        auto* stack = new QUndoStack(page);
        stack->setObjectName(QStringLiteral("UndoStack"));
        return stack;
    }

    QUndoStack* const undoStack_ = newStack(this);
};

} // namespace ulv
