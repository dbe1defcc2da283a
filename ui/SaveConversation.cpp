/*
 * Words the pages' unsaved work as one question, acts on the answer, and reports a write back to
 * its page. askToDropUnsaved collects the pages with work and passes their sentence to askToDrop,
 * whose true means the caller may go on. reportWrite ends writeUnderLock's path.
 */
#include "ui/SaveConversation.h"

#include "ui/Messages.h"

namespace ulv {

QString unsavedSentence(const QList<UnsavedWork>& parts)
{
    if (parts.size() == 1 && !parts.front().alone.isEmpty())
        return parts.front().alone;
    QStringList named;
    bool plural = parts.size() > 1;
    for (const UnsavedWork& part : parts) {
        named.append(part.what);
        plural = plural || part.plural;
    }
    // Commas join all but the last part, which follows " e ": A, B, C gives "A, B e C". With no
    // parts, value(0) is empty, which the check before text[0] relies on.
    QString text = named.size() > 1 ? named.mid(0, named.size() - 1).join(QStringLiteral(", ")) +
                                          QStringLiteral(" e ") + named.back()
                                    : named.value(0);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text + (plural ? QStringLiteral(" têm alterações não salvas.") : QStringLiteral(" tem alterações não salvas."));
}

bool askToDrop(const QString& question, const std::function<bool()>& save, const std::function<void()>& discard)
{
    switch (askToSave(question)) {
    case SaveAnswer::save:
        return save();
    case SaveAnswer::discard:
        if (discard)
            discard();
        return true;
    case SaveAnswer::cancel:
        break;
    }
    return false;
}

bool askToDropUnsaved(const QList<EditorPage*>& pages)
{
    QList<UnsavedWork> parts;
    QList<EditorPage*> holding;
    for (EditorPage* page : pages) {
        page->recountUnsavedWork();
        UnsavedWork work = page->unsavedWork();
        if (!work.any())
            continue;
        parts.append(work);
        holding.append(page);
    }
    if (parts.isEmpty())
        return true;
    // No discard action is passed, so "Descartar" only returns true and leaves the pages' edits to
    // the caller.
    return askToDrop(unsavedSentence(parts), [&holding] {
        // Stops at the first page that fails; pages saved before it stay written.
        for (EditorPage* page : holding)
            if (!page->saveUnsavedWork())
                return false;
        return true;
    });
}

bool reportWrite(EditorPage& page, const WriteOutcome& outcome)
{
    if (!outcome.message.isEmpty())
        showMessage(outcome.message);
    if (outcome.written && !outcome.sign.isEmpty())
        emit page.saved(outcome.sign);
    // Emitted after a failed write too.
    emit page.unsavedWorkChanged();
    return outcome.written;
}

} // namespace ulv
