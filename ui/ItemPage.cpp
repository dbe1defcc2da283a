// The "Itemlist" page: the item list and its actions on the left; one item's
// fields, its adds and its equipment positions on the right; and the
// input/output box that chooses and loads the list file. Adds and positions
// change the open record at once, the fields only through "Confirmar".

#include "ui/ItemPage.h"

#include "items/Effects.h"
#include "items/ItemFields.h"
#include "items/Items.h"
#include "platform/CodePage.h"
#include "platform/ControlText.h"
#include "ui/Binding.h"
#include "ui/Busy.h"
#include "ui/Choosers.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/ItemAddsBox.h"
#include "ui/ItemListBox.h"
#include "ui/ItemLoadBox.h"
#include "ui/ItemPositionsBox.h"
#include "ui/ListFilter.h"
#include "ui/Messages.h"
#include "ui/SaveConversation.h"
#include "ui/WhereUsed.h"
#include "ui_ItemPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace ulv {
namespace {

constexpr int kNameLength = 27;
// What a new page shows in the list and the name field.
const QString kPlaceholderRow = QStringLiteral("1760 - alma_do_unicormio");
const QString kNameStart = QStringLiteral("Item_Name");

// ---- texts between the widgets and the store ------------------------------

// The list file's path is a path of this system, not an 8-bit data text.
std::string toPath(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

QString fromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A space or a comma would split the name into two columns of the list file,
// and a line feed would end its line.
bool isValidItemName(const std::string& name)
{
    return name.find_first_of(" ,\n") == std::string::npos;
}

using ItemRow = Row<ItemPage, ItemField>;

// A name from the list as a question shows it: controls written out.
QString shownName(const std::string& name)
{
    return QString::fromStdString(escapeControlText(fromCp1252(name).toStdString()));
}

// Before "Salvar" writes the server's layout: the items that would lose a
// field there (a meshId, for which it has no column), the first few named
// as their rows show them, with what each would lose. Empty when none
// would lose one, and when an item cannot go into that layout at all: the
// save then refuses and says why.
QString readLayoutLossQuestion(const Items& items)
{
    constexpr int kListed = 5;
    QStringList listed;
    int losing = 0;
    std::vector<ReadLayoutFault> faults;
    for (const auto& [key, item] : items.items()) {
        const std::vector<std::string> lost = readLayoutLosses(item, faults);
        if (!faults.empty())
            return QString();
        if (lost.empty() || ++losing > kListed)
            continue;
        QStringList fields;
        for (const std::string& name : lost) {
            QString text = QString::fromStdString(name);
            for (const ItemField& field : kItemFields)
                if (field.name == name && !field.isText())
                    text += QLatin1Char(' ') + QString::number(field.get(item));
            fields.append(text);
        }
        listed.append(QStringLiteral("%1 - [%2]: %3").arg(item.number).arg(shownName(item.name), fields.join(", ")));
    }
    if (losing == 0)
        return QString();
    QString text =
        losing == 1
            ? QStringLiteral("1 item perderia, no layout do servidor, campos que ele não guarda:\n")
            : QStringLiteral("%1 itens perderiam, no layout do servidor, campos que ele não guarda:\n").arg(losing);
    text += listed.join(QLatin1Char('\n'));
    if (losing > kListed)
        text += QStringLiteral("\n… e mais %1.").arg(losing - kListed);
    return text + QStringLiteral("\nGravar mesmo assim?");
}

} // namespace

// The numbers above the type and effect boxes, then those below, in the order
// the page shows and reads them. The tables name the page's private edits, so
// they belong to the page.
struct ItemPage::Rows {
    static const auto& beforeKinds()
    {
        static const ItemRow rows[] = {
            {&ItemPage::meshIdEdit_, "item_meshid", "Mesh id", 5, itemField<&Item::meshId>()},
            {&ItemPage::transformEdit_, "item_transform", "Transforme", kNoLimit, itemField<&Item::transform>()},
            {&ItemPage::goldEdit_, "item_gold", "Gold", kNoLimit, itemField<&Item::gold>()},
        };
        return rows;
    }

