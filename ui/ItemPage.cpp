// The "Itemlist" page: the item list and its actions on the left; one item's
// fields, its adds and its equipment positions on the right; and the
// input/output box that chooses and loads the list file. Adds and positions
// change the open record at once, the fields only through "Confirmar".

#include "ui/ItemPage.h"

#include "items/Effects.h"
#include "items/Items.h"
#include "platform/CodePage.h"
#include "platform/Numbers.h"
#include "ui/Binding.h"
#include "ui/Busy.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/Keyboard.h"
#include "ui/ItemListBox.h"
#include "ui/RecordList.h"
#include "ui/SaveConversation.h"
#include "ui_ItemPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>

namespace ulv {
namespace {

constexpr int kNameLength = 27;
// What a new page shows in the list, the name field and the add boxes.
const QString kPlaceholderRow = QStringLiteral("1760 - alma_do_unicormio");
const QString kNameStart = QStringLiteral("Item_Name");
const QString kNoAddType = QStringLiteral("ADD TYPE");
const QString kNoAddName = QStringLiteral("lol");


// The property that holds a position button's kind, which is its state.
const char* const kKind = "Kind";
const char* const kKindOk = "OK";
const char* const kKindCancel = "Cancel";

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

std::int32_t valueOf(const QLineEdit* edit)
{
    return strToInt(edit->text().toStdString());
}

using ItemRow = Row<ItemPage, MemberField<Item>>;

} // namespace

// The numbers above the type and effect boxes, then those below, in the order
// the page shows and reads them. The tables name the page's private edits, so
// they belong to the page.
struct ItemPage::Rows {
    static const auto& beforeKinds()
    {
        static const ItemRow rows[] = {
            {&ItemPage::meshIdEdit_, "item_meshid", "Mesh id", 5, memberField<&Item::meshId>()},
            {&ItemPage::transformEdit_, "item_transform", "Transforme", kNoLimit, memberField<&Item::transform>()},
            {&ItemPage::goldEdit_, "item_gold", "Gold", kNoLimit, memberField<&Item::gold>()},
        };
        return rows;
    }

