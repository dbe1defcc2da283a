#include "ui/Busy.h"

#include "platform/HeldFolder.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QWidget>
#include <chrono>
#include <future>
#include <mutex>
#include <system_error>

namespace ulv {
namespace {

// A dialog for work that ends within this time would only flicker.
constexpr int kShowAfterMs = 300;
// Painting a few dozen times a second looks smooth and costs little; a step
// of the stores is far shorter, so no gap comes near a tenth of a second.
constexpr int kPaintEveryMs = 25;
// The dialog's bar in thousandths: a count of bytes does not fit an int.
constexpr int kBarSteps = 1000;
// A lock is polled every tenth of a second: a wait not heard from for this
// long has ended.
constexpr auto kLockWaitOver = std::chrono::milliseconds(500);

// The timing in use: fixed in the editor, set by the GUI tests' variant.
#ifdef ULV_TESTING
int showAfterMs = kShowAfterMs;
int paintEveryMs = kPaintEveryMs;
#else
constexpr int showAfterMs = kShowAfterMs;
constexpr int paintEveryMs = kPaintEveryMs;
#endif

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

} // namespace

// What the thread that waits for a lock tells the interface thread, and
// what "Cancelar" tells it back.
struct Busy::LockWaitState {
    std::mutex mutex;
    bool asked = false;
    std::chrono::steady_clock::time_point lastAsked;
    std::string holder;
    std::atomic<bool> cancelled{false};
};

#ifdef ULV_TESTING
void setBusyTimingForTesting(int showAfter, int paintEvery)
{
    showAfterMs = showAfter < 0 ? kShowAfterMs : showAfter;
    paintEveryMs = paintEvery < 0 ? kPaintEveryMs : paintEvery;
}
#endif

Busy::Busy(QWidget* window, const QString& label)
    : window_(window), label_(label), lockWait_(std::make_shared<LockWaitState>())
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // On the application, so that it sees every event before any widget
    // does, those sent straight to a widget included.
    qApp->installEventFilter(this);
    started_.start();
    sincePaint_.start();
}

Busy::~Busy()
{
    qApp->removeEventFilter(this);
    delete dialog_;
    QGuiApplication::restoreOverrideCursor();
}

void Busy::showWith(std::function<void(std::size_t, std::size_t)> show)
{
    show_ = std::move(show);
}

LockWait Busy::lockWaiting() const
{
    return [state = lockWait_](const std::string& holder) {
        {
            const std::lock_guard<std::mutex> hold(state->mutex);
            state->asked = true;
            state->lastAsked = std::chrono::steady_clock::now();
            state->holder = holder;
        }
        return !state->cancelled.load();
    };
}

QString lockWaitText(const QString& holder)
{
    const QString text = QStringLiteral("outra instância está salvando…");
    return holder.isEmpty() ? text : text + QStringLiteral("\nA pasta está travada por: %1.").arg(holder);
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

void Busy::step(std::size_t done, std::size_t total)
{
    if (sincePaint_.elapsed() < paintEveryMs)
        return;
    paint(done, total);
    sincePaint_.restart();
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
    connect(dialog_, &QProgressDialog::canceled, this, [state = lockWait_] { state->cancelled = true; });
    dialog_->show();
}

void Busy::paintLockWait()
{
    bool waiting = false;
    QString holder;
    {
        const std::lock_guard<std::mutex> hold(lockWait_->mutex);
        waiting = lockWait_->asked && std::chrono::steady_clock::now() - lockWait_->lastAsked < kLockWaitOver;
        holder = QString::fromStdString(lockWait_->holder);
    }
    if (waiting && !lockWait_->cancelled) {
        const QString text = lockWaitText(holder);
        if (!dialog_)
            showDialog(text);
        else if (dialog_->labelText() != text)
            dialog_->setLabelText(text);
        if (!lockShown_)
            dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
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
    } else if (!label_.isEmpty() && started_.elapsed() >= showAfterMs) {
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
    if (!isUserInput(event))
        return false;
    // A question or message opened meanwhile is answered as usual; Qt keeps
    // the rest of the editor from it.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != dialog_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == modal)
        return false;
    // "Cancelar" of a lock wait answers, as do the dialog's Esc and close.
    if (lockShown_ && dialog_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == dialog_)
        return false;
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

} // namespace ulv
