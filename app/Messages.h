#pragma once
// The one message-box service of the editor: every page message and every
// error that ends an event handler goes through here. The boxes carry the
// application title and a single OK button and wait until they are closed.
// Tests install a sink that records the texts instead of blocking.

#include <QString>

class QWidget;

namespace ulv {

inline constexpr const char* kAppTitle = "Tools-Ulv";

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void message(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
};

// A plain message box.
void showMessage(const QString& text);
// The standard error box (an error ended an event handler).
void showError(const QString& text);

// Routes both kinds of message to `sink` (null restores the boxes) and
// returns the sink that was installed before.
MessageSink* setMessageSink(MessageSink* sink);

} // namespace ulv
