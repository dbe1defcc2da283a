#pragma once
// The one message-box service of the editor: every page message and every
// error that ends an event handler goes through here. The boxes carry the
// application title and a single OK button and wait until they are closed.
// Tests install a sink that records the texts instead of blocking.

#include <QString>
#include <QStringList>

class QWidget;

namespace ulv {

inline constexpr const char* kAppTitle = "Tools-Ulv";

// The answers to a question about unsaved work.
enum class SaveAnswer { save, discard, cancel };
// The answers to the question before a save writes over files changed on
// disk: "Sim", "Não", "Recarregar do disco".
enum class OverwriteAnswer { overwrite, keep, reload };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void message(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    // A yes/no question; true for "Sim". A sink that does not answer
    // questions records the text as a message and answers "Não".
    virtual bool ask(const QString& text)
    {
        message(text);
        return false;
    }
    // A question about unsaved work (see askToSave). A sink that does not
    // answer it records the text as a message and answers "Cancelar", which
    // keeps everything.
    virtual SaveAnswer askToSave(const QString& text)
    {
        message(text);
        return SaveAnswer::cancel;
    }
    // The question before a save writes over changed files, when it offers
    // to read them again. A sink that does not answer it answers as ask().
    virtual OverwriteAnswer askToOverwrite(const QString& text)
    {
        return ask(text) ? OverwriteAnswer::overwrite : OverwriteAnswer::keep;
    }
};

// A plain message box.
void showMessage(const QString& text);
// The standard error box (an error ended an event handler).
void showError(const QString& text);
// A question with the buttons "Sim" and "Não" ("Não" chosen by default and
// by Esc); true when the answer is "Sim".
bool askYesNo(const QString& text);
// Before work that is not written would be dropped: the buttons "Salvar",
// "Descartar" and "Cancelar" ("Salvar" chosen by default, Esc for
// "Cancelar").
SaveAnswer askToSave(const QString& text);
// Before a save writes over files that are no longer what the editor read
// (changed, created or removed by someone else since): one question naming
// them, the first few when there are many. True when there are none or the
// answer is "Sim"; on "Não" it says `declined` (that nothing was saved).
bool askToOverwrite(const QStringList& files, const QString& declined = QStringLiteral("Nada foi salvo."));
// The same question with a third button, "Recarregar do disco"; on "Não" it
// says `declined`, on "Recarregar do disco" nothing. `overwrite` at once
// when there are no files.
OverwriteAnswer askToOverwriteOrReload(const QStringList& files,
                                       const QString& declined = QStringLiteral("Nada foi salvo."));

// Routes messages, errors and questions to `sink` (null restores the boxes) and
// returns the sink that was installed before.
MessageSink* setMessageSink(MessageSink* sink);

} // namespace ulv
