#pragma once
// A handler that may run for a while (a Load of a large folder, "Salvar
// todos") holds a Busy for that time. The window stays painted, the mouse
// shows the wait cursor, and no other handler can run inside this one: mouse,
// keys and shortcuts are dropped (not queued for later). A close of the
// window is kept for later: the window closes once the work is done. When
// the work goes on for more than about 0.3 s, a progress dialog appears,
// unless the page shows its own progress.
//
// While a store of the handler waits for another process's lock on its
// working folder (given lockWaiting()), the dialog appears, also for a Busy
// without a label or with showWith: it says "A pasta está travada por …",
// naming who holds the lock, and has "Cancelar". Its "Cancelar", Escape, its
// close box, or the dialog going away in any other way give the wait up (the
// store then writes nothing and says why), as does Escape or the close box
// of the window behind it. The wait must run through run() for the dialog to
// be painted and answer.
//
// Everything is undone when the Busy goes out of scope, also when an error
// ends the handler.

#include "platform/FolderLock.h"
#include "platform/Progress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace ulv {

// When a Busy shows its dialog and paints the window, and the clock it reads
// (from the interface thread and from the thread of a lock wait).
struct BusyTiming {
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // A dialog for work that ends within this time would only flicker.
    std::chrono::milliseconds showAfter{300};
    // Painting a few dozen times a second looks smooth and costs little; a
    // step of the stores is far shorter, so no gap comes near a tenth of a
    // second.
    std::chrono::milliseconds paintEvery{25};
    Clock now = [] { return std::chrono::steady_clock::now(); };
};

// The timing of every Busy made from now on (the editor's own until another
// is installed); returns the one installed before.
BusyTiming setBusyTiming(BusyTiming timing);
const BusyTiming& busyTiming();

class Busy : public QObject {
public:
    // `label`: the text of the progress dialog shown over `window`; empty
    // for none, when the page shows the progress itself (see showWith).
    explicit Busy(QWidget* window, const QString& label = QString(), BusyTiming timing = busyTiming());
    ~Busy() override;
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

    // Whether any Busy is held now: work that runs on its own (a timer, a
    // watch) leaves the stores alone meanwhile.
    static bool anyHeld() { return held_ > 0; }

    // `done` of `total` units are done. Cheap: the window is painted only
    // when the last time is a few hundredths of a second ago.
    void step(std::size_t done, std::size_t total);
    // step() for a store's long operation.
    Progress progress();
    // Runs `work` on a thread of its own and keeps the window painted until
    // it ends, with the progress `work` reports to the Progress it is given.
    // For store work that waits on a disk: on a busy disk a single rename or
    // flush of "Salvar todos" can take seconds. `work` must not touch Qt;
    // nothing else touches the store meanwhile, as no handler can run. An
    // exception of `work` comes out here.
    void run(const std::function<void(const Progress&)>& work);
    // Instead of the dialog, `show` gets the progress each time the window is
    // about to be painted.
    void showWith(std::function<void(std::size_t done, std::size_t total)> show);
    // The wait for a store's lockFolder: tells this Busy who holds the lock,
    // and gives the wait up once the user did. Safe to call from run()'s
    // thread.
    LockWait lockWaiting() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paint(std::size_t done, std::size_t total);
    void showDialog(const QString& label);
    // Shows the lock wait while there is one, and takes it away after.
    void paintLockWait();
    void giveUpLockWait();
    std::chrono::milliseconds elapsedSince(std::chrono::steady_clock::time_point then) const;

    QWidget* window_;
    QString label_;
    BusyTiming timing_;
    QPointer<QProgressDialog> dialog_;
    std::function<void(std::size_t, std::size_t)> show_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastPaint_;
    struct LockWaitState;
    std::shared_ptr<LockWaitState> lockWait_;
    static inline int held_ = 0;
    bool lockShown_ = false;  // the dialog shows a lock wait
    bool closeAsked_ = false; // the window's close box was used meanwhile
};

// The text of the busy dialog while a save waits for another process's
// lock, naming its holder when known (see FolderLock::holder).
QString lockWaitText(const QString& holder = QString());

} // namespace ulv
