#pragma once
// The event-handler guard. Every handler is connected through it: an error
// thrown inside a handler (in practice the strict conversion error of an edit
// field) ends that handler where it was raised, its exact text is shown in the
// standard error box, and the editor goes on. No exception ever reaches Qt's
// event loop.

#include "ui/Messages.h"

#include <QAbstractButton>
#include <QObject>
#include <exception>
#include <utility>

namespace ulv {

template <typename Handler>
void runGuarded(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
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

// A button's click to a handler of `owner`, through the guard.
template <typename Owner>
void connectClicked(QAbstractButton* button, Owner* owner, void (Owner::*handler)())
{
    connectGuarded(button, &QAbstractButton::clicked, owner, [owner, handler] { (owner->*handler)(); });
}

// A button's click to a handler shared by several buttons, which gets the
// clicked button (and reads its "Tag" property).
template <typename Owner>
void connectClicked(QAbstractButton* button, Owner* owner, void (Owner::*handler)(QObject* sender))
{
    connectGuarded(button, &QAbstractButton::clicked, owner, [owner, handler, button] { (owner->*handler)(button); });
}

} // namespace ulv
