#pragma once
// The "Criaturas" page: the creature list and its actions on the left, the
// open creature's fields, equipment and drops on the right. It is given the
// creature store and the item-slot dialog; it shows one record of the store
// (the open creature), reads it back from the fields and asks the store to
// save or remove it.

#include "creatures/Mob.h"
#include "ui/EditorPage.h"
#include "ui/UndoStep.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ulv {

class Creatures;

class ItemSlotDialog;
class RecordList;
class WhereUsed;
class WhereUsedList;

class CreaturePage : public EditorPage {
    Q_OBJECT

public:
    CreaturePage(Creatures& creatures, ItemSlotDialog& slotDialog, QWidget* parent = nullptr);

    // The creature open on the page, or null; the store owns it.
    Mob* openRecord() const { return open_; }

    QAbstractButton* saveButton() const override;
    QLineEdit* searchField() const override;
    void reset() override;
    // The creature's name goes into the search field, for "Load" and "Procurar".
    void prepareFile(const QString& path) override;
    // The creatures changed in memory and not written, and the open
    // creature when its fields hold typed edits; "Salvar todos" writes them.
    UnsavedWork unsavedWork() const override;
    void recountUnsavedWork() override;
    bool saveUnsavedWork() override;
    // Another program's changes, and the recovery file (see EditorPage).
    bool reloadFromDisk(const QStringList& files, bool ask) override;
    PageRecovery recoveryState() const override;
    void restoreRecovery(const PageRecovery& state) override;

    // How many creatures are changed in memory and not written: the rows
    // marked in the list.
    int unsavedCount() const { return static_cast<int>(marked_.size()); }

    // Another page changed these records in memory: the list marks them,
    // and the open creature's fields that hold no typed edit show its new
    // values.
    void showEditedElsewhere(const QStringList& keys);
    // Adds the list of the spawn entries that name the open creature
    // ("ListWhereUsedCreature", WhereUsedPages.cpp); a double click on one
    // asks for it with openSpawn.
    void showWhereUsed(WhereUsed& index);
    // Opens the creature under `key` as a double click on its row does.
    void openCreature(const QString& key);

signals:
    void openSpawn(int entry);
    // Load is about to free every record of the store.
    void loadStarted();
    // The page changed the records of `keys` in memory, created or removed
    // them; every record of the store when empty (after a Load).
    void recordsChanged(const QStringList& keys);

private:
    struct Rows;

    // The buttons' handlers.
    void load();
    // "Procurar", Enter in its field and the list's filter.
    void setUpSearch();
    void search();
    void openSelected();
    void newCreature();
    void deleteOpen();
    void saveOpen();
    void saveAll();
    // The two saves, true when everything they were to write was written.
    bool writeOpen();
    bool writeAll();
    // After a save of the open creature: the list follows a file written
    // under a new name.
    void followRename();
    void editMobIdSlot(QObject* sender);
    void editEquipSlot(QObject* sender);
    void editDropSlot(QObject* sender);

    // Record <-> fields. bindFieldEdits takes the bound edits from the
    // form; showStartFields shows what a new page shows.
    void bindFieldEdits();
    void showRecord(const Mob& record);
    void readRecord(Mob& record) const;
    void clearRecord();
    // The open creature changed elsewhere: each field the user did not type
    // into shows its new value.
    void showUntypedFields();
    void showStartFields();
    // Makes `record` the open creature. When that is another record, the
    // item-slot dialog drops its edit first, so it never writes into a record
    // that is gone or no longer open.
    void setOpen(Mob* record, const QString& key = QString());
    // Whether the fields hold anything typed that the open creature does
    // not: a field that "Salvar" would store differently, or could not store.
    bool hasTypedEdits() const;
    // Before the open creature's fields are replaced by another record or
    // by itself again: asks when they hold typed edits. False to stay.
    bool mayLeaveOpen();
    // Selects the open creature's row again after a "Cancelar".
    void selectOpenRow();
    // Marks the rows of the creatures changed in memory and not written,
    // as the store tells them, or those of `unsaved`.
    void refreshUnsavedMarks();
    void showUnsavedMarks(QSet<QString> unsaved);
    // The list's row whose text is `entry`, the first when there are more,
    // or -1. The rows are found by their texts through an index made again
    // when first asked after rows came or went.
    int rowOf(const QString& entry) const;

