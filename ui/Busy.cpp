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

int showAfterMs = kShowAfterMs;
int paintEveryMs = kPaintEveryMs;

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

void setBusyTimingForTesting(int showAfter, int paintEvery)
{
    showAfterMs = showAfter < 0 ? kShowAfterMs : showAfter;
    paintEveryMs = paintEvery < 0 ? kPaintEveryMs : paintEvery;
}

Busy::Busy(QWidget* window, const QString& label) : window_(window), label_(label)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // On the application, so that it sees every event before any widget
    // does, those sent straight to a widget included.
    qApp->installEventFilter(this);
    started_.start();
    sincePaint_.start();
    setLockWaitNotice(lockWaiting());
}

Busy::~Busy()
{
    setLockWaitNotice({});
    qApp->removeEventFilter(this);
    delete dialog_;
    QGuiApplication::restoreOverrideCursor();
}

void Busy::showWith(std::function<void(std::size_t, std::size_t)> show)
{
    show_ = std::move(show);
}

std::function<void()> Busy::lockWaiting() const
{
    return [waiting = lockWait_] { waiting->store(true); };
}

QString lockWaitText()
{
    return QStringLiteral("outra instância está salvando…");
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

void Busy::paint(std::size_t done, std::size_t total)
{
    // A page that shows its own progress shows no dialog, not even this one.
    if (!show_ && lockWait_->load() && label_ != lockWaitText()) {
        label_ = lockWaitText();
        if (dialog_)
            dialog_->setLabelText(label_);
    }
    if (show_) {
        show_(done, total);
    } else if (!label_.isEmpty() && started_.elapsed() >= showAfterMs) {
        if (!dialog_) {
            // No "Cancel": every step of a save is reported when it ends, and
            // a load stopped half-way would leave half a list to be saved.
            dialog_ = new QProgressDialog(label_, QString(), 0, kBarSteps, window_);
            dialog_->setWindowTitle(QApplication::applicationName());
            dialog_->setWindowModality(Qt::WindowModal);
            dialog_->setAutoReset(false);
            dialog_->setAutoClose(false);
            dialog_->setMinimumDuration(0);
            dialog_->show();
        }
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
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

} // namespace ulv
