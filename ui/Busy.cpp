#include "ui/Busy.h"

#include "platform/ControlText.h"
#include "platform/FolderLock.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <future>
#include <mutex>
#include <system_error>
#include <utility>

namespace ulv {
namespace {

// The dialog's bar in thousandths: a count of bytes does not fit an int.
constexpr int kBarSteps = 1000;
// A lock is polled every tenth of a second: a wait not heard from for this
// long has ended.
constexpr auto kLockWaitOver = std::chrono::milliseconds(500);

BusyTiming& installedTiming()
{
    static BusyTiming timing;
    return timing;
}

// What a user does to start another handler or to end the editor.
bool isUserInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
    case QEvent::Close:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return event->isInputEvent();
    }
}

bool isEscape(const QEvent* event)
{
    return event->type() == QEvent::KeyPress && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

// The top-level widget that `receiver` is part of. Input from the window
// system reaches a window's QWindow first and its widgets after, while input
// that Qt makes itself (and QTest's) goes straight to a widget; a shortcut
// goes to its QShortcut or QAction, a child of a widget. All of them count
// as the same window's.
QWidget* windowOf(QObject* receiver)
{
    if (receiver->isWindowType()) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == receiver)
                return top;
        return nullptr;
    }
    for (QObject* object = receiver; object; object = object->parent())
        if (object->isWidgetType())
            return static_cast<QWidget*>(object)->window();
    return nullptr;
}

// Closes `window` once no handler holds a Busy and no question is open: a
// close asked for during the work is done after it, never dropped.
void closeWhenIdle(QPointer<QWidget> window, int afterMs)
{
    QTimer::singleShot(afterMs, qApp, [window] {
        if (!window)
            return;
        if (QApplication::activeModalWidget())
            closeWhenIdle(window, 100);
        else
            window->close(); // a Busy begun meanwhile takes it over again
    });
}

} // namespace

BusyTiming setBusyTiming(BusyTiming timing)
{
    return std::exchange(installedTiming(), std::move(timing));
}

const BusyTiming& busyTiming()
{
    return installedTiming();
}

// What the thread that waits for a lock tells the interface thread, and
// whether the user gave the wait up.
struct Busy::LockWaitState {
    std::mutex mutex;
    bool asked = false;
    std::chrono::steady_clock::time_point lastAsked;
    std::string holder;
    std::atomic<bool> cancelled{false};
};

Busy::Busy(QWidget* window, const QString& label, BusyTiming timing)
    : window_(window), label_(label), timing_(std::move(timing)), lockWait_(std::make_shared<LockWaitState>())
{
    ++held_;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // On the application, so that it sees every event before any widget
    // or window does, those sent straight to a widget included.
    qApp->installEventFilter(this);
    started_ = timing_.now();
    lastPaint_ = started_;
}

Busy::~Busy()
{
    --held_;
    qApp->removeEventFilter(this);
    delete dialog_;
    QGuiApplication::restoreOverrideCursor();
    if (closeAsked_ && window_)
        closeWhenIdle(window_->window(), 0);
}

void Busy::showWith(std::function<void(std::size_t, std::size_t)> show)
{
    show_ = std::move(show);
}

LockWait Busy::lockWaiting() const
{
    return [state = lockWait_, now = timing_.now](const std::string& holder) {
        {
            const std::lock_guard<std::mutex> hold(state->mutex);
            state->asked = true;
            state->lastAsked = now();
            state->holder = holder;
        }
        return !state->cancelled.load();
    };
}

QString lockWaitText(const QString& holder)
{
    // The holder's names are another process's text: escaped, so that no
    // control or line separator in them forges a line of the dialog.
    return QStringLiteral("A pasta está travada por %1.\nEsperando que seja liberada…")
        .arg(holder.isEmpty() ? QStringLiteral("outro processo")
                              : QString::fromStdString(ulv::escapeControlText(holder.toStdString())));
}

Progress Busy::progress()
{
    return [this](std::size_t done, std::size_t total) { step(done, total); };
}