    static const auto& afterKinds()
    {
        static const ItemRow rows[] = {
            {&ItemPage::reqLevelEdit_, "item_req_lvl", "Level", kNoLimit, itemField<&Item::reqLevel>()},
            {&ItemPage::reqStrEdit_, "item_req_str", "Str", kNoLimit, itemField<&Item::reqStr>()},
            {&ItemPage::reqIntEdit_, "item_req_int", "Int", kNoLimit, itemField<&Item::reqInt>()},
            {&ItemPage::reqDexEdit_, "item_req_dex", "Dex", kNoLimit, itemField<&Item::reqDex>()},
            {&ItemPage::reqConsEdit_, "item_req_cons", "Cons", kNoLimit, itemField<&Item::reqCons>()},
        };
        return rows;
    }
};

// ---- page construction ---------------------------------------------------

// The form lays the controls out; the rows take the edits from it.
ItemPage::ItemPage(Items& items, Effects& effects, QWidget* parent)
    : EditorPage(parent), items_(items), effects_(effects)
{
    Ui::ItemPage form;
    form.setupUi(this);
    bindEdits(*this, Rows::beforeKinds(), *this);
    bindEdits(*this, Rows::afterKinds(), *this);
    takeControls(form);

    list_->showRowsOf(items_);
    list_->addItem(kPlaceholderRow);
    nameEdit_->setMaxLength(kNameLength);
    const auto openItem = [this] { return open_; };
    const auto changed = [this](const Item& before, const QString& text) {
        pushStep(before, text);
        setListChanged(true);
    };
    positions_ = new ItemPositionsBox(form, this, openItem, changed);
    positionsGroup_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(positionsGroup_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit menuRequested(positionsGroup_->mapToGlobal(pos)); });
    loadBox_ = new ItemLoadBox(form, this, [this](const QString& start) { return chooseItemList(window(), start); });

    connectClicked(loadButton_, this, &ItemPage::openLoadBox);
    list_->onOpen([this] { openSelected(); });
    connectClicked(confirmButton_, this, &ItemPage::confirm);
    connectClicked(clearButton_, this, &ItemPage::clearAsStep);
    connectClicked(saveButton_, this, &ItemPage::saveList);
    setUpSearch(form);
    // The list is as its file holds it where the history was last cleared
    // (a load) or written.
    connect(&undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) { setListChanged(!clean); });
    adds_ = new ItemAddsBox(form, this, openItem, changed);
    connectClicked(loadBox_->okButton(), this, &ItemPage::loadList);
    connectClicked(loadBox_->cancelButton(), this, &ItemPage::closeLoadBox);

    // The box takes the keyboard while it is open, and gives it to the list
    // when it closes, so that a load and an Enter open the first item.
    connect(loadButton_, &QAbstractButton::clicked, this, [this] {
        if (loadBox_->isOpen())
            loadBox_->focusPath();
    });
    for (QPushButton* closing : {loadBox_->okButton(), loadBox_->cancelButton()})
        connect(closing, &QAbstractButton::clicked, this, [this] {
            if (!loadBox_->isOpen())
                list_->setFocus(Qt::OtherFocusReason);
        });
}

// The controls the handlers use, under names that say what they do.
void ItemPage::takeControls(const Ui::ItemPage& form)
{
    listGroup_ = form.item_GroupBox9;
    searchEdit_ = form.item_Editfind;
    confirmButton_ = form.item_SaveItem;
    clearButton_ = form.item_ClearItem;
    saveButton_ = form.item_SaveItemList;
    list_ = form.item_ListBox;
    countLabel_ = form.item_LabelStatusLoader;
    loadButton_ = form.item_LoaderItemList;
    itemGroup_ = form.item_GroupBox21;
    fieldsGroup_ = form.item_GroupBox24;
    nameEdit_ = form.item_name;
    typeCombo_ = form.item_Type_ComboBox1;
    effectCombo_ = form.item_Effect_ComboBox1;
    requirementsGroup_ = form.item_GroupBox26;
    classGroup_ = form.item_GroupBox27;
    positionsGroup_ = form.GroupBox9;
}

// ---- binding -------------------------------------------------------------

void ItemPage::showRecord(const Item& record)
{
    const QString name = fromCp1252(record.name);
    // A longer name from the file is shown whole, so "Confirmar" keeps it.
    nameEdit_->setMaxLength(std::max<int>(kNameLength, static_cast<int>(name.size())));
    nameEdit_->setText(name);
    showFields(*this, Rows::beforeKinds(), record);
    if (record.type >= 0 && record.type <= 7)
        typeCombo_->setCurrentIndex(record.type);
    if (record.effectType >= 0 && record.effectType <= 8)
        effectCombo_->setCurrentIndex(record.effectType);
    showFields(*this, Rows::afterKinds(), record);
    positions_->show(record.posMask);
    adds_->open(record);
    if (whereUsed_)
        whereUsed_->refresh();
}

