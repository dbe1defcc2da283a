#pragma once
// The event-handler guard. Every handler is connected through it: an error
// thrown inside a handler (in practice the strict conversion error of an edit
// field) ends that handler where it was raised, its exact text is shown in the
// standard error box, and the editor goes on. No exception ever reaches Qt's
// event loop.

#include "app/Messages.h"
#include "platform/Numbers.h"

#include <QObject>
#include <exception>
#include <utility>

namespace ulv {

template <typename Handler>
void runGuarded(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (const ConvertError& e) {
        showError(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QString());
    }
}

// connect(sender, signal, context, handler) with the handler run through the
// guard; the signal's arguments are not passed on.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, const QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler]() { runGuarded(handler); });
}

} // namespace ulv
