#pragma once
// The "Spawns" page: the spawn list and its actions on the left, the open
// entry's fields, messages and route points on the right. It is given the
// spawn store; it shows one entry of the store (the open entry), reads it
// back from the fields and asks the store to save the list.

#include "ui/EditorPage.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ulv {

class Spawns;
struct Spawn;

class RecordList;

class SpawnPage : public EditorPage {
    Q_OBJECT

public:
    explicit SpawnPage(Spawns& spawns, QWidget* parent = nullptr);

    // The entry open on the page, or null; the store owns it.
    Spawn* openRecord() const { return open_; }

    QAbstractButton* saveButton() const override;
    // The field of the open search tab.
    QLineEdit* searchField() const override;
    void reset() override;
    // The entries changed by "Confirmar" or made by "Novo" since the list
    // was loaded or written.
    UnsavedWork unsavedWork() const override;
    bool saveUnsavedWork() override;

private:
    struct Rows;

    // The buttons' handlers.
    void load();
    void openSelected();
    void confirm();
    void newSpawn();
    void saveList();
    // True when the list was written.
    bool writeList();
    // Notes that the entries in memory changed since the list was read or
    // written, or no longer did.
    void setListChanged(bool changed);

    // Record <-> fields, and the list from the store.
    void showRecord(const Spawn& record);
    void readRecord(Spawn& record);
    void clearRecord();
    void refillList();

    Spawns& spawns_;
    Spawn* open_ = nullptr;
    bool listChanged_ = false;

    // List group "Lista de Spawns": search tabs (no behaviour), actions, list
    QTabWidget* searchTabs_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
    QPushButton* newButton_ = nullptr;
    RecordList* list_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QPushButton* loadButton_ = nullptr;

    // Group "informações"
    QLineEdit* minuteGenerateEdit_ = nullptr;
    QLineEdit* maxNumMobEdit_ = nullptr;
    QLineEdit* minGroupEdit_ = nullptr;
    QLineEdit* maxGroupEdit_ = nullptr;
    QLineEdit* formationEdit_ = nullptr;
    QLineEdit* routeTypeEdit_ = nullptr;
    QLineEdit* leaderEdit_ = nullptr;
    QLineEdit* followerEdit_ = nullptr;
    // Group "Ações": the messages of a fight, a flight and a death ...
    QLineEdit* fightAction1Edit_ = nullptr;
    QLineEdit* fightAction2Edit_ = nullptr;
    QLineEdit* fightAction3Edit_ = nullptr;
    QLineEdit* fightAction4Edit_ = nullptr;
    QLineEdit* fleeAction1Edit_ = nullptr;
    QLineEdit* fleeAction2Edit_ = nullptr;
    QLineEdit* fleeAction3Edit_ = nullptr;
    QLineEdit* fleeAction4Edit_ = nullptr;
    QLineEdit* dieAction1Edit_ = nullptr;
    QLineEdit* dieAction2Edit_ = nullptr;
    QLineEdit* dieAction3Edit_ = nullptr;
    QLineEdit* dieAction4Edit_ = nullptr;
    // ... and the five route points
    QLineEdit* startXEdit_ = nullptr;
    QLineEdit* startYEdit_ = nullptr;
    QLineEdit* startRangeEdit_ = nullptr;
    QLineEdit* startWaitEdit_ = nullptr;
    QLineEdit* startActionEdit_ = nullptr;
    QLineEdit* segment1XEdit_ = nullptr;
    QLineEdit* segment1YEdit_ = nullptr;
    QLineEdit* segment1RangeEdit_ = nullptr;
    QLineEdit* segment1WaitEdit_ = nullptr;
    QLineEdit* segment1ActionEdit_ = nullptr;
    QLineEdit* segment2XEdit_ = nullptr;
    QLineEdit* segment2YEdit_ = nullptr;
    QLineEdit* segment2RangeEdit_ = nullptr;
    QLineEdit* segment2WaitEdit_ = nullptr;
    QLineEdit* segment2ActionEdit_ = nullptr;
    QLineEdit* segment3XEdit_ = nullptr;
    QLineEdit* segment3YEdit_ = nullptr;
    QLineEdit* segment3RangeEdit_ = nullptr;
    QLineEdit* segment3WaitEdit_ = nullptr;
    QLineEdit* segment3ActionEdit_ = nullptr;
    QLineEdit* destXEdit_ = nullptr;
    QLineEdit* destYEdit_ = nullptr;
    QLineEdit* destRangeEdit_ = nullptr;
    QLineEdit* destWaitEdit_ = nullptr;
    QLineEdit* destActionEdit_ = nullptr;
};

} // namespace ulv