// Each field takes its value right after its own conversion: a text that is
// not a number ends the read there, with the fields before it already stored.
// posMask and adds change at once when edited and are not read here.
void ItemPage::readRecord(Item& record) const
{
    checkTypedNumbers(*this, Rows::beforeKinds(), Rows::afterKinds());
    record.name = toCp1252(nameEdit_->text());
    readFields(*this, Rows::beforeKinds(), record);
    record.type = static_cast<std::int16_t>(typeCombo_->currentIndex());
    record.effectType = static_cast<std::int16_t>(effectCombo_->currentIndex());
    readFields(*this, Rows::afterKinds(), record);
}

void ItemPage::clearRecord()
{
    nameEdit_->setMaxLength(kNameLength);
    nameEdit_->clear();
    clearFields(*this, Rows::beforeKinds(), QStringLiteral("0"));
    clearFields(*this, Rows::afterKinds(), QStringLiteral("0"));
    typeCombo_->setCurrentIndex(0);
    effectCombo_->setCurrentIndex(0);
    positions_->show(0);
    adds_->clear();
    if (whereUsed_)
        whereUsed_->refresh();
}

void ItemPage::refillList(const Progress& progress)
{
    list_->refill(static_cast<int>(items_.items().size()), progress);
    countLabel_->setText(QString::number(list_->count()));
}

// The texts and choices the page was built with, the list's placeholder row
// and no item open. The effect names are read again with the next list.
void ItemPage::reset()
{
    undoStack().clear();
    open_ = nullptr;
    openRow_ = -1;
    setListChanged(false);
    effectsPending_ = true;
    closeLoadBox();
    loadBox_->reset();
    list_->dropKeptTexts();
    list_->clear();
    list_->clearFilter();
    list_->addItem(kPlaceholderRow);
    countLabel_->setText(QStringLiteral("0"));
    loadButton_->setText(QStringLiteral("Loader"));
    searchEdit_->setText(QStringLiteral("0"));
    clearRecord();
    nameEdit_->setText(kNameStart);
    for (QCheckBox* check : findChildren<QCheckBox*>())
        check->setChecked(false);
    adds_->reset();
}

// ---- list actions ----------------------------------------------------------

void ItemPage::openLoadBox()
{
    loadBox_->open();
    itemGroup_->setEnabled(false);
    listGroup_->setEnabled(false);
}

void ItemPage::loadList()
{
    const QString path = loadBox_->path();
    if (path.isEmpty()) {
        showMessage(QStringLiteral("forneça um directorio valido."));
        return;
    }
    if (!askToDropUnsaved({this}))
        return;
    undoStack().clear();
    items_.setSource(loadBox_->layout(), toPath(path));
    // The load frees every record, the open one included.
    open_ = nullptr;
    openRow_ = -1;
    list_->dropKeptTexts();
    int loaded = 0;
    // The effect names are read with the first list, under the same busy state.
    int effectNames = 0;
    {
        Busy busy(window(), QStringLiteral("Carregando a lista de itens…"));
        loaded = items_.load(busy.progress()).count;
        setListChanged(false);
        if (loaded >= 0) {
            refillList(busy.progress());
            if (effectsPending_)
                busy.run([&](const Progress&) { effectNames = effects_.read(); });
        }
    }
    if (loaded < 0) {
        // Nothing on the page may stand for a record that is gone.
        list_->clear();
        countLabel_->setText(QStringLiteral("0"));
        adds_->clear();
        showMessage(QStringLiteral("Ocorreu um Erro ao ler o arquivo."));
        return;
    }
    loadBox_->close();
    loadButton_->setText(QStringLiteral("ReLoader"));
    emit EditorPage::loaded();
    // A list refused for its size says so: the empty list would not tell why.
    if (items_.refusedForSize())
        showMessage(QStringLiteral("%1 não pôde ser lido: %2.")
                        .arg(fromPath(items_.path()), QString::fromStdString(items_.lastError())));

    if (effectsPending_) {
        if (effectNames < 1) {
            QString text = QStringLiteral("Ocorreu um erro ao ler o arquivo \"itemEffect.h\".");
            // A header refused for its size says so: nothing else would tell why.
            if (effects_.refusedForSize())
                text += QLatin1Char('\n') + QString::fromStdString(effects_.lastError());
            showMessage(text);
        } else {
            QStringList names;
            for (const auto& [name, number] : effects_.names())
                names.append(fromCp1252(name));
            adds_->setEffectNames(names);
            effectsPending_ = false;
        }
    }

    for (QGroupBox* box : {itemGroup_, fieldsGroup_, requirementsGroup_, classGroup_, listGroup_})
        box->setEnabled(true);
    clearRecord();
    open_ = nullptr;
}

