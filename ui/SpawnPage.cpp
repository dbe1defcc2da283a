// The "Spawns" page: the spawn list and its actions on the left, one entry's
// fields, messages and route points on the right (their binding to the entry
// is in SpawnBindings.cpp).

#include "ui/SpawnPage.h"

#include "platform/CodePage.h"
#include "platform/FixedText.h"
#include "platform/Numbers.h"
#include "spawns/SaveRuleReasons.h"
#include "spawns/Spawns.h"
#include "ui/Binding.h"
#include "ui/Busy.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/ListFilter.h"
#include "ui/RecordList.h"
#include "ui/SaveConversation.h"
#include "ui_SpawnPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ulv {
namespace {

const std::string kSpawnListPath = Spawns::kDefaultPath;

// "NPCGener.txt não pôde ser lido: <why>.", the list named without its folder.
QString unreadableText(const Spawns& store)
{
    const std::string name = store.path().substr(store.path().find_last_of('/') + 1);
    return QStringLiteral("%1 não pôde ser lido: %2.")
        .arg(fromCp1252(name), QString::fromUtf8(store.unreadableReason()));
}

// The lines of the file that a save would not write back as they stand,
// as 'ulv spawns check' gives them: how many, the first few; empty when
// there are none.
QString changedLinesText(const Spawns& store)
{
    constexpr std::size_t kListed = 5;
    const std::vector<SpawnLineNote>& notes = store.lineNotes();
    if (notes.empty())
        return {};
    QString text =
        notes.size() == 1
            ? QStringLiteral("1 linha do arquivo seria perdida ou mudada ao salvar:\n")
            : QStringLiteral("%1 linhas do arquivo seriam perdidas ou mudadas ao salvar:\n").arg(notes.size());
    for (std::size_t i = 0; i < notes.size() && i < kListed; ++i)
        text += QStringLiteral("linha %1: %2\n")
                    .arg(notes[i].line)
                    .arg(QString::fromStdString(shownSpawnLineNote(notes[i])));
    if (notes.size() > kListed)
        text += QStringLiteral("… e mais %1.\n").arg(notes.size() - kListed);
    return text;
}

// Before a save that would leave entries out of the file: how many, the
// first few with their reasons, as 'ulv spawns check' gives them; and the
// lines it would drop or change. Empty when every entry passes the save test
// and the file has no such line.
QString droppedEntriesQuestion(const Spawns& store)
{
    constexpr int kListed = 5;
    const QString changedLines = changedLinesText(store);
    QStringList listed;
    int dropped = 0;
    for (const auto& [number, spawn] : store.entries()) {
        if (passesSaveTest(*spawn))
            continue;
        if (++dropped <= kListed)
            listed.append(QStringLiteral("#%1: %2").arg(number).arg(QString::fromUtf8(saveTestReasonText(*spawn))));
    }
    if (dropped == 0)
        return changedLines.isEmpty() ? QString() : changedLines + QStringLiteral("Salvar mesmo assim?");
    const int kept = static_cast<int>(store.entries().size()) - dropped;
    QString text = dropped == 1
                       ? QStringLiteral("1 entrada não passa no teste de salvar e não seria gravada:\n")
                       : QStringLiteral("%1 entradas não passam no teste de salvar e não seriam gravadas:\n").arg(dropped);
    text += listed.join(QLatin1Char('\n'));
    if (dropped > kListed)
        text += QStringLiteral("\n… e mais %1.").arg(dropped - kListed);
    if (!changedLines.isEmpty())
        text += QLatin1Char('\n') + changedLines.chopped(1);
    text += QStringLiteral("\nGravar as outras %1 mesmo assim?").arg(kept);
    return text;
}

const QString kPlaceholderRow = QStringLiteral("0 - ( 2096, 2096 )[AAAAAAAAAAAAAAAA]");

// The search fields, with the text each starts with.
const struct {
    const char* name;
    const char* text;
} kSearchFields[] = {
    {"SearchSpawnId", "0"}, {"SearchSpawnX", "x"}, {"SearchSpawnY", "y"}, {"SearchSpawnLeader", ""}, {"SearchSpawnFollower", ""},
};

// "%i|( %d, %d )|[%s, %s]": position, start position, leader and follower.
QString listLine(int position, const Spawn& record)
{
    const std::string line = std::to_string(position) + "|( " + std::to_string(record.StartX) + ", " +
                             std::to_string(record.StartY) + " )|[" + getFixed(record.Leader) + ", " +
                             getFixed(record.Follower) + "]";
    return fromCp1252(line);
}

// Four search tabs share the narrow list column: little padding keeps every
// caption whole.
void tightenTabs(QTabWidget* pages)
{
    pages->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
}

} // namespace

