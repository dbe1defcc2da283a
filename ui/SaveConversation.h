#pragma once
// The save conversation, one for every page. Before work that is not written
// would be dropped (leaving a record, Load, another folder, closing): what is
// unsaved, the question "Salvar / Descartar / Cancelar", the save. And each
// write of a page: the folder's lock, the check of what changed on disk since
// Load, the question about it, the write, its report.

#include "platform/FolderLock.h"
#include "platform/Progress.h"
#include "ui/Busy.h"
#include "ui/EditorPage.h"
#include "ui/Messages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ulv {

// "3 criaturas e a lista de spawns têm alterações não salvas.", or the
// part's own question when it is the only one.
QString unsavedSentence(const QList<UnsavedWork>& parts);

// Asks `question`: "Salvar" runs `save` and is its result (true when it
// wrote), "Descartar" runs `discard` and is true, "Cancelar" is false.
bool askToDrop(const QString& question, const std::function<bool()>& save,
               const std::function<void()>& discard = {});

// Before the unsaved work of `pages` is dropped: true at once, with nothing
// asked, when there is none. Otherwise asks; "Salvar" runs each page's own
// save in turn and is true when all of it was written.
bool askToDropUnsaved(const QList<EditorPage*>& pages);

// What a page's write did.
struct WriteOutcome {
    bool written = false;
    QString message; // shown in a box when not empty (why it failed, or what it wrote)
    QString sign;    // for the status bar, once written ("Kobold gravado.")
};

inline WriteOutcome wrote(const QString& sign = QString(), const QString& message = QString())
{
    return {true, message, sign};
}
inline WriteOutcome notWritten(const QString& message = QString())
{
    return {false, message, QString()};
}

// The steps of one write of a page.
struct WriteSteps {
    // The busy dialog's text while the lock is taken and the files are
    // checked; empty for none.
    QString label;
    // The files the write would replace although they changed on disk since
    // Load; run under the lock, beside the event loop.
    std::function<QStringList(const Progress&)> changedOnDisk;
    // What is said on "Não" to writing over them.
    QString declined = QStringLiteral("Nada foi salvo.");
    // The write itself, after the question and still under the lock; it may
    // ask questions of its own.
    std::function<WriteOutcome()> write;
};

// Tells the page what its write did: the message, the sign, and that its
// unsaved work may have changed. True when it wrote.
bool reportWrite(EditorPage& page, const WriteOutcome& outcome);

// Runs `steps` for `page`, holding the lock of `store`'s folder over the
// check, the questions and the write, so that another editor's save comes
// wholly before or after. The question about files changed on disk offers
// to read them again ("Recarregar do disco"), which the page does in place
// of the write. True when it wrote.
template <typename Store>
bool writeUnderLock(EditorPage& page, const Store& store, const WriteSteps& steps)
{
    std::unique_ptr<FolderLock> lock;
    QStringList changed;
    {
        Busy busy(page.window(), steps.label);
        busy.run([&](const Progress& progress) {
            lock = store.lockFolder(busy.lockWaiting());
            changed = steps.changedOnDisk(progress);
        });
    }
    switch (askToOverwriteOrReload(changed, steps.declined)) {
    case OverwriteAnswer::overwrite: break;
    case OverwriteAnswer::reload:
        // The files are read again without the lock: another editor's save
        // may come first, and is then what is read.
        lock.reset();
        page.reloadFromDisk(changed, false);
        emit page.unsavedWorkChanged();
        return false;
    case OverwriteAnswer::keep: emit page.unsavedWorkChanged(); return false;
    }
    return reportWrite(page, steps.write());
}

} // namespace ulv