void ItemPage::closeLoadBox()
{
    loadBox_->close();
    for (QGroupBox* box : {itemGroup_, fieldsGroup_, requirementsGroup_, classGroup_, listGroup_})
        box->setEnabled(true);
}

void ItemPage::openSelected()
{
    const int row = list_->selectedRow();
    if (row < 0)
        return;
    Item* record = items_.find(row);
    if (!record) {
        showMessage(QString::number(row) + QStringLiteral("Item: ") + list_->item(row)->text() +
                    QStringLiteral(" não identificado."));
        return;
    }
    if (!mayLeaveOpen())
        return;
    // A "Salvar" to the question refilled the list: the row is selected again.
    if (list_->selectedRow() != row)
        list_->setCurrentRow(row);
    open_ = record;
    openRow_ = row;
    showRecord(*record);
    noteShownTexts();
}

void ItemPage::showOpen(int key)
{
    Item* record = key >= 0 && key < list_->count() ? items_.find(key) : nullptr;
    open_ = record;
    openRow_ = record ? key : -1;
    if (!record) {
        list_->setCurrentRow(-1);
        clearRecord();
        noteShownTexts();
        return;
    }
    list_->setCurrentRow(key);
    list_->scrollToItem(list_->item(key));
    showRecord(*record);
    noteShownTexts();
}

bool ItemPage::mayLeaveOpen()
{
    if (!hasTypedEdits())
        return true;
    const QString question = QStringLiteral("As alterações de %1 não foram salvas.").arg(openName());
    if (askToDrop(question, [this] { return confirmOpen(); }))
        return true;
    if (openRow_ >= 0 && openRow_ < list_->count())
        list_->setCurrentRow(openRow_);
    return false;
}

// An item without a name is called by its number.
QString ItemPage::openName() const
{
    const QString name = fromCp1252(open_->name);
    return name.isEmpty() ? QStringLiteral("Item %1").arg(open_->number) : name;
}

QStringList ItemPage::fieldTexts() const
{
    QStringList texts{nameEdit_->text(), QString::number(typeCombo_->currentIndex()),
                      QString::number(effectCombo_->currentIndex())};
    const auto add = [&](const auto& rows) {
        for (const ItemRow& row : rows)
            texts.append((this->*row.edit)->text());
    };
    add(Rows::beforeKinds());
    add(Rows::afterKinds());
    return texts;
}

// The texts in the order fieldTexts gives them; the adds and positions show
// the open item again, as "Limpar" had emptied them.
void ItemPage::putTexts(const QStringList& texts, const QStringList& shown)
{
    if (texts.size() < 3)
        return;
    nameEdit_->setText(texts[0]);
    typeCombo_->setCurrentIndex(texts[1].toInt());
    effectCombo_->setCurrentIndex(texts[2].toInt());
    qsizetype next = 3;
    const auto put = [&](const auto& rows) {
        for (const ItemRow& row : rows)
            if (next < texts.size())
                (this->*row.edit)->setText(texts[next++]);
    };
    put(Rows::beforeKinds());
    put(Rows::afterKinds());
    if (open_) {
        positions_->show(open_->posMask);
        adds_->show(*open_);
    }
    shownTexts_ = shown;
}

void ItemPage::noteShownTexts()
{
    shownTexts_ = fieldTexts();
}

bool ItemPage::hasTypedEdits() const
{
    if (!open_ || fieldTexts() == shownTexts_)
        return false;
    Item typed = *open_;
    try {
        readRecord(typed);
    } catch (const std::exception&) {
        return true; // a text that is not a number is typed, and "Confirmar" would stop at it
    }
    return !(typed == *open_);
}

void ItemPage::confirm()
{
    confirmOpen();
}

bool ItemPage::confirmOpen()
{
    if (!open_)
        return false;
    const QString typed = nameEdit_->text();
    if (!isValidItemName(toCp1252(typed))) {
        showMessage(QStringLiteral("Nome de item inválido: %1.").arg(typed));
        return false;
    }
    list_->keepRowText(open_);
    const Item before = *open_;
    readTypedIntoOpen();
    pushStep(before);
    setListChanged(listChanged_ || !(before == *open_));
    refillList();
    return true;
}

void ItemPage::saveList()
{
    writeList();
}