// ---- page construction ----------------------------------------------------

// The form lays the controls out; the rows take the edits from it, and the
// page starts as reset() leaves it.
SpawnPage::SpawnPage(Spawns& spawns, QWidget* parent) : EditorPage(parent), spawns_(spawns)
{
    Ui::SpawnPage form;
    form.setupUi(this);
    takeEdits();
    searchTabs_ = form.SpawnSearchPages;
    tightenTabs(searchTabs_);
    saveButton_ = form.SaveSpawn;
    clearButton_ = form.ClearSpawn;
    confirmButton_ = form.Confirm;
    newButton_ = form.NewSpawn;
    list_ = form.ListBoxSpawn;
    list_->setLook(RecordList::Look::Teal);
    countLabel_ = form.Label74;
    loadButton_ = form.LoaderSpawn;
    reset();
    setUpSearch(form);

    connectClicked(loadButton_, this, &SpawnPage::load);
    list_->onOpen([this] { openSelected(); });
    connectClicked(confirmButton_, this, &SpawnPage::confirm);
    connectClicked(newButton_, this, &SpawnPage::newSpawn);
    connectClicked(saveButton_, this, &SpawnPage::saveList);
    connectClicked(clearButton_, this, &SpawnPage::clearAsStep);
    // The list is as its file holds it where the history was last cleared
    // (a Load) or written.
    connect(&undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) { setListChanged(!clean); });
}

SpawnPage::~SpawnPage() = default;

// A large list goes into the box in one batch, without a repaint per line.
void SpawnPage::refillList()
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(spawns_.entries().size()));
    for (const auto& [number, spawn] : spawns_.entries())
        lines.append(listLine(static_cast<int>(lines.size()), *spawn));
    list_->setUpdatesEnabled(false);
    list_->clear();
    list_->addItems(lines);
    list_->setUpdatesEnabled(true);
    countLabel_->setText(QString::number(list_->count()));
}

// The texts the page was built with, the list's placeholder row and no
// entry open.
void SpawnPage::reset()
{
    undoStack().clear();
    open_ = nullptr;
    openRow_ = -1;
    setListChanged(false);
    list_->clear();
    list_->clearFilter();
    list_->addItem(kPlaceholderRow);
    countLabel_->setText(QStringLiteral("0"));
    loadButton_->setText(QStringLiteral("Load"));
    showStartFields();
    for (const auto& field : kSearchFields)
        searchTabs_->findChild<QLineEdit*>(QString::fromLatin1(field.name))->setText(QString::fromLatin1(field.text));
}

// ---- list actions --------------------------------------------------------

// Loading destroys every record, so the open entry is forgotten: "Confirmar"
// does nothing until an entry is opened or created again.
void SpawnPage::load()
{
    if (!askToDropUnsaved({this}))
        return;
    undoStack().clear();
    open_ = nullptr;
    openRow_ = -1;
    setListChanged(false);
    {
        Busy busy(window(), QStringLiteral("Carregando spawns…"));
        spawns_.load(kSpawnListPath, true, busy.progress());
        loadButton_->setText(QStringLiteral("ReLoader"));
        refillList();
    }
    emit loaded();
    if (!spawns_.unreadableReason().empty())
        showMessage(unreadableText(spawns_));
    if (!spawns_.interruptedSave().empty())
        showMessage(QString::fromStdString(spawns_.interruptedSave()));
    if (!spawns_.backupProblem().empty())
        showMessage(QString::fromStdString(spawns_.backupProblem()));
}

void SpawnPage::openSelected()
{
    const int row = list_->selectedRow();
    if (row < 0)
        return;
    Spawn* record = spawns_.find(row);
    if (!record) {
        showMessage(QStringLiteral("Spawn: ") + list_->item(row)->text() + QStringLiteral(" não identificado."));
        return;
    }
    if (mayLeaveOpen())
        setOpen(record, row);
}

void SpawnPage::openEntry(int number)
{
    if (number < 0 || number >= list_->count())
        return;
    list_->setCurrentRow(number);
    list_->openSelected();
}

// A "Salvar" to the question refilled the list: the row is selected again.
void SpawnPage::setOpen(Spawn* record, int row)
{
    if (list_->selectedRow() != row)
        list_->setCurrentRow(row);
    open_ = record;
    openRow_ = row;
    showRecord(*record);
    noteShownTexts();
}

