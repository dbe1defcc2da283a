/*
 * Gives a plain widget a dialog's keys: an event filter on it turns Enter and Escape into clicks
 * on two buttons.
 */
#include "ui/Keyboard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace ulv {

bool isPlainEnter(const QKeyEvent& key)
{
    // Keypad Enter carries KeypadModifier, so that bit is masked out; Shift+Enter still fails.
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

namespace {

class BoxKeys : public QObject {
public:
    BoxKeys(QWidget* box, QPushButton* ok, QPushButton* cancel) : QObject(box), ok_(ok), cancel_(cancel)
    {
        // A child's key press arrives here only if the child ignored it.
        box->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = isPlainEnter(*key);
        if (enter) {
            (cancel_->hasFocus() ? cancel_ : ok_)->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            cancel_->click();
            return true;
        }
        return false;
    }

private:
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace

void answerLikeDialog(QWidget* box, QPushButton* ok, QPushButton* cancel)
{
    // The box, as QObject parent, deletes the filter; both buttons must outlive its use.
    new BoxKeys(box, ok, cancel);
}

} // namespace ulv
