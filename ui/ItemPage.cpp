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
#include "ui/RecordList.h"
#include "ui/SaveConversation.h"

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

const char* const kItemTypes[] = {"Indefinido", "A", "B", "C", "D", "E", "F", "HC"};
const char* const kEffectTypes[] = {"Indefinido", "Normal", "Mistico", "Arcano", "Legendario",
                                    "Diamante", "Esmeralda", "Coral", "Garnet"};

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

    static const ItemRow& of(QLineEdit* ItemPage::*edit)
    {
        return rowOf(edit, beforeKinds(), afterKinds());
    }
};

namespace {

// "%i - [%s]": the item's number and its name in square brackets.
QString listRow(std::int32_t number, const std::string& name)
{
    return QString::number(number) + QStringLiteral(" - [") + fromCp1252(name) + QLatin1Char(']');
}

// The item list box. Row i shows "%i - [%s]" for the record under key i as
// the last refill saw it. While the record has not changed since, that is the
// record's own text, made when the row is drawn or read, so that a list of
// tens of thousands of rows is filled without touching a record or making a
// string per row. Before "Confirmar" changes a record, its row keeps the text
// it shows: a bad number may stop the change part-way, and then the list is
// not refilled.
} // namespace

class ItemListBox : public RecordList {
public:
    ItemListBox(Items& items, QWidget* parent, const char* name, QRect geometry)
        : RecordList(parent, name, geometry, Look::Plain), items_(items)
    {
    }

    QString rowText(int row) const
    {
        const Item* item = items_.find(row);
        if (!item)
            return QString();
        if (const auto kept = kept_.find(item); kept != kept_.end())
            return kept->second;
        return listRow(item->number, item->name);
    }

    // The row of `item` goes on showing what it shows now, until the next refill.
    void keepRowText(const Item* item) { kept_.try_emplace(item, listRow(item->number, item->name)); }

    // Every row shows its record as it is: after a refill, and when the
    // records are released (a later record may take the address of a gone one).
    void dropKeptTexts() { kept_.clear(); }

private:
    Items& items_;
    std::map<const Item*, QString> kept_;
};

namespace {

// Row i of the item list.
class ItemListEntry : public QListWidgetItem {
public:
    explicit ItemListEntry(int key) : key_(key) {}

    QVariant data(int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QListWidgetItem::data(role);
        const auto* list = static_cast<const ItemListBox*>(listWidget());
        return list ? list->rowText(key_) : QString();
    }

private:
    int key_;
};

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

// ---- control builders ----------------------------------------------------

QComboBox* makeCombo(QWidget* parent, const char* name, QRect geometry)
{
    return place(new QComboBox(parent), name, geometry);
}

// A caption with its control below it.
QLineEdit* captionedEdit(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                         const QString& text = QStringLiteral("0"))
{
    makeLabel(parent, caption, {geometry.x(), geometry.y() - 16, geometry.width() + 20, 14});
    return makeEdit(parent, name, text, geometry);
}

// The edit of a bound field with its caption above it.
void captionedEdit(ItemPage& page, const ItemRow& row, QWidget* parent, QRect geometry)
{
    makeLabel(parent, QString::fromLatin1(row.caption), {geometry.x(), geometry.y() - 16, geometry.width() + 20, 14});
    makeBoundEdit(page, row, parent, QStringLiteral("0"), geometry);
}

} // namespace

// ---- page construction ---------------------------------------------------

