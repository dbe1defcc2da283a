/*
 * Hands each text to the installed sink or, when there is none, to a modal box whose exec blocks
 * the caller until it is closed. Both show functions read the same pointer on every call, so a new
 * sink takes effect with the next text.
 */
#include "app/Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace ulv {
namespace {

MessageSink* installedSink = nullptr;

void showBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QString::fromUtf8(kAppTitle), text, QMessageBox::Ok, QApplication::activeWindow());
    // Names and typed texts are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void showMessage(const QString& text)
{
    if (installedSink)
        installedSink->message(text);
    else
        showBox(QMessageBox::NoIcon, text);
}

void showError(const QString& text)
{
    if (installedSink)
        installedSink->error(text);
    else
        showBox(QMessageBox::Critical, text);
}

MessageSink* setMessageSink(MessageSink* sink)
{
    MessageSink* previous = installedSink;
    installedSink = sink;
    return previous;
}

} // namespace ulv