    static const auto& afterKinds()
    {
        static const ItemRow rows[] = {
            {&ItemPage::reqLevelEdit_, "item_req_lvl", "Level", kNoLimit, memberField<&Item::reqLevel>()},
            {&ItemPage::reqStrEdit_, "item_req_str", "Str", kNoLimit, memberField<&Item::reqStr>()},
            {&ItemPage::reqIntEdit_, "item_req_int", "Int", kNoLimit, memberField<&Item::reqInt>()},
            {&ItemPage::reqDexEdit_, "item_req_dex", "Dex", kNoLimit, memberField<&Item::reqDex>()},
            {&ItemPage::reqConsEdit_, "item_req_cons", "Cons", kNoLimit, memberField<&Item::reqCons>()},
        };
        return rows;
    }
};

namespace {

QString addsRow(const std::string& name, short value)
{
    return QLatin1Char('(') + fromCp1252(name) + QStringLiteral("):[") + QString::number(value) + QLatin1Char(']');
}

// The add at the selected row of the adds list. End when no row is selected,
// or (after saying so) when the item has no add at that row.
ItemAdds::iterator chosenAdd(Item& item, const QListWidget* list)
{
    const int row = selectedRow(list);
    if (row < 0)
        return item.adds.end();
    if (static_cast<std::size_t>(row) >= item.adds.size()) {
        showMessage(QStringLiteral("Adds: ") + list->item(row)->text() + QStringLiteral(" não identificado."));
        return item.adds.end();
    }
    return std::next(item.adds.begin(), row);
}

bool isOn(const QAbstractButton* button)
{
    return button->property(kKind).toString() == QLatin1String(kKindOk);
}

// On shows the standard OK glyph, off the standard Cancel glyph; the caption
// stays empty.
void setOn(QPushButton* button, bool on)
{
    button->setText(QString());
    const QString kind = QString::fromLatin1(on ? kKindOk : kKindCancel);
    if (button->property(kKind).toString() == kind)
        return;
    button->setProperty(kKind, kind);
    button->setIcon(button->style()->standardIcon(on ? QStyle::SP_DialogOkButton : QStyle::SP_DialogCancelButton));
}

} // namespace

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
    addNameCombo_->addItem(kNoAddName);
    addNameCombo_->setCurrentIndex(-1);
    for (int tag = 1; tag <= 15; ++tag) {
        QPushButton* button = positionButton(tag);
        button->setProperty("Tag", tag);
        setOn(button, false);
        connectClicked(button, this, &ItemPage::togglePosition);
    }
    positionsGroup_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(positionsGroup_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit menuRequested(positionsGroup_->mapToGlobal(pos)); });
    paintGreen(loadBox_);
    // The box's own title keeps the desktop's font rather than the page's
    // pixel font; its style sheet draws the double border and the green.
    loadBox_->setFont(QApplication::font());
    // The lists the editor saves are named "itemlist.csv[<time>]": "[[]"
    // stands for the bracket itself, as "[" opens a class in a name filter.
    // The patterns stay out of sight.
    chooseListFile = [this](const QString& start) {
        return QFileDialog::getOpenFileName(window(), QStringLiteral("Lista de itens"), start,
                                            QStringLiteral("Listas de itens (*.csv *.csv[[]*]);;Todos os arquivos (*)"),
                                            nullptr, QFileDialog::HideNameFilterDetails);
    };

    connectClicked(loadButton_, this, &ItemPage::openLoadBox);
    list_->onOpen([this] { openSelected(); });
    connectClicked(confirmButton_, this, &ItemPage::confirm);
    connectClicked(clearButton_, this, &ItemPage::clearRecord);
    connectClicked(saveButton_, this, &ItemPage::saveList);
    openRowsOf(addsList_, [this] { openSelectedAdd(); });
    connectClicked(deleteAddButton_, this, &ItemPage::deleteAdd);
    connectClicked(modifyButton_, this, &ItemPage::modifyAdd);
    connectClicked(insertAddButton_, this, &ItemPage::insertAdd);
    connectClicked(loadOkButton_, this, &ItemPage::loadList);
    connectClicked(loadCancelButton_, this, &ItemPage::closeLoadBox);
    connectClicked(choosePathButton_, this, &ItemPage::choosePath);

    answerLikeDialog(loadBox_, loadOkButton_, loadCancelButton_);
    // The box takes the keyboard while it is open, and gives it to the list
    // when it closes, so that a load and an Enter open the first item.
    connect(loadButton_, &QAbstractButton::clicked, this, [this] {
        if (!loadBox_->isHidden())
            pathEdit_->setFocus(Qt::OtherFocusReason);
    });
    for (QPushButton* closing : {loadOkButton_, loadCancelButton_})
        connect(closing, &QAbstractButton::clicked, this, [this] {
            if (loadBox_->isHidden())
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
    addsList_ = form.item_ListBoxAdds;
    addTypeLabel_ = form.item_Label77;
    modifyValueEdit_ = form.item_Mvalue;
    modifyButton_ = form.Button6;
    deleteAddButton_ = form.item_deleteAdd;
    addNameCombo_ = form.item_addslist_ComboBox1;
    addValueEdit_ = form.item_Avalue;
    insertAddButton_ = form.item_insertAdd;
    positionsGroup_ = form.GroupBox9;
    positionButtons_ = {form.item_pos_BitBtn01, form.item_pos_BitBtn02, form.item_pos_BitBtn03, form.item_pos_BitBtn04,
                        form.item_pos_BitBtn05, form.item_pos_BitBtn06, form.item_pos_BitBtn07, form.item_pos_BitBtn08,
                        form.item_pos_BitBtn09, form.item_pos_BitBtn010, form.item_pos_BitBtn011, form.item_pos_BitBtn012,
                        form.item_pos_BitBtn013, form.item_pos_BitBtn014, form.item_pos_BitBtn015};
    positionMaskLabel_ = form.item_posLabel77;
    loadBox_ = form.Itemlist_Conf_IOBox;
    version6Radio_ = form.item_IO_Radio6xx;
    version7Radio_ = form.item_IO_Radio7xx;
    version8Radio_ = form.item_IO_Radio8xx;
    csvRadio_ = form.item_IO_RadioCsv;
    binRadio_ = form.item_IO_RadioBin;
    xmlRadio_ = form.item_IO_RadioXml;
    pathEdit_ = form.item_IO_EditDir;
    choosePathButton_ = form.item_IO_ButtonDir;
    loadOkButton_ = form.item_IO_ButtonOk;
    loadCancelButton_ = form.item_IO_ButtonCancel;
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
    showPositions(record.posMask);
    refreshAdds(record);
}

// Each field takes its value right after its own conversion: a text that is
// not a number ends the read there, with the fields before it already stored.
// posMask and adds change at once when edited and are not read here.
void ItemPage::readRecord(Item& record)
{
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
    showPositions(0);
    addsList_->clear();
}

// Row i stands for the record under key i, so the rows of the last fill are
// kept and only the count changes. New rows go in with the model's signals
// held back (one notice per row would cost more than reading the file), and
// the view is reset once afterwards, which also drops the selection. The
// list is not painted meanwhile, so the rows can change in batches with the
// window painted between them.
void ItemPage::refillList(const Progress& progress)
{
    constexpr int kBatch = 16 * 1024;
    const auto batchDone = [&] {
        if (progress)
            progress(0, 0);
    };
    const int wanted = static_cast<int>(items_.items().size());
    list_->dropKeptTexts();
    list_->setUpdatesEnabled(false);
    if (list_->count() > 0 && !dynamic_cast<ItemListEntry*>(list_->item(0)))
        list_->clear(); // the placeholder row
    while (list_->count() > wanted) {
        const int n = std::min(list_->count() - wanted, kBatch);
        list_->model()->removeRows(list_->count() - n, n);
        batchDone();
    }
    {
        const QSignalBlocker quiet(list_->model());
        for (int key = list_->count(); key < wanted; ++key) {
            list_->addItem(new ItemListEntry(key));
            if (key % kBatch == kBatch - 1)
                batchDone();
        }
    }
    list_->reset();
    // All rows take the first row's size; a width of 0 lets every row span
    // the list and end in an ellipsis when it is longer.
    if (wanted > 0)
        list_->item(0)->setSizeHint(QSize(0, list_->sizeHintForRow(0)));
    list_->setUpdatesEnabled(true);
    countLabel_->setText(QString::number(list_->count()));
}

void ItemPage::refreshAdds(const Item& record)
{
    QStringList rows;
    for (const auto& [name, value] : record.adds)
        rows.append(addsRow(name, value));
    addsList_->clear();
    addsList_->addItems(rows);
}

QPushButton* ItemPage::positionButton(int tag) const
{
    return tag >= 1 && tag <= 15 ? positionButtons_[tag - 1] : nullptr;
}

void ItemPage::showPositions(int mask)
{
    for (int tag = 1; tag <= 15; ++tag)
        setOn(positionButton(tag), (mask >> tag) & 1);
    positionMaskLabel_->setText(QString::number(static_cast<std::int16_t>(mask)));
}

// The texts and choices the page was built with, the list's placeholder row
// and no item open. The effect names are read again with the next list.
void ItemPage::reset()
{
    open_ = nullptr;
    setListChanged(false);
    effectsPending_ = true;
    closeLoadBox();
    version6Radio_->setChecked(true);
    csvRadio_->setChecked(true);
    pathEdit_->setText(QString::fromLatin1(Items::kDefaultPath));
    list_->dropKeptTexts();
    list_->clear();
    list_->addItem(kPlaceholderRow);
    countLabel_->setText(QStringLiteral("0"));
    loadButton_->setText(QStringLiteral("Loader"));
    searchEdit_->setText(QStringLiteral("0"));
    clearRecord();
    nameEdit_->setText(kNameStart);
    for (QCheckBox* check : findChildren<QCheckBox*>())
        check->setChecked(false);
    addTypeLabel_->setText(kNoAddType);
    modifyValueEdit_->setText(QStringLiteral("0"));
    addValueEdit_->setText(QStringLiteral("0"));
    addNameCombo_->clear();
    addNameCombo_->addItem(kNoAddName);
    addNameCombo_->setCurrentIndex(-1);
}

// ---- list actions ----------------------------------------------------------

void ItemPage::openLoadBox()
{
    loadBox_->show();
    loadBox_->raise();
    itemGroup_->setEnabled(false);
    listGroup_->setEnabled(false);
}

void ItemPage::loadList()
{
    const QString path = pathEdit_->text();
    if (path.isEmpty()) {
        showMessage(QStringLiteral("forneça um directorio valido."));
        return;
    }
    if (!askToDropUnsaved({this}))
        return;
    const std::uint8_t version = version6Radio_->isChecked() ? 0 : version7Radio_->isChecked() ? 1 : 2;
    const std::uint8_t layout = csvRadio_->isChecked() ? 0 : binRadio_->isChecked() ? 1 : 2;
    items_.setSource(layout, version, toPath(path));
    // The load frees every record, the open one included.
    open_ = nullptr;
    list_->dropKeptTexts();
    int loaded = 0;
    // The effect names are read with the first list, under the same busy state.
    int effectNames = 0;
    {
        Busy busy(window(), QStringLiteral("Carregando a lista de itens…"));
        loaded = items_.load(busy.progress());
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
        addsList_->clear();
        showMessage(QStringLiteral("Ocorreu um Erro ao ler o arquivo."));
        return;
    }
    loadBox_->hide();
    loadButton_->setText(QStringLiteral("ReLoader"));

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
            addNameCombo_->clear();
            addNameCombo_->addItems(names);
            addNameCombo_->setCurrentIndex(-1);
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
    loadBox_->hide();
    for (QGroupBox* box : {itemGroup_, fieldsGroup_, requirementsGroup_, classGroup_, listGroup_})
        box->setEnabled(true);
}

// The chosen file goes into the path edit, which keeps taking typed paths; a
// file under the working folder is named from there, as "./itemlist.csv" is.
void ItemPage::choosePath()
{
    const QString chosen = chooseListFile(pathEdit_->text());
    if (chosen.isEmpty())
        return;
    const QString relative = QDir::current().relativeFilePath(chosen);
    const bool outside = relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative);
    pathEdit_->setText(outside ? chosen : QStringLiteral("./") + relative);
}

