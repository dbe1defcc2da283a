#pragma once
// The one service for what the editor hands to the desktop beside its
// message boxes: the folder chooser, the item list's file chooser and the
// browser that shows a web link. The desktop's (Qt's dialogs and
// QDesktopServices) serves unless another is installed, as tests install
// one that records what was asked and answers for the user.

#include <QString>

class QUrl;
class QWidget;

namespace ulv {

class Choosers {
public:
    virtual ~Choosers() = default;
    // A server folder, the chooser opening at `start`; empty when given up.
    virtual QString serverFolder(const QString& start) = 0;
    // An item list file, the chooser opening at `start` over `parent`; empty
    // when given up.
    virtual QString itemList(QWidget* parent, const QString& start) = 0;
    // Shows `address` in the desktop's browser.
    virtual void openAddress(const QUrl& address) = 0;
};

// The desktop's own choosers and browser.
class DesktopChoosers : public Choosers {
public:
    QString serverFolder(const QString& start) override;
    QString itemList(QWidget* parent, const QString& start) override;
    void openAddress(const QUrl& address) override;
};

// The installed service's answers.
QString chooseServerFolder(const QString& start);
QString chooseItemList(QWidget* parent, const QString& start);
void openAddress(const QUrl& address);

// Installs `choosers` (null restores the desktop's) and returns the one
// installed before.
Choosers* setChoosers(Choosers* choosers);

} // namespace ulv
