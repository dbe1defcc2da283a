#pragma once
// The "Spawns" page: the spawn list and its actions on the left, the open
// entry's fields, messages and route points on the right. It is given the
// spawn store; it shows one entry of the store (the open entry), reads it
// back from the fields and asks the store to save the list.

#include "spawns/Spawn.h"
#include "ui/EditorPage.h"
#include "ui/UndoStep.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace Ui {
class SpawnPage;
}

namespace ulv {

class Spawns;

class RecordList;

class SpawnPage : public EditorPage {
    Q_OBJECT

public:
    explicit SpawnPage(Spawns& spawns, QWidget* parent = nullptr);
    ~SpawnPage() override;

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
    // Opens entry `number` as a double click on its row does.
    void openEntry(int number);
    // Another program's changes, and the recovery file (see EditorPage).
    bool reloadFromDisk(const QStringList& files, bool ask) override;
    PageRecovery recoveryState() const override;
    void restoreRecovery(const PageRecovery& state) override;

private:
    // An edit of the entry: its field, its label, the length a user may
    // type, and the text the form starts with.
    struct EditRow {
        QLineEdit* edit;
        QString caption;
        int length;
        Field<Spawn> field;
        const char* initial;
    };

    // The buttons' handlers.
    void load();
    void openSelected();
    void confirm();
    void newSpawn();
    void saveList();
    // True when the list was written.
    bool writeList();
    // The search tabs: each opens the entry it finds, or says in the status
    // bar that there is none.
    void setUpSearch(const Ui::SpawnPage& form);
    void searchId(const QString& text);
    void searchStart(const QString& xText, const QString& yText);
    void searchName(SpawnName Spawn::*name, const QString& text);
    void openFoundRow(int row);
    // Notes that the entries in memory changed since the list was read or
    // written, or no longer did.
    void setListChanged(bool changed);

    // Whether the fields hold anything typed that the open entry does not:
    // a field that "Confirmar" would store differently, or could not store.
    // What "Limpar" or opening an entry put there is not typed.
    bool hasTypedEdits() const;
    // Before the open entry's fields are replaced by another entry or by
    // itself again: asks when they hold typed edits ("Salvar" confirms
    // them). False to stay.
    bool mayLeaveOpen();
    // What the question calls the open entry: "Spawn 3".
    QString openName() const;
    // Makes `record`, at list row `row`, the open entry and shows it.
    void setOpen(Spawn* record, int row);
    // The edits' texts, and those the page put there itself last.
    QStringList editTexts() const;
    void noteShownTexts();

    // The rows' edits from the form, and the texts they start with.
    void takeEdits();
    void showStartFields();
    // Record <-> fields, and the list from the store.
    void showRecord(const Spawn& record);
    void readRecord(Spawn& record) const;
    void clearRecord();
    void refillList();

    // ---- the history (UndoSpawns.cpp) ----
    using SpawnChange = RecordChange<int, Spawn>;
    // Pushes the step that took entry `number` from `before` to what it is
    // now; nothing when it did not change. An empty `text` names it after
    // the change.
    void pushStep(int number, const std::optional<Spawn>& before, QString text = QString());
    void applyImages(const std::vector<SpawnChange>& changes, bool undo);
    // "Limpar" as a step: the texts it took, and those the page had put there.
    void clearAsStep();
    void putTexts(const QStringList& texts, const QStringList& shown);
    // readRecord into the open entry; when a bad number stops it, what it
    // stored is pushed as a step before the error goes on.
    void readTypedIntoOpen();

    Spawns& spawns_;
    Spawn* open_ = nullptr;
    int openRow_ = -1; // the open entry's list row
    bool listChanged_ = false;
    QStringList shownTexts_;

    // List group "Lista de Spawns": search tabs, actions, list
    QTabWidget* searchTabs_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
    QPushButton* newButton_ = nullptr;
    RecordList* list_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QPushButton* loadButton_ = nullptr;

    // The entry's edits, one per keyword, in record order.
    std::vector<EditRow> rows_;
};

} // namespace ulv