void ItemPage::openSelected()
{
    const int row = list_->selectedRow();
    if (row < 0)
        return;
    if (Item* record = items_.find(row)) {
        open_ = record;
        showRecord(*record);
    } else {
        showMessage(QString::number(row) + QStringLiteral("Item: ") + list_->item(row)->text() +
                         QStringLiteral(" não identificado."));
    }
}

void ItemPage::confirm()
{
    if (!open_)
        return;
    const QString typed = nameEdit_->text();
    if (!isValidItemName(toCp1252(typed))) {
        showMessage(QStringLiteral("Nome de item inválido: %1.").arg(typed));
        return;
    }
    list_->keepRowText(open_);
    const Item before = *open_;
    try {
        readRecord(*open_);
    } catch (...) {
        setListChanged(listChanged_ || !(before == *open_));
        throw;
    }
    setListChanged(listChanged_ || !(before == *open_));
    refillList();
}

void ItemPage::saveList()
{
    writeList();
}

// The list goes to a new file of its own name; the one it was read from stays.
bool ItemPage::writeList()
{
    {
        // The save waits on the disk, and on another instance's lock.
        Busy busy(window());
        busy.run([&](const Progress&) { items_.save(); });
    }
    const QString file = fromPath(items_.lastSavedFile());
    if (!items_.lastError().empty())
        return reportWrite(*this, notWritten(QStringLiteral("Não foi possível salvar o arquivo %1: %2.")
                                                 .arg(file, QString::fromStdString(items_.lastError()))));
    setListChanged(false);
    return reportWrite(*this, wrote(QStringLiteral("%1 gravado.").arg(file)));
}