ItemPage::ItemPage(Items& items, Effects& effects, QWidget* parent)
    : EditorPage(parent), items_(items), effects_(effects)
{
    setObjectName(QStringLiteral("ItemPage"));
    buildList();
    itemGroup_ = makeGroup(this, "item_GroupBox21", QStringLiteral("Item"), {191, 2, 577, 503});
    buildFields();
    buildAdds();
    buildPositions();
    buildLoadBox();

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

void ItemPage::buildList()
{
    listGroup_ = makeGroup(this, "item_GroupBox9", QStringLiteral("Lista dos Itens"), {2, 2, 185, 503});
    QWidget* box = listGroup_;
    searchEdit_ = makeEdit(box, "item_Editfind", QStringLiteral("0"), {8, 20, 104, kButtonHeight});
    makeButton(box, "item_findButton", QStringLiteral("Procurar"), {115, 20, 62, kButtonHeight});
    confirmButton_ = makeButton(box, "item_SaveItem", QStringLiteral("Confirmar"), {8, 47, 80, kButtonHeight});
    clearButton_ = makeButton(box, "item_ClearItem", QStringLiteral("Limpar"), {91, 47, 86, kButtonHeight});
    saveButton_ = makeButton(box, "item_SaveItemList", QStringLiteral("Salvar"), {8, 74, 80, kButtonHeight});
    makeButton(box, "item_NewItem", QStringLiteral("Novo"), {91, 74, 86, kButtonHeight});

    list_ = new ItemListBox(items_, box, "item_ListBox", {8, 103, 169, 335});
    list_->addItem(kPlaceholderRow);

    countLabel_ = makeLabel(box, QStringLiteral("0"), {8, 443, 169, 20}, Qt::AlignCenter);
    countLabel_->setObjectName(QStringLiteral("item_LabelStatusLoader"));
    loadButton_ = makeButton(box, "item_LoaderItemList", QStringLiteral("Loader"), {8, 469, 169, 26});

    connectClicked(loadButton_, this, &ItemPage::openLoadBox);
    list_->onOpen([this] { openSelected(); });
    connectClicked(confirmButton_, this, &ItemPage::confirm);
    connectClicked(clearButton_, this, &ItemPage::clear);
    connectClicked(saveButton_, this, &ItemPage::saveList);
}

void ItemPage::buildFields()
{
    fieldsGroup_ = makeGroup(itemGroup_, "item_GroupBox24", QString(), {6, 16, 565, 220});
    QWidget* box = fieldsGroup_;
    nameEdit_ = captionedEdit(box, "item_name", QStringLiteral("Nome"), {8, 30, 190, kEditHeight},
                              kNameStart);
    nameEdit_->setMaxLength(kNameLength);
    captionedEdit(*this, Rows::of(&ItemPage::meshIdEdit_), box, {206, 30, 56, kEditHeight});
    captionedEdit(*this, Rows::of(&ItemPage::transformEdit_), box, {270, 30, 64, kEditHeight});
    captionedEdit(*this, Rows::of(&ItemPage::goldEdit_), box, {342, 30, 84, kEditHeight});

    makeLabel(box, QStringLiteral("Tipo do item"), {8, 64, 120, 14});
    typeCombo_ = makeCombo(box, "item_Type_ComboBox1", {8, 80, 120, 22});
    for (const char* entry : kItemTypes)
        typeCombo_->addItem(QString::fromLatin1(entry));
    makeLabel(box, QStringLiteral("Tipo do effeito"), {136, 64, 130, 14});
    effectCombo_ = makeCombo(box, "item_Effect_ComboBox1", {136, 80, 130, 22});
    for (const char* entry : kEffectTypes)
        effectCombo_->addItem(QString::fromLatin1(entry));

    requirementsGroup_ = makeGroup(box, "item_GroupBox26", QStringLiteral("Requerimentos"), {8, 124, 420, 84});
    // The requirements are the fields below the kinds, side by side.
    int x = 10;
    for (const ItemRow& row : Rows::afterKinds()) {
        captionedEdit(*this, row, requirementsGroup_, {x, 44, 70, kEditHeight});
        x += 82;
    }

    classGroup_ = makeGroup(box, "item_GroupBox27", QStringLiteral("Uso por classe"), {436, 8, 121, 200});
    const char* classes[] = {"TransKnight", "foema", "beastMaster", "Huntress"};
    for (int k = 0; k < 4; ++k) {
        auto* check = new QCheckBox(QString::fromLatin1(classes[k]), classGroup_);
        check->setObjectName(QStringLiteral("item_class_%1").arg(k));
        check->setGeometry(12, 28 + k * 42, 104, 20);
    }
}

void ItemPage::buildAdds()
{
    QGroupBox* addsGroup = makeGroup(itemGroup_, "item_GroupBox22", QStringLiteral("Lista de adicionamentos"),
                                {6, 240, 326, 257});
    addsList_ = place(new QListWidget(addsGroup), "item_ListBoxAdds", {8, 20, 160, 229});
    addsList_->setSelectionMode(QAbstractItemView::SingleSelection);
    addsList_->setTextElideMode(Qt::ElideNone);

    QGroupBox* modifyGroup = makeGroup(addsGroup, "GroupBox22", QStringLiteral("Modificar"), {174, 14, 146, 122});
    makeLabel(modifyGroup, QStringLiteral("Adicionamento"), {8, 16, 130, 14});
    addTypeLabel_ = place(new QLabel(kNoAddType, modifyGroup), "item_Label77", {8, 31, 130, 20});
    addTypeLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    makeLabel(modifyGroup, QStringLiteral("Valor"), {8, 54, 130, 14});
    modifyValueEdit_ = makeEdit(modifyGroup, "item_Mvalue", QStringLiteral("0"), {8, 69, 130, kEditHeight});
    modifyButton_ = makeButton(modifyGroup, "Button6", QStringLiteral("Confirmar"), {8, 93, 64, kButtonHeight});
    deleteAddButton_ = makeButton(modifyGroup, "item_deleteAdd", QStringLiteral("Deletar"), {74, 93, 64, kButtonHeight});

    QGroupBox* addGroup = makeGroup(addsGroup, "GroupBox21", QStringLiteral("Adicionar"), {174, 142, 146, 107});
    makeLabel(addGroup, QStringLiteral("Adicionamento"), {8, 16, 130, 14});
    addNameCombo_ = makeCombo(addGroup, "item_addslist_ComboBox1", {8, 31, 130, 22});
    addNameCombo_->setPlaceholderText(QStringLiteral("Indefinido"));
    addNameCombo_->addItem(kNoAddName);
    addNameCombo_->setCurrentIndex(-1);
    makeLabel(addGroup, QStringLiteral("Valor"), {8, 56, 60, 14});
    addValueEdit_ = makeEdit(addGroup, "item_Avalue", QStringLiteral("0"), {8, 73, 60, kEditHeight});
    insertAddButton_ = makeButton(addGroup, "item_insertAdd", QStringLiteral("Adicionar"), {72, 72, 66, kButtonHeight});

    openRowsOf(addsList_, [this] { openSelectedAdd(); });
    connectClicked(deleteAddButton_, this, &ItemPage::deleteAdd);
    connectClicked(modifyButton_, this, &ItemPage::modifyAdd);
    connectClicked(insertAddButton_, this, &ItemPage::insertAdd);
}

void ItemPage::buildPositions()
{
    positionsGroup_ = makeGroup(itemGroup_, "GroupBox9", QStringLiteral("Equipamentos"), {338, 240, 233, 257});
    // The figure of a body; the button with tag t stands for bit t of posMask.
    const QRect figure[15] = {
        {96, 48, 41, 33},  {88, 88, 57, 49},   {88, 152, 57, 89}, {32, 208, 49, 33}, {152, 208, 49, 33},
        {8, 64, 41, 105},  {184, 64, 41, 105}, {56, 128, 25, 25}, {152, 128, 25, 25}, {56, 176, 25, 25},
        {152, 176, 25, 25}, {56, 72, 25, 25},  {152, 72, 25, 25}, {56, 40, 25, 25},   {152, 40, 25, 25},
    };
    for (int tag = 1; tag <= 15; ++tag) {
        auto* button = new QPushButton(positionsGroup_);
        button->setObjectName(QStringLiteral("item_pos_BitBtn0%1").arg(tag));
        button->setGeometry(figure[tag - 1]);
        button->setProperty("Tag", tag);
        button->setAutoDefault(false);
        setOn(button, false);
        positionButtons_[tag - 1] = button;
        connectClicked(button, this, &ItemPage::togglePosition);
    }
    place(new QCheckBox(QStringLiteral("todos os Slots"), positionsGroup_), "CheckBox1", {8, 17, 110, 20});
    positionMaskLabel_ = makeLabel(positionsGroup_, QStringLiteral("0"), {140, 17, 85, 20}, Qt::AlignRight | Qt::AlignVCenter);
    positionMaskLabel_->setObjectName(QStringLiteral("item_posLabel77"));
    positionsGroup_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(positionsGroup_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit menuRequested(positionsGroup_->mapToGlobal(pos)); });
}

