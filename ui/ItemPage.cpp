// The "Itemlist" page.

#include "app/Unit1.h"

#include <QWidget>

void TTools::buildItemPage()
{
    ItemPage = new QWidget;
    ItemPage->setObjectName(QStringLiteral("ItemPage"));
}
