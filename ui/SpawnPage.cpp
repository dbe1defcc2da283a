// The "Spawns" page.

#include "app/Unit1.h"

#include <QWidget>

void TTools::buildSpawnPage()
{
    SpawnPage = new QWidget;
    SpawnPage->setObjectName(QStringLiteral("SpawnPage"));
}
