// The where-used lists of the creature and item pages: built in code, under
// each page's own controls, so that the forms keep their layout.

#include "creatures/Creatures.h"
#include "items/Items.h"
#include "ui/ItemListBox.h"
#include "ui/CodePageText.h"
#include "ui/CreaturePage.h"
#include "ui/ItemPage.h"
#include "ui/RecordList.h"
#include "ui/WhereUsed.h"

#include <memory>
#include <vector>

namespace ulv {

namespace {

// At the foot of the record list's column, in room the list gives up: the
// page keeps its designed size, and in a larger window the box moves down
// and widens with what lies under the list.
void placeUnderList(QListWidget& list, WhereUsedList& box)
{
    constexpr int kHeight = 100;
    constexpr int kGap = 4;
    box.setParent(list.parentWidget());
    QRect place = list.geometry();
    box.setGeometry(place.left(), place.bottom() + 1 - kHeight, place.width(), kHeight);
    place.setHeight(place.height() - kHeight - kGap);
    list.setGeometry(place);
}

QString roleText(SpawnRole role)
{
    return role == SpawnRole::leader ? QStringLiteral("líder") : QStringLiteral("seguidor");
}

// The slot as its button on the creature page numbers it: Equip_N is
// equip[N], Invent_N is inventory[N - 1]. Short, for the narrow column;
// the row's tooltip says it whole.
QString slotText(SlotGroup group, int slot, bool whole)
{
    if (group == SlotGroup::equip)
        return (whole ? QStringLiteral("equipamento %1") : QStringLiteral("equip. %1")).arg(slot);
    return (whole ? QStringLiteral("inventário %1") : QStringLiteral("inv. %1")).arg(slot + 1);
}

} // namespace

void CreaturePage::showWhereUsed(WhereUsed& index)
{
    auto entries = std::make_shared<std::vector<int>>();
    whereUsed_ = new WhereUsedList(
        QStringLiteral("ListWhereUsedCreature"), QStringLiteral("Usada em:"), index,
        [this, &index, entries] {
            WhereUsedRows rows;
            entries->clear();
            if (!open_)
                return rows;
            for (const auto& [entry, role] : index.spawnUses().of(toCp1252(openKey_))) {
                rows.texts << QStringLiteral("Spawn %1 (%2)").arg(entry).arg(roleText(role));
                entries->push_back(entry);
            }
            return rows;
        },
        this);
    placeUnderList(*list_, *whereUsed_);
    connect(whereUsed_, &WhereUsedList::rowChosen, this, [this, entries](int row) {
        if (row < static_cast<int>(entries->size()))
            emit openSpawn((*entries)[static_cast<std::size_t>(row)]);
    });
    whereUsed_->refresh();
}

void CreaturePage::openCreature(const QString& key)
{
    const QList<QListWidgetItem*> rows = list_->findItems(key, Qt::MatchExactly);
    if (rows.isEmpty())
        return;
    list_->setCurrentItem(rows.front());
    list_->openSelected();
}

void ItemPage::showWhereUsed(WhereUsed& index)
{
    auto keys = std::make_shared<QStringList>();
    whereUsed_ = new WhereUsedList(
        QStringLiteral("ListWhereUsedItem"), QStringLiteral("Carregado por:"), index,
        [this, &index, keys] {
            WhereUsedRows rows;
            keys->clear();
            if (!open_)
                return rows;
            const ItemCarriers carriers = index.carriersOf(open_->number);
            for (const auto& [creature, group, slot] : carriers.found()) {
                const QString key = fromCp1252(creature);
                rows.texts << QStringLiteral("%1 (%2)").arg(key, slotText(group, slot, false));
                rows.tips << QStringLiteral("%1, %2").arg(key, slotText(group, slot, true));
                *keys << key;
            }
            return rows;
        },
        this);
    placeUnderList(*list_, *whereUsed_);
    connect(whereUsed_, &WhereUsedList::rowChosen, this, [this, keys](int row) {
        if (row < keys->size())
            emit openCreature(keys->at(row));
    });
    whereUsed_->refresh();
}

} // namespace ulv
