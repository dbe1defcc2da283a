#pragma once
// Where-used: the spawn entries that name a creature and the creatures that
// carry an item, for the creature and item pages. The window keeps one
// index over its spawn store, made again, lazily, when a list asks after
// anything may have changed it; the carriers of an item are looked up over
// the creature store each time.

#include "creatures/CrossReferences.h"

#include <QLabel>
#include <QListWidget>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace ulv {

class Creatures;
class Spawns;

class WhereUsed : public QObject {
    Q_OBJECT

public:
    WhereUsed(const Creatures& creatures, const Spawns& spawns, QObject* parent = nullptr);

    // The stores may have changed (an edit, a save, a Load): the indexes
    // they feed are made again when next asked for.
    void markStale();
    void markCreaturesStale();
    void markSpawnsStale();

    const SpawnUses& spawnUses();
    // The creatures that carry `item`, looked up over every creature now.
    ItemCarriers carriersOf(std::int32_t item) const;

signals:
    void staled();

private:
    const Creatures& creatures_;
    const Spawns& spawns_;
    SpawnUses spawnUses_;
    bool spawnUsesStale_ = true;
};

// The rows of a where-used list, each with its tooltip (the row's own text
// where none is given).
struct WhereUsedRows {
    QStringList texts;
    QStringList tips;
};

// A caption over a small list of the records that use the open one; a
// double click or Enter on a row asks for it to be opened.
class WhereUsedList : public QWidget {
    Q_OBJECT

public:
    // `fill` puts the rows for the page's open record; it runs at once when
    // `index` goes stale while the list is in sight, else when it comes in sight.
    WhereUsedList(const QString& objectName, const QString& caption, WhereUsed& index,
                  std::function<WhereUsedRows()> fill, QWidget* parent);

    // Shows the rows `fill` gives now.
    void refresh();
    QListWidget* list() const { return list_; }

signals:
    void rowChosen(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* caption_;
    QListWidget* list_;
    std::function<WhereUsedRows()> fill_;
    bool pending_ = false;
};

} // namespace ulv
