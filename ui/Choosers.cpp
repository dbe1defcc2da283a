/*
 * Routes requests for a folder, a file or a link through one replaceable object. The free
 * functions look it up at each call, so a swap by setChoosers() takes effect with the next
 * request.
 */
#include "ui/Choosers.h"

#include "ui/ItemLoadBox.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace ulv {

namespace {

Choosers& desktop()
{
    static DesktopChoosers choosers;
    return choosers;
}

// Not owned: whoever installs an object keeps it alive and puts the previous one back before
// destroying it, or the next request would use a dangling pointer.
Choosers* installed = nullptr;

Choosers& current()
{
    return installed ? *installed : desktop();
}

} // namespace

QString DesktopChoosers::serverFolder(const QString& start)
{
    return QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Escolha a pasta de trabalho do servidor"), start);
}

QString DesktopChoosers::itemList(QWidget* parent, const QString& start)
{
    return askForItemList(parent, start);
}

void DesktopChoosers::openAddress(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

QString chooseServerFolder(const QString& start)
{
    return current().serverFolder(start);
}

QString chooseItemList(QWidget* parent, const QString& start)
{
    return current().itemList(parent, start);
}

void openAddress(const QUrl& address)
{
    current().openAddress(address);
}

Choosers* setChoosers(Choosers* choosers)
{
    Choosers* previous = installed;
    installed = choosers;
    return previous;
}

} // namespace ulv