UnsavedWork ItemPage::unsavedWork() const
{
    if (!listChanged_)
        return {};
    UnsavedWork work;
    work.what = QStringLiteral("a lista de itens");
    return work;
}

bool ItemPage::saveUnsavedWork()
{
    return writeList();
}

void ItemPage::setListChanged(bool changed)
{
    if (changed == listChanged_)
        return;
    listChanged_ = changed;
    emit unsavedWorkChanged();
}

// ---- adds ------------------------------------------------------------------

void ItemPage::openSelectedAdd()
{
    if (!open_)
        return;
    const auto add = chosenAdd(*open_, addsList_);
    if (add == open_->adds.end())
        return;
    addTypeLabel_->setText(fromCp1252(add->first));
    modifyValueEdit_->setText(QString::number(add->second));
}

void ItemPage::deleteAdd()
{
    if (!open_)
        return;
    const auto add = chosenAdd(*open_, addsList_);
    if (add == open_->adds.end())
        return;
    addTypeLabel_->setText(kNoAddType);
    modifyValueEdit_->clear();
    open_->adds.erase(add);
    setListChanged(true);
    refreshAdds(*open_);
}

// Changes the add at the selected row, whatever addTypeLabel_ shows.
void ItemPage::modifyAdd()
{
    if (!open_)
        return;
    const auto add = chosenAdd(*open_, addsList_);
    if (add == open_->adds.end())
        return;
    const short value = low16(valueOf(modifyValueEdit_));
    setListChanged(listChanged_ || add->second != value);
    add->second = value;
    refreshAdds(*open_);
}

// Without a chosen effect name (the box shows "Indefinido") nothing is added.
void ItemPage::insertAdd()
{
    if (!open_)
        return;
    const int entry = addNameCombo_->currentIndex();
    if (entry < 0)
        return;
    const std::string name = toCp1252(addNameCombo_->itemText(entry));
    if (open_->adds.count(name)) {
        showMessage(QStringLiteral("o item ja possui este add Registrado."));
        return;
    }
    const short value = low16(valueOf(addValueEdit_));
    open_->adds.emplace(name, value);
    setListChanged(true);
    refreshAdds(*open_);
}

// ---- positions -------------------------------------------------------------

void ItemPage::togglePosition(QObject* sender)
{
    auto* button = qobject_cast<QPushButton*>(sender);
    const int tag = sender->property("Tag").toInt();
    if (!open_ || !button || positionButton(tag) != button)
        return;
    const auto bit = static_cast<std::uint16_t>(1u << tag);
    auto mask = static_cast<std::uint16_t>(open_->posMask);
    const bool on = !isOn(button);
    mask = static_cast<std::uint16_t>(on ? (mask | bit) : (mask & ~bit));
    open_->posMask = static_cast<std::int16_t>(mask);
    setListChanged(true);
    setOn(button, on);
    positionMaskLabel_->setText(QString::number(open_->posMask));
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
    pathEdit_->setText(QStringLiteral("./") + path);
    openLoadBox();
}

} // namespace ulv