void ItemPage::buildLoadBox()
{
    loadBox_ = makeGroup(this, "Itemlist_Conf_IOBox", QStringLiteral("IO-Mode"), {100, 150, 250, 200});
    paintGreen(loadBox_);
    // The box's own title keeps the desktop's font rather than the page's
    // pixel font. A style sheet draws the double border, so it paints the
    // green too.
    loadBox_->setFont(QApplication::font());
    loadBox_->setStyleSheet(QStringLiteral(
        "QGroupBox#Itemlist_Conf_IOBox { background-color: rgb(0, 128, 0); border: 3px double white; }"
        "QGroupBox#Itemlist_Conf_IOBox::title { subcontrol-origin: padding; left: 8px; top: 3px; color: white; }"
        "QGroupBox#GroupBox33, QGroupBox#GroupBox34 { color: white; }"));
    QWidget* box = loadBox_;

    QGroupBox* versionGroup = makeGroup(box, "GroupBox33", QStringLiteral("Version"), {10, 26, 110, 92});
    version6Radio_ = place(new QRadioButton(QStringLiteral("6.xx"), versionGroup), "item_IO_Radio6xx", {10, 20, 90, 20});
    version7Radio_ = place(new QRadioButton(QStringLiteral("7.xx"), versionGroup), "item_IO_Radio7xx", {10, 42, 90, 20});
    version8Radio_ = place(new QRadioButton(QStringLiteral("7.??"), versionGroup), "item_IO_Radio8xx", {10, 64, 90, 20});
    version6Radio_->setChecked(true);

    QGroupBox* structGroup = makeGroup(box, "GroupBox34", QStringLiteral("Struct"), {130, 26, 110, 92});
    csvRadio_ = place(new QRadioButton(QStringLiteral(".Csv"), structGroup), "item_IO_RadioCsv", {10, 20, 90, 20});
    binRadio_ = place(new QRadioButton(QStringLiteral(".Bin"), structGroup), "item_IO_RadioBin", {10, 42, 90, 20});
    xmlRadio_ = place(new QRadioButton(QStringLiteral(".XmL"), structGroup), "item_IO_RadioXml", {10, 64, 90, 20});
    csvRadio_->setChecked(true);

    makeLabel(box, QStringLiteral("Dir"), {10, 128, 28, kEditHeight});
    pathEdit_ = makeEdit(box, "item_IO_EditDir", QString::fromLatin1(Items::kDefaultPath), {40, 128, 172, kEditHeight});
    choosePathButton_ = place(new QToolButton(box), "item_IO_ButtonDir", {214, 128, 26, kEditHeight});
    choosePathButton_->setText(QStringLiteral("…"));
    choosePathButton_->setToolTip(QStringLiteral("Escolher o arquivo da lista de itens"));
    // The lists the editor saves are named "itemlist.csv[<time>]": "[[]"
    // stands for the bracket itself, as "[" opens a class in a name filter.
    // The patterns stay out of sight.
    chooseListFile = [this](const QString& start) {
        return QFileDialog::getOpenFileName(window(), QStringLiteral("Lista de itens"), start,
                                            QStringLiteral("Listas de itens (*.csv *.csv[[]*]);;Todos os arquivos (*)"),
                                            nullptr, QFileDialog::HideNameFilterDetails);
    };
    loadOkButton_ = makeButton(box, "item_IO_ButtonOk", QStringLiteral("Ok"), {10, 160, 110, 28});
    loadCancelButton_ = makeButton(box, "item_IO_ButtonCancel", QStringLiteral("Cancel"), {130, 160, 110, 28});
    loadBox_->hide();

    connectClicked(loadOkButton_, this, &ItemPage::loadList);
    connectClicked(loadCancelButton_, this, &ItemPage::closeLoadBox);
    connectClicked(choosePathButton_, this, &ItemPage::choosePath);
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
    const int wanted = static_cast<int>(items_.items.size());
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
    Items* store = &items_;
    store->setSource(layout, version, toPath(path));
    // The load frees every record, the open one included.
    open_ = nullptr;
    list_->dropKeptTexts();
    int loaded = 0;
    // The effect names are read with the first list, under the same busy state.
    int effectNames = 0;
    {
        Busy busy(window(), QStringLiteral("Carregando a lista de itens…"));
        loaded = store->load(busy.progress());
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
        Effects* effects = &effects_;
        if (effectNames < 1) {
            QString text = QStringLiteral("Ocorreu um erro ao ler o arquivo \"itemEffect.h\".");
            // A header refused for its size says so: nothing else would tell why.
            if (effects->refusedForSize())
                text += QLatin1Char('\n') + QString::fromStdString(effects->lastError());
            showMessage(text);
        } else {
            QStringList names;
            for (const auto& [name, number] : effects->names)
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

void ItemPage::clear()
{
    clearRecord();
}

void ItemPage::saveList()
{
    writeList();
}

// The list goes to a new file of its own name; the one it was read from stays.
bool ItemPage::writeList()
{
    Items* store = &items_;
    {
        // The save waits on the disk, and on another instance's lock.
        Busy busy(window());
        busy.run([&](const Progress&) { store->save(); });
    }
    const QString file = fromPath(store->lastSavedFile());
    if (store->lastSaveFailed())
        return reportWrite(*this, notWritten(QStringLiteral("Não foi possível salvar o arquivo %1: %2.")
                                                 .arg(file, QString::fromStdString(store->lastError()))));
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
