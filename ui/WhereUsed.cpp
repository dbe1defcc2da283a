#include "ui/WhereUsed.h"

#include "creatures/Creatures.h"
#include "spawns/Spawns.h"
#include "ui/RecordList.h"

#include <QTimer>
#include <QVBoxLayout>

namespace ulv {

WhereUsed::WhereUsed(const Creatures& creatures, const Spawns& spawns, QObject* parent)
    : QObject(parent), creatures_(creatures), spawns_(spawns)
{
}

void WhereUsed::markStale()
{
    spawnUsesStale_ = true;
    emit staled();
}

void WhereUsed::markCreaturesStale()
{
    emit staled();
}

void WhereUsed::markSpawnsStale()
{
    spawnUsesStale_ = true;
    emit staled();
}

const SpawnUses& WhereUsed::spawnUses()
{
    if (spawnUsesStale_) {
        spawnUses_.clear();
        for (const auto& [number, entry] : spawns_.entries())
            spawnUses_.add(number, *entry);
        spawnUsesStale_ = false;
    }
    return spawnUses_;
}

ItemCarriers WhereUsed::carriersOf(std::int32_t item) const
{
    ItemCarriers carriers(item);
    for (const auto& [key, record] : creatures_.records())
        carriers.add(key, *record);
    return carriers;
}

WhereUsedList::WhereUsedList(const QString& objectName, const QString& caption, WhereUsed& index,
                             std::function<WhereUsedRows()> fill, QWidget* parent)
    : QWidget(parent), caption_(new QLabel(caption, this)), list_(new QListWidget(this)), fill_(std::move(fill))
{
    list_->setObjectName(objectName);
    caption_->setBuddy(list_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(caption_);
    layout->addWidget(list_);
    openRowsOf(list_, [this] {
        if (const int row = selectedRow(list_); row >= 0)
            emit rowChosen(row);
    });
    // An edit goes stale in the middle of its handler: the rows are made
    // once it is over, with the stores as it left them.
    connect(&index, &WhereUsed::staled, this, [this] {
        if (pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                refresh();
        });
    });
}

void WhereUsedList::refresh()
{
    pending_ = false;
    list_->clear();
    const WhereUsedRows rows = fill_();
    // Made whole before they join the list: an item made inside the list
    // costs time that grows with the rows already there, tens of thousands
    // for an item that many creatures carry.
    for (int i = 0; i < rows.texts.size(); ++i) {
        auto* row = new QListWidgetItem(rows.texts[i]);
        row->setToolTip(i < rows.tips.size() ? rows.tips[i] : rows.texts[i]);
        list_->addItem(row);
    }
}

void WhereUsedList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (pending_)
        refresh();
}

} // namespace ulv