void Busy::run(const std::function<void(const Progress&)>& work)
{
    struct Reported {
        std::mutex lock;
        std::size_t done = 0;
        std::size_t total = 0;
    } reported;
    const Progress report = [&reported](std::size_t done, std::size_t total) {
        const std::lock_guard<std::mutex> hold(reported.lock);
        reported.done = done;
        reported.total = total;
    };
    std::future<void> running;
    try {
        running = std::async(std::launch::async, [&work, &report] { work(report); });
    } catch (const std::system_error&) {
        work(progress()); // no thread to be had: painted between the steps
        return;
    }
    do {
        std::size_t done = 0;
        std::size_t total = 0;
        {
            const std::lock_guard<std::mutex> hold(reported.lock);
            done = reported.done;
            total = reported.total;
        }
        step(done, total);
    } while (running.wait_for(kProgressInterval) != std::future_status::ready);
    running.get();
}

std::chrono::milliseconds Busy::elapsedSince(std::chrono::steady_clock::time_point then) const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(timing_.now() - then);
}

void Busy::step(std::size_t done, std::size_t total)
{
    if (elapsedSince(lastPaint_) < timing_.paintEvery)
        return;
    paint(done, total);
    lastPaint_ = timing_.now();
}

void Busy::showDialog(const QString& label)
{
    // No "Cancel" but for a lock wait: every step of a save is reported when
    // it ends, and a load stopped half-way would leave half a list to be
    // saved. A wait given up has written nothing.
    dialog_ = new QProgressDialog(label, QString(), 0, kBarSteps, window_);
    dialog_->setWindowTitle(QApplication::applicationName());
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setMinimumDuration(0);
    connect(dialog_, &QProgressDialog::canceled, this, &Busy::giveUpLockWait);
    dialog_->show();
}

void Busy::giveUpLockWait()
{
    if (lockShown_)
        lockWait_->cancelled = true;
}

void Busy::paintLockWait()
{
    bool waiting = false;
    QString holder;
    {
        const std::lock_guard<std::mutex> hold(lockWait_->mutex);
        waiting = lockWait_->asked && elapsedSince(lockWait_->lastAsked) < kLockWaitOver;
        holder = QString::fromStdString(lockWait_->holder);
    }
    // The dialog's own Escape cancels it without a signal.
    if (lockShown_ && dialog_ && dialog_->wasCanceled())
        giveUpLockWait();
    if (waiting && !lockWait_->cancelled) {
        const QString text = lockWaitText(holder);
        if (!dialog_)
            showDialog(text);
        else if (dialog_->labelText() != text)
            dialog_->setLabelText(text);
        if (!lockShown_) {
            dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
            // In front, with the keyboard, so that Escape reaches it.
            dialog_->show();
            dialog_->activateWindow();
        }
        lockShown_ = true;
        return;
    }
    if (!lockShown_)
        return;
    lockShown_ = false;
    if (show_ || label_.isEmpty()) {
        delete dialog_;
        return;
    }
    dialog_->setCancelButtonText(QString());
    dialog_->setLabelText(label_);
}

void Busy::paint(std::size_t done, std::size_t total)
{
    paintLockWait();
    if (show_) {
        show_(done, total);
    } else if (!label_.isEmpty() && elapsedSince(started_) >= timing_.showAfter) {
        if (!dialog_)
            showDialog(label_);
        // Without a total the bar stays where it is.
        if (total > 0)
            dialog_->setValue(static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * kBarSteps));
    }
    // User input is not excluded here but dropped by the filter: excluded
    // input would wait in the queue and start its handlers once this one ends.
    QCoreApplication::processEvents();
}

bool Busy::eventFilter(QObject* watched, QEvent* event)
{
    // The lock-wait dialog going away in any way ("Cancelar", Escape, its
    // close box, the window manager) gives the wait up: a wait that nothing
    // shows could not be given up any more.
    if (event->type() == QEvent::Hide && lockShown_ && dialog_ && watched == dialog_.data())
        giveUpLockWait();
    if (!isUserInput(event))
        return false;
    QWidget* target = windowOf(watched);
    // A question or message opened meanwhile is answered as usual; Qt keeps
    // the rest of the editor from it.
    const QWidget* modal = QApplication::activeModalWidget();
    if (target && target == modal && modal != dialog_)
        return false;
    // The lock-wait dialog answers all of its input.
    if (lockShown_ && target && target == dialog_)
        return false;
    const bool closesTheWindow = event->type() == QEvent::Close && window_ && target == window_->window();
    // Escape or the close box of the window that waits, before the dialog
    // has the keyboard or from behind it, give a lock wait up too.
    if (lockShown_ && (isEscape(event) || closesTheWindow))
        giveUpLockWait();
    // The window closes once the work is done (asking about unsaved work
    // as always).
    if (closesTheWindow)
        closeAsked_ = true;
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

} // namespace ulv
