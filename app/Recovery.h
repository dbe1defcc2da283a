#pragma once
// The recovery file: while the pages hold work that is not written, it is
// written every few seconds (when it changed since the last time) to a file
// of the working folder's own under $XDG_STATE_HOME/Tools-Ulv/, and removed
// once everything is written or dropped. The next start in that folder
// offers it back; what is put back is unsaved work in memory, never written
// by itself. And the end of the process by SIGTERM, through a handler that
// turns the signal into an event of the loop, and the end of the session.

#include "ui/PageRecovery.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace ulv {

class EditorPage;

// What a recovery file holds: when it was written, for which working folder,
// and each page's part by the page's objectName.
struct RecoveryFile {
    QDateTime written;
    QString folder;
    QList<QPair<QString, PageRecovery>> pages;
};

// The file's bytes: a header with the format's version, then the parts.
QByteArray recoveryBytes(const RecoveryFile& file);
// Null for bytes that are not a whole recovery file of this version.
std::optional<RecoveryFile> readRecoveryBytes(const QByteArray& bytes);
// "3 criaturas: Kobold, Aranha, Lobo; a lista de spawns".
QString recoverySummary(const RecoveryFile& file);

class Recovery : public QObject {
    Q_OBJECT

public:
    explicit Recovery(QList<EditorPage*> pages, QObject* parent = nullptr);

    // $XDG_STATE_HOME/Tools-Ulv (~/.local/state/Tools-Ulv without it), and
    // the recovery file of the working folder `folder` there, named by a
    // hash of its real path.
    static QString stateFolder();
    static QString fileOf(const QString& folder);
    // The recovery file of the current working folder.
    QString file() const;

    // How often the work is looked at, and the clock that dates the file;
    // tests give their own.
    void setPeriod(int ms) { timer_.setInterval(ms); }
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Writes the unsaved work now when it changed since the last write, or
    // removes the file when there is none. A file not yet offered back is
    // left alone. False when it could not be written (said once).
    bool writeNow();
    // Everything was written or dropped: the file goes.
    void drop();
    // Offers back the current folder's recovery file, if there is one: "Sim"
    // puts it into the pages, "Não" removes it. A damaged file is said and
    // set aside. While the process is ending the file stays as it is.
    void offer();
    // The process is ending (SIGTERM): no answer to the offer removes the file.
    void setEnding(bool ending) { ending_ = ending; }

private:
    RecoveryFile collect() const;

    QList<EditorPage*> pages_;
    QTimer timer_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
    // The parts of the last write, without its date.
    QByteArray lastWritten_;
    QString lastFile_;
    bool offering_ = false;
    bool ending_ = false;
    bool failureSaid_ = false;
};

// Calls `handler` from the event loop each time the process gets SIGTERM.
void onTerminationRequest(QObject* owner, std::function<void()> handler);

// What the session manager lets the window do when the session ends (its
// QSessionManager, which only Qt makes; tests give their own).
class SessionEnd {
public:
    virtual ~SessionEnd() = default;
    // Whether the user may be asked now; the manager may say no.
    virtual bool allowsInteraction() = 0;
    // The questions are over: other programs may ask theirs.
    virtual void release() = 0;
    // The session is not to end.
    virtual void cancel() = 0;
};

} // namespace ulv