bool SpawnPage::mayLeaveOpen()
{
    if (!hasTypedEdits())
        return true;
    const QString question = QStringLiteral("As alterações de %1 não foram salvas.").arg(openName());
    if (askToDrop(question, [this] {
            confirm();
            return true;
        }))
        return true;
    if (openRow_ >= 0 && openRow_ < list_->count())
        list_->setCurrentRow(openRow_);
    return false;
}

QString SpawnPage::openName() const
{
    return QStringLiteral("Spawn %1").arg(openRow_);
}

QStringList SpawnPage::editTexts() const
{
    QStringList texts;
    for (const EditRow& row : rows_)
        texts.append(row.edit->text());
    return texts;
}

void SpawnPage::noteShownTexts()
{
    shownTexts_ = editTexts();
}

bool SpawnPage::hasTypedEdits() const
{
    if (!open_ || editTexts() == shownTexts_)
        return false;
    Spawn typed = *open_;
    try {
        readRecord(typed);
    } catch (const std::exception&) {
        return true; // a text that is not a number is typed, and "Confirmar" would stop at it
    }
    return std::ranges::any_of(rows_, [&](const EditRow& row) { return fieldText(row.field, typed) != fieldText(row.field, *open_); });
}

// A text that is not a number stops the read with the fields before it
// stored: the entry has changed all the same.
void SpawnPage::confirm()
{
    if (!open_)
        return;
    const Spawn before = *open_;
    readTypedIntoOpen();
    pushStep(openRow_, before);
    setListChanged(listChanged_ || std::memcmp(&before, open_, sizeof before) != 0);
    refillList();
}

// The new line shows "???" for the names until the next refill.
void SpawnPage::newSpawn()
{
    if (!mayLeaveOpen())
        return;
    Spawn* record = spawns_.newSpawn();
    if (!record) {
        showMessage(QStringLiteral("Houve um erro ao tentar criar"));
        return;
    }
    list_->addItem(QStringLiteral("%1|( 0, 0 )|[???, ???]").arg(list_->count()));
    const int added = list_->count() - 1;
    list_->setCurrentRow(added);
    list_->scrollToItem(list_->item(added));
    setOpen(record, added);
    pushStep(added, std::nullopt, QStringLiteral("Novo: Spawn %1").arg(added));
    setListChanged(true);
}

void SpawnPage::saveList()
{
    writeList();
}

// Writes the entries as they stand in memory; the page is not read first.
bool SpawnPage::writeList()
{
    if (!spawns_.unreadableReason().empty()) {
        showMessage(unreadableText(spawns_) +
                         QStringLiteral(" Ele não será substituído até que um Load o leia; nada foi salvo."));
        return false;
    }
    WriteSteps steps;
    steps.changedOnDisk = [this](const Progress&) {
        return spawns_.changedOnDisk() ? QStringList{fromCp1252(spawns_.path())} : QStringList{};
    };
    steps.write = [this]() -> WriteOutcome {
        if (const QString question = droppedEntriesQuestion(spawns_); !question.isEmpty() && !askYesNo(question))
            return notWritten();
        const Counted written = spawns_.save();
        const std::string& path = spawns_.path().empty() ? kSpawnListPath : spawns_.path();
        if (!written.ok)
            return notWritten(QStringLiteral("Não foi possível salvar %1: %2.")
                                  .arg(fromCp1252(path), QString::fromStdString(spawns_.lastError())));
        // In place, but the disk did not confirm it: said as what it is.
        if (!spawns_.lastError().empty())
            return wrote(QStringLiteral("%1 gravado.").arg(fromCp1252(path)),
                         QStringLiteral("Saved %1 spawns.!\n%2 %3.")
                             .arg(QString::number(written.count), fromCp1252(path),
                                  QString::fromStdString(spawns_.lastError())));
        return wrote(QStringLiteral("%1 gravado.").arg(fromCp1252(path)), QStringLiteral("Saved %1 spawns.!").arg(written.count));
    };
    const bool written = writeUnderLock(*this, spawns_, steps);
    if (written) {
        undoStack().setClean();
        setListChanged(false);
    }
    return written;
}

// The typed edits of the open entry belong to the list: "Salvar" confirms
// them and writes the list.
UnsavedWork SpawnPage::unsavedWork() const
{
    UnsavedWork work;
    if (listChanged_) {
        work.what = QStringLiteral("a lista de spawns");
    } else if (hasTypedEdits()) {
        work.what = openName();
        work.alone = QStringLiteral("As alterações de %1 não foram salvas.").arg(openName());
    }
    return work;
}

