#pragma once
// The bar over the pages that says which of the files the editor loaded
// another program changed on disk ("npc/Kobold mudou no disco.", "3
// criaturas mudaram no disco.", "./NPCGener.txt mudou no disco."), with
// "Recarregar" and "Ignorar". It lies over the top of the page it is given
// and follows its width; hidden while there is nothing to say.

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace ulv {

class ChangedBar : public QFrame {
    Q_OBJECT

public:
    // Lies over the top of `over` (a sibling of the bar, or its parent).
    explicit ChangedBar(QWidget* over);

    // Shows the bar with `text`; an empty text hides it.
    void say(const QString& text);
    QString text() const;

signals:
    void reloadClicked();
    void ignoreClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* over_;
    QLabel* label_ = nullptr;
    QPushButton* reload_ = nullptr;
    QPushButton* ignore_ = nullptr;
};

} // namespace ulv
