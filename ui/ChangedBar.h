#pragma once
// The bar over the pages that says which of the files the editor loaded
// another program changed on disk ("npc/Kobold mudou no disco.", "3
// criaturas mudaram no disco.", "./NPCGener.txt mudou no disco."), with
// "Recarregar" and "Ignorar". It lies over the top of the shown page, below
// the page control's tabs, and follows its width; hidden while there is
// nothing to say.

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QTabWidget;

namespace ulv {

class ChangedBar : public QFrame {
    Q_OBJECT

public:
    explicit ChangedBar(QTabWidget* pages);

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

    QTabWidget* pages_;
    QLabel* label_ = nullptr;
    QPushButton* reload_ = nullptr;
    QPushButton* ignore_ = nullptr;
};

} // namespace ulv