bool SpawnPage::saveUnsavedWork()
{
    if (hasTypedEdits())
        confirm();
    return writeList();
}

void SpawnPage::setListChanged(bool changed)
{
    if (changed == listChanged_)
        return;
    listChanged_ = changed;
    emit unsavedWorkChanged();
}

// ---- search ----------------------------------------------------------------

// Each search tab's "procurar", and Enter in its fields; the filter above
// the list.
void SpawnPage::setUpSearch(const Ui::SpawnPage& form)
{
    addFilterField(list_, QStringLiteral("EditFilterSpawns"));
    const auto onSearch = [this](QPushButton* button, std::initializer_list<QLineEdit*> fields, auto search) {
        connectGuarded(button, &QAbstractButton::clicked, this, search);
        for (QLineEdit* field : fields)
            connect(field, &QLineEdit::returnPressed, button, &QAbstractButton::click);
    };
    onSearch(form.SearchSpawnIdButton, {form.SearchSpawnId}, [this, id = form.SearchSpawnId] { searchId(id->text()); });
    onSearch(form.SearchSpawnPosButton, {form.SearchSpawnX, form.SearchSpawnY},
             [this, x = form.SearchSpawnX, y = form.SearchSpawnY] { searchStart(x->text(), y->text()); });
    onSearch(form.SearchSpawnLeaderButton, {form.SearchSpawnLeader},
             [this, leader = form.SearchSpawnLeader] { searchName(&Spawn::Leader, leader->text()); });
    onSearch(form.SearchSpawnFollowerButton, {form.SearchSpawnFollower},
             [this, follower = form.SearchSpawnFollower] { searchName(&Spawn::Follower, follower->text()); });
}

namespace {

// The number a search field holds, white space around it allowed.
std::optional<int> searchedNumber(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

QString notANumber(const QString& text)
{
    return QStringLiteral("\"%1\" não é um número.").arg(text);
}

} // namespace

void SpawnPage::searchId(const QString& text)
{
    const std::optional<int> number = searchedNumber(text);
    if (!number) {
        emit notice(notANumber(text));
        return;
    }
    if (!spawns_.find(*number)) {
        emit notice(QStringLiteral("Nenhum spawn com o id %1.").arg(*number));
        return;
    }
    openFoundRow(*number);
}

// Entries that start at the same place are found in turn, one per click.
void SpawnPage::searchStart(const QString& xText, const QString& yText)
{
    const std::optional<int> x = searchedNumber(xText);
    const std::optional<int> y = searchedNumber(yText);
    if (!x || !y) {
        emit notice(notANumber(x ? yText : xText));
        return;
    }
    const int found = spawns_.findNext(list_->selectedRow(),
                                       [&](const Spawn& spawn) { return spawn.StartX == *x && spawn.StartY == *y; });
    if (found < 0) {
        emit notice(QStringLiteral("Nenhum spawn começa em (%1, %2).").arg(*x).arg(*y));
        return;
    }
    openFoundRow(found);
}

// The next entry whose leader (or follower) is the name exactly or, when
// no entry's is, the next one whose differs from it only in case; one per click.
void SpawnPage::searchName(SpawnName Spawn::*name, const QString& text)
{
    const int after = list_->selectedRow();
    const std::string wanted = toCp1252(text);
    int found = spawns_.findNext(after, [&](const Spawn& spawn) { return getFixed(spawn.*name) == wanted; });
    if (found < 0)
        found = spawns_.findNext(after, [&](const Spawn& spawn) {
            return fromCp1252(getFixed(spawn.*name)).compare(text, Qt::CaseInsensitive) == 0;
        });
    if (found < 0) {
        const QString role = name == &Spawn::Leader ? QStringLiteral("líder") : QStringLiteral("seguidor");
        emit notice(QStringLiteral("Nenhum spawn com o %1 \"%2\".").arg(role, text));
        return;
    }
    openFoundRow(found);
}

// The entry's row, opened as a double click opens it.
void SpawnPage::openFoundRow(int row)
{
    if (row >= list_->count())
        return;
    emit notice(QString());
    list_->setCurrentRow(row);
    list_->scrollToItem(list_->item(row));
    openSelected();
}

QAbstractButton* SpawnPage::saveButton() const
{
    return saveButton_;
}

// The spawn page searches on the field of its open search tab.
QLineEdit* SpawnPage::searchField() const
{
    return searchTabs_->currentWidget()->findChild<QLineEdit*>();
}

} // namespace ulv