    // ---- the history (UndoCreatures.cpp) ----
    using CreatureChange = RecordChange<std::string, Mob>;
    // Where the file of a deleted creature went.
    enum class FileFate { none, trash, forGood };
    // The creatures under `keys` as they are now (none where there is no
    // record), with their list rows: the before images of a step.
    std::vector<CreatureChange> imagesOf(std::initializer_list<std::string> keys) const;
    // Pushes the step that took `changes` from their before images to what
    // the records are now; nothing when none changed. `text` names it; an
    // empty one names it after its first change.
    // The creature shown after an undo is `undoFocus`, or the first changed.
    void pushStep(std::vector<CreatureChange> changes, QString text = QString(), std::string undoFocus = {});
    // "Deletar": its undo puts the file back from the trash.
    void pushDeleteStep(std::vector<CreatureChange> changes, FileFate fate);
    // readRecord into the open creature; when a bad number stops it, what
    // it stored is pushed as a step before the error goes on.
    void readTypedIntoOpen(std::vector<CreatureChange>& step);
    void applyImages(const std::vector<CreatureChange>& changes, bool undo, const std::string& undoFocus);
    void putImage(const CreatureChange& change, const std::optional<Mob>& image);
    void undoDelete(const CreatureChange& change, FileFate fate);
    void redoDelete(const CreatureChange& change, FileFate fate);
    // After an undo or redo: the creature the step changed becomes the open
    // one, unless the fields hold typed edits, which stay as they are.
    void showChanged(const std::string& key, bool typed);
    // The item-slot dialog's "Salvar" as a step.
    void noteSlotBefore();
    void pushSlotStep();

    Creatures& creatures_;
    ItemSlotDialog& slotDialog_;
    WhereUsedList* whereUsed_ = nullptr;
    std::vector<CreatureChange> slotBefore_;
    Mob* open_ = nullptr;
    QString openKey_; // the open creature's list entry
    Mob shown_;       // the open creature as its fields last showed it
    // The entries marked as changed and not written.
    QSet<QString> marked_;
    mutable QHash<QString, int> rowsByText_;
    mutable bool rowsByTextStale_ = true;

    // List group "Lista de criaturas" and its actions
    QLineEdit* searchEdit_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* saveAllButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* newButton_ = nullptr;
    RecordList* list_ = nullptr;
    QLineEdit* newNameEdit_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* loadButton_ = nullptr;

    // Group "Informações"
    QPushButton* mobIdButton_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* raceEdit_ = nullptr;
    QLineEdit* merchantEdit_ = nullptr;
    QLineEdit* classIdEdit_ = nullptr;
    QLineEdit* questEdit_ = nullptr;
    QLineEdit* goldEdit_ = nullptr;
    QLineEdit* expEdit_ = nullptr;
    QLineEdit* savePosXEdit_ = nullptr;
    QLineEdit* savePosYEdit_ = nullptr;

    // Group "Combate" with its inner groups
    QLineEdit* conditionFlagEdit_ = nullptr;
    QLineEdit* levelEdit_ = nullptr;
    QLineEdit* defenseEdit_ = nullptr;
    QLineEdit* damageEdit_ = nullptr;
    QLineEdit* attackSpeedEdit_ = nullptr;
    QLineEdit* runSpeedEdit_ = nullptr;
    QLineEdit* saveManaEdit_ = nullptr;
    QLineEdit* regenHpEdit_ = nullptr;
    QLineEdit* regenMpEdit_ = nullptr;
    QLineEdit* hpEdit_ = nullptr;
    QLineEdit* maxHpEdit_ = nullptr;
    QLineEdit* mpEdit_ = nullptr;
    QLineEdit* maxMpEdit_ = nullptr;
    QLineEdit* resist1Edit_ = nullptr;
    QLineEdit* resist2Edit_ = nullptr;
    QLineEdit* resist3Edit_ = nullptr;
    QLineEdit* resist4Edit_ = nullptr;
    QLineEdit* skill1Edit_ = nullptr;
    QLineEdit* skill2Edit_ = nullptr;
    QLineEdit* skill3Edit_ = nullptr;
    QLineEdit* skill4Edit_ = nullptr;
    std::array<QLineEdit*, 4> conditionEdits_{}; // bound to nothing

    // Group "Pontos"
    QLineEdit* strEdit_ = nullptr;
    QLineEdit* intEdit_ = nullptr;
    QLineEdit* dexEdit_ = nullptr;
    QLineEdit* conEdit_ = nullptr;
    QLineEdit* habilityBonusEdit_ = nullptr;
    QLineEdit* special1Edit_ = nullptr;
    QLineEdit* special2Edit_ = nullptr;
    QLineEdit* special3Edit_ = nullptr;
    QLineEdit* special4Edit_ = nullptr;
    QLineEdit* masterBonusEdit_ = nullptr;
    QLineEdit* learnEdit_ = nullptr;
    QLineEdit* skillBonusEdit_ = nullptr;

    // The item-slot buttons: dropButtons_[k] is Invent_<k+1> (Tag k),
    // equipButtons_[k] is Equip_<k+1> (Tag k).
    std::array<QPushButton*, 64> dropButtons_{};
    std::array<QPushButton*, 15> equipButtons_{};
};

} // namespace ulv