// The list goes to a new file of its own name; the one it was read from stays.
bool ItemPage::writeList()
{
    bool saved = false;
    const ItemListLayout layout = loadBox_->saveLayout();
    // A file that would lose fields is written only on a "Sim" given on
    // purpose: "Não" is the default, as in every question of the kind.
    if (layout == ItemListLayout::read)
        if (const QString question = readLayoutLossQuestion(items_);
            !question.isEmpty() && !askYesNo(question))
            return reportWrite(*this, notWritten());
    {
        // The save waits on the disk, and on another instance's lock.
        Busy busy(window());
        busy.run([&](const Progress&) { saved = items_.save(layout).ok; });
    }
    const QString file = fromPath(items_.lastSavedFile());
    if (!saved)
        return reportWrite(*this, notWritten(QStringLiteral("Não foi possível salvar o arquivo %1: %2.")
                                                 .arg(file, QString::fromStdString(items_.lastError()))));
    undoStack().setClean();
    setListChanged(false);
    return reportWrite(*this, wrote((layout == ItemListLayout::read ? QStringLiteral("%1 gravado (layout do servidor).")
                                                                    : QStringLiteral("%1 gravado."))
                                        .arg(file)));
}

// The typed edits of the open item belong to the list: "Salvar" confirms
// them and writes the list.
UnsavedWork ItemPage::unsavedWork() const
{
    UnsavedWork work;
    if (listChanged_) {
        work.what = QStringLiteral("a lista de itens");
    } else if (hasTypedEdits()) {
        work.what = openName();
        work.alone = QStringLiteral("As alterações de %1 não foram salvas.").arg(openName());
    }
    return work;
}

bool ItemPage::saveUnsavedWork()
{
    if (hasTypedEdits() && !confirmOpen())
        return false;
    return writeList();
}

void ItemPage::setListChanged(bool changed)
{
    if (changed == listChanged_)
        return;
    listChanged_ = changed;
    emit unsavedWorkChanged();
}

// ---- search and new items ---------------------------------------------------

// "Procurar", Enter in its field and "Novo"; the filter above the list.
void ItemPage::setUpSearch(const Ui::ItemPage& form)
{
    addFilterField(list_, QStringLiteral("EditFilterItems"));
    connectClicked(form.item_findButton, this, &ItemPage::search);
    connect(searchEdit_, &QLineEdit::returnPressed, form.item_findButton, &QAbstractButton::click);
    connectClicked(form.item_NewItem, this, &ItemPage::newItem);
}

// A number finds the next item of that number; any other text the next item
// of that name or, when no item has it, the next one whose name differs
// from it only in case. Items found in turn, one per click; the one found
// opens as a double click opens it.
void ItemPage::search()
{
    const QString text = searchEdit_->text();
    const int after = list_->selectedRow();
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    int found = -1;
    if (isNumber) {
        found = items_.findNext(after, [&](const Item& item) { return item.number == number; });
    } else {
        const std::string wanted = toCp1252(text);
        found = items_.findNext(after, [&](const Item& item) { return item.name == wanted; });
        if (found < 0)
            found = items_.findNext(
                after, [&](const Item& item) { return fromCp1252(item.name).compare(text, Qt::CaseInsensitive) == 0; });
    }
    if (found < 0 || found >= list_->count()) {
        emit notice(isNumber ? QStringLiteral("Nenhum item com o número %1.").arg(number)
                             : QStringLiteral("Nenhum item com \"%1\".").arg(text));
        return;
    }
    emit notice(QString());
    list_->setCurrentRow(found);
    list_->scrollToItem(list_->item(found));
    openSelected();
}

// A new item with the next free number and nothing else, at the end of the
// list, open and selected; the list then has work that is not written. It
// belongs to a list: before the first load there is none to add it to. Its
// undo takes it away and shows the item that was open before.
void ItemPage::newItem()
{
    if (items_.path().empty()) {
        emit notice(QStringLiteral("Carregue uma lista de itens antes de criar um item."));
        return;
    }
    if (!mayLeaveOpen())
        return;
    const int wasOpen = open_ ? openRow_ : -1;
    items_.add(items_.nextFreeNumber());
    const int row = static_cast<int>(items_.items().size()) - 1;
    refillList();
    showOpen(row);
    pushNewStep(row, wasOpen);
    setListChanged(true);
}

QAbstractButton* ItemPage::saveButton() const
{
    return saveButton_;
}

QLineEdit* ItemPage::searchField() const
{
    return searchEdit_;
}

void ItemPage::prepareFile(const QString& path)
{
    if (path == QLatin1String(Effects::kDefaultPath))
        return;
    loadBox_->setPath(QStringLiteral("./") + path);
    openLoadBox();
}

} // namespace ulv
