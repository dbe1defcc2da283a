// The "Itemlist" page: the item list and its actions on the left; one item's
// fields, its adds and its equipment positions on the right; and the
// input/output box that chooses and loads the list file. Adds and positions
// change the open record at once, the fields only through "Confirmar".

#include "app/Unit1.h"

#include "ui/Controls.h"
#include "app/Busy.h"

#include "items/Effects.h"
#include "items/Itemlist.h"
#include "platform/CodePage.h"
#include "platform/Numbers.h"
#include "ui/Binding.h"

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

using ulv::kButtonHeight;
using ulv::kEditHeight;
using ulv::makeButton;
using ulv::makeEdit;
using ulv::makeGroup;
using ulv::makeLabel;
using ulv::named;
using ulv::place;

namespace {

constexpr int kNameLength = 27;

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
    return ulv::strToInt(edit->text().toStdString());
}

using ItemEdit = ulv::EditField<TTools, ulv::MemberField<Item_t>>;

// The numbers above the type and effect boxes, then those below, in the order
// the page shows and reads them.
const ItemEdit kNumbersBeforeKinds[] = {
    {&TTools::item_meshid, ulv::memberField<&Item_t::meshId>()},
    {&TTools::item_transform, ulv::memberField<&Item_t::transform>()},
    {&TTools::item_gold, ulv::memberField<&Item_t::gold>()},
};

const ItemEdit kNumbersAfterKinds[] = {
    {&TTools::item_req_lvl, ulv::memberField<&Item_t::reqLevel>()},
    {&TTools::item_req_str, ulv::memberField<&Item_t::reqStr>()},
    {&TTools::item_req_int, ulv::memberField<&Item_t::reqInt>()},
    {&TTools::item_req_dex, ulv::memberField<&Item_t::reqDex>()},
    {&TTools::item_req_cons, ulv::memberField<&Item_t::reqCons>()},
};

// "%i - [%s]": the item's number and its name in square brackets.
QString listRow(std::int32_t number, const std::string& name)
{
    return QString::number(number) + QStringLiteral(" - [") + ulv::fromCp1252(name) + QLatin1Char(']');
}

// The item list box. Row i shows "%i - [%s]" for the record under key i as
// the last refill saw it. While the record has not changed since, that is the
// record's own text, made when the row is drawn or read, so that a list of
// tens of thousands of rows is filled without touching a record or making a
// string per row. Before "Confirmar" changes a record, its row keeps the text
// it shows: a bad number may stop the change part-way, and then the list is
// not refilled.
class ItemListBox : public QListWidget {
public:
    using QListWidget::QListWidget;

    QString rowText(int row) const
    {
        const Item_t* item = Itemlist::instance()->find(row);
        if (!item)
            return QString();
        if (const auto kept = kept_.find(item); kept != kept_.end())
            return kept->second;
        return listRow(item->number, item->name);
    }

    // The row of `item` goes on showing what it shows now, until the next refill.
    void keepRowText(const Item_t* item) { kept_.try_emplace(item, listRow(item->number, item->name)); }

    // Every row shows its record as it is: after a refill, and when the
    // records are released (a later record may take the address of a gone one).
    void dropKeptTexts() { kept_.clear(); }

private:
    std::map<const Item_t*, QString> kept_;
};

ItemListBox* itemRows(QListWidget* list)
{
    return static_cast<ItemListBox*>(list);
}

// Row i of the item list.
class ItemRow : public QListWidgetItem {
public:
    explicit ItemRow(int key) : key_(key) {}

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
    return QLatin1Char('(') + ulv::fromCp1252(name) + QStringLiteral("):[") + QString::number(value) + QLatin1Char(']');
}

// The add at the selected row of the adds list. End when no row is selected,
// or (after saying so) when the item has no add at that row.
ItemAdds::iterator chosenAdd(Item_t& item, const QListWidget* list)
{
    const int row = TTools::selectedRow(list);
    if (row < 0)
        return item.adds.end();
    if (static_cast<std::size_t>(row) >= item.adds.size()) {
        ulv::showMessage(QStringLiteral("Adds: ") + list->item(row)->text() + QStringLiteral(" não identificado."));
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

} // namespace

// ---- page construction ---------------------------------------------------

void TTools::buildItemPage()
{
    ItemPage = new QWidget;
    ItemPage->setObjectName(QStringLiteral("ItemPage"));
    buildItemList();
    item_GroupBox21 = makeGroup(ItemPage, "item_GroupBox21", QStringLiteral("Item"), {191, 2, 577, 503});
    buildItemFields();
    buildItemAdds();
    buildItemPositions();
    buildItemIOBox();
}

void TTools::buildItemList()
{
    item_GroupBox9 = makeGroup(ItemPage, "item_GroupBox9", QStringLiteral("Lista dos Itens"), {2, 2, 185, 503});
    QWidget* box = item_GroupBox9;
    item_Editfind = makeEdit(box, "item_Editfind", QStringLiteral("0"), {8, 20, 104, kButtonHeight});
    item_findButton = makeButton(box, "item_findButton", QStringLiteral("Procurar"), {115, 20, 62, kButtonHeight});
    item_SaveItem = makeButton(box, "item_SaveItem", QStringLiteral("Confirmar"), {8, 47, 80, kButtonHeight});
    item_ClearItem = makeButton(box, "item_ClearItem", QStringLiteral("Limpar"), {91, 47, 86, kButtonHeight});
    item_SaveItemList = makeButton(box, "item_SaveItemList", QStringLiteral("Salvar"), {8, 74, 80, kButtonHeight});
    item_NewItem = makeButton(box, "item_NewItem", QStringLiteral("Novo"), {91, 74, 86, kButtonHeight});

    item_ListBox = ulv::makePlainRecordList<ItemListBox>(box, "item_ListBox", {8, 103, 169, 335});
    item_ListBox->addItem(QStringLiteral("1760 - alma_do_unicormio"));

    item_LabelStatusLoader = makeLabel(box, QStringLiteral("0"), {8, 443, 169, 20}, Qt::AlignCenter);
    item_LabelStatusLoader->setObjectName(QStringLiteral("item_LabelStatusLoader"));
    item_LoaderItemList = makeButton(box, "item_LoaderItemList", QStringLiteral("Loader"), {8, 469, 169, 26});

    connectGuarded(item_LoaderItemList, &TTools::item_LoaderItemListClick);
    connectDoubleClick(item_ListBox, &TTools::item_ListBoxDblClick);
    connectGuarded(item_SaveItem, &TTools::item_SaveItemClick);
    connectGuarded(item_ClearItem, &TTools::item_ClearItemClick);
    connectGuarded(item_SaveItemList, &TTools::item_SaveItemListClick);
}

void TTools::buildItemFields()
{
    item_GroupBox24 = makeGroup(item_GroupBox21, "item_GroupBox24", QString(), {6, 16, 565, 220});
    QWidget* box = item_GroupBox24;
    item_name = captionedEdit(box, "item_name", QStringLiteral("Nome"), {8, 30, 190, kEditHeight},
                              QStringLiteral("Item_Name"));
    item_name->setMaxLength(kNameLength);
    item_meshid = captionedEdit(box, "item_meshid", QStringLiteral("Mesh id"), {206, 30, 56, kEditHeight});
    item_meshid->setMaxLength(5);
    item_transform = captionedEdit(box, "item_transform", QStringLiteral("Transforme"), {270, 30, 64, kEditHeight});
    item_gold = captionedEdit(box, "item_gold", QStringLiteral("Gold"), {342, 30, 84, kEditHeight});

    makeLabel(box, QStringLiteral("Tipo do item"), {8, 64, 120, 14});
    item_Type_ComboBox1 = makeCombo(box, "item_Type_ComboBox1", {8, 80, 120, 22});
    for (const char* entry : kItemTypes)
        item_Type_ComboBox1->addItem(QString::fromLatin1(entry));
    makeLabel(box, QStringLiteral("Tipo do effeito"), {136, 64, 130, 14});
    item_Effect_ComboBox1 = makeCombo(box, "item_Effect_ComboBox1", {136, 80, 130, 22});
    for (const char* entry : kEffectTypes)
        item_Effect_ComboBox1->addItem(QString::fromLatin1(entry));

    item_GroupBox26 = makeGroup(box, "item_GroupBox26", QStringLiteral("Requerimentos"), {8, 124, 420, 84});
    const struct {
        QLineEdit* TTools::*edit;
        const char* name;
        const char* caption;
    } requirements[] = {
        {&TTools::item_req_lvl, "item_req_lvl", "Level"}, {&TTools::item_req_str, "item_req_str", "Str"},
        {&TTools::item_req_int, "item_req_int", "Int"},   {&TTools::item_req_dex, "item_req_dex", "Dex"},
        {&TTools::item_req_cons, "item_req_cons", "Cons"},
    };
    int x = 10;
    for (const auto& r : requirements) {
        this->*r.edit = captionedEdit(item_GroupBox26, r.name, QString::fromLatin1(r.caption), {x, 44, 70, kEditHeight});
        x += 82;
    }

    item_GroupBox27 = makeGroup(box, "item_GroupBox27", QStringLiteral("Uso por classe"), {436, 8, 121, 200});
    const char* classes[] = {"TransKnight", "foema", "beastMaster", "Huntress"};
    for (int k = 0; k < 4; ++k) {
        item_class[k] = new QCheckBox(QString::fromLatin1(classes[k]), item_GroupBox27);
        item_class[k]->setObjectName(QStringLiteral("item_class_%1").arg(k));
        item_class[k]->setGeometry(12, 28 + k * 42, 104, 20);
    }
}

void TTools::buildItemAdds()
{
    item_GroupBox22 = makeGroup(item_GroupBox21, "item_GroupBox22", QStringLiteral("Lista de adicionamentos"),
                                {6, 240, 326, 257});
    item_ListBoxAdds = place(new QListWidget(item_GroupBox22), "item_ListBoxAdds", {8, 20, 160, 229});
    item_ListBoxAdds->setSelectionMode(QAbstractItemView::SingleSelection);
    item_ListBoxAdds->setTextElideMode(Qt::ElideNone);

    GroupBox22 = makeGroup(item_GroupBox22, "GroupBox22", QStringLiteral("Modificar"), {174, 14, 146, 122});
    makeLabel(GroupBox22, QStringLiteral("Adicionamento"), {8, 16, 130, 14});
    item_Label77 = place(new QLabel(QStringLiteral("ADD TYPE"), GroupBox22), "item_Label77", {8, 31, 130, 20});
    item_Label77->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    makeLabel(GroupBox22, QStringLiteral("Valor"), {8, 54, 130, 14});
    item_Mvalue = makeEdit(GroupBox22, "item_Mvalue", QStringLiteral("0"), {8, 69, 130, kEditHeight});
    Button6 = makeButton(GroupBox22, "Button6", QStringLiteral("Confirmar"), {8, 93, 64, kButtonHeight});
    item_deleteAdd = makeButton(GroupBox22, "item_deleteAdd", QStringLiteral("Deletar"), {74, 93, 64, kButtonHeight});

    GroupBox21 = makeGroup(item_GroupBox22, "GroupBox21", QStringLiteral("Adicionar"), {174, 142, 146, 107});
    makeLabel(GroupBox21, QStringLiteral("Adicionamento"), {8, 16, 130, 14});
    item_addslist_ComboBox1 = makeCombo(GroupBox21, "item_addslist_ComboBox1", {8, 31, 130, 22});
    item_addslist_ComboBox1->setPlaceholderText(QStringLiteral("Indefinido"));
    item_addslist_ComboBox1->addItem(QStringLiteral("lol"));
    item_addslist_ComboBox1->setCurrentIndex(-1);
    makeLabel(GroupBox21, QStringLiteral("Valor"), {8, 56, 60, 14});
    item_Avalue = makeEdit(GroupBox21, "item_Avalue", QStringLiteral("0"), {8, 73, 60, kEditHeight});
    item_insertAdd = makeButton(GroupBox21, "item_insertAdd", QStringLiteral("Adicionar"), {72, 72, 66, kButtonHeight});

    connectDoubleClick(item_ListBoxAdds, &TTools::item_ListBoxAddsDblClick);
    connectGuarded(item_deleteAdd, &TTools::item_deleteAddClick);
    connectGuarded(Button6, &TTools::Button6Click);
    connectGuarded(item_insertAdd, &TTools::item_insertAddClick);
}

void TTools::buildItemPositions()
{
    GroupBox9 = makeGroup(item_GroupBox21, "GroupBox9", QStringLiteral("Equipamentos"), {338, 240, 233, 257});
    // The figure of a body; the button with tag t stands for bit t of posMask.
    const QRect figure[15] = {
        {96, 48, 41, 33},  {88, 88, 57, 49},   {88, 152, 57, 89}, {32, 208, 49, 33}, {152, 208, 49, 33},
        {8, 64, 41, 105},  {184, 64, 41, 105}, {56, 128, 25, 25}, {152, 128, 25, 25}, {56, 176, 25, 25},
        {152, 176, 25, 25}, {56, 72, 25, 25},  {152, 72, 25, 25}, {56, 40, 25, 25},   {152, 40, 25, 25},
    };
    for (int tag = 1; tag <= 15; ++tag) {
        auto* button = new QPushButton(GroupBox9);
        button->setObjectName(QStringLiteral("item_pos_BitBtn0%1").arg(tag));
        button->setGeometry(figure[tag - 1]);
        button->setProperty("Tag", tag);
        button->setAutoDefault(false);
        setOn(button, false);
        item_pos_BitBtn[tag - 1] = button;
        connectGuarded(button, &TTools::item_pos_BitBtn01Click);
    }
    CheckBox1 = place(new QCheckBox(QStringLiteral("todos os Slots"), GroupBox9), "CheckBox1", {8, 17, 110, 20});
    item_posLabel77 = makeLabel(GroupBox9, QStringLiteral("0"), {140, 17, 85, 20}, Qt::AlignRight | Qt::AlignVCenter);
    item_posLabel77->setObjectName(QStringLiteral("item_posLabel77"));
    attachPopup(GroupBox9);
}

void TTools::buildItemIOBox()
{
    Itemlist_Conf_IOBox = makeGroup(ItemPage, "Itemlist_Conf_IOBox", QStringLiteral("IO-Mode"), {100, 150, 250, 200});
    ulv::paintGreen(Itemlist_Conf_IOBox);
    // A style sheet draws the double border, so it paints the green too.
    Itemlist_Conf_IOBox->setStyleSheet(QStringLiteral(
        "QGroupBox#Itemlist_Conf_IOBox { background-color: rgb(0, 128, 0); border: 3px double white; }"
        "QGroupBox#Itemlist_Conf_IOBox::title { subcontrol-origin: padding; left: 8px; top: 3px; color: white; }"
        "QGroupBox#GroupBox33, QGroupBox#GroupBox34 { color: white; }"));
    QWidget* box = Itemlist_Conf_IOBox;

    GroupBox33 = makeGroup(box, "GroupBox33", QStringLiteral("Version"), {10, 26, 110, 92});
    item_IO_Radio6xx = place(new QRadioButton(QStringLiteral("6.xx"), GroupBox33), "item_IO_Radio6xx", {10, 20, 90, 20});
    item_IO_Radio7xx = place(new QRadioButton(QStringLiteral("7.xx"), GroupBox33), "item_IO_Radio7xx", {10, 42, 90, 20});
    item_IO_Radio8xx = place(new QRadioButton(QStringLiteral("7.??"), GroupBox33), "item_IO_Radio8xx", {10, 64, 90, 20});
    item_IO_Radio6xx->setChecked(true);

    GroupBox34 = makeGroup(box, "GroupBox34", QStringLiteral("Struct"), {130, 26, 110, 92});
    item_IO_RadioCsv = place(new QRadioButton(QStringLiteral(".Csv"), GroupBox34), "item_IO_RadioCsv", {10, 20, 90, 20});
    item_IO_RadioBin = place(new QRadioButton(QStringLiteral(".Bin"), GroupBox34), "item_IO_RadioBin", {10, 42, 90, 20});
    item_IO_RadioXml = place(new QRadioButton(QStringLiteral(".XmL"), GroupBox34), "item_IO_RadioXml", {10, 64, 90, 20});
    item_IO_RadioCsv->setChecked(true);

    makeLabel(box, QStringLiteral("Dir"), {10, 128, 28, kEditHeight});
    item_IO_EditDir = makeEdit(box, "item_IO_EditDir", QString::fromLatin1(Itemlist::kDefaultPath), {40, 128, 172, kEditHeight});
    item_IO_ButtonDir = place(new QToolButton(box), "item_IO_ButtonDir", {214, 128, 26, kEditHeight});
    item_IO_ButtonDir->setText(QStringLiteral("…"));
    item_IO_ButtonDir->setToolTip(QStringLiteral("Escolher o arquivo da lista de itens"));
    chooseListFile = [this](const QString& start) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Lista de itens"), start,
                                            QStringLiteral("Listas de itens (*.csv);;Todos os arquivos (*)"));
    };
    item_IO_ButtonOk = makeButton(box, "item_IO_ButtonOk", QStringLiteral("Ok"), {10, 160, 110, 28});
    item_IO_ButtonCancel = makeButton(box, "item_IO_ButtonCancel", QStringLiteral("Cancel"), {130, 160, 110, 28});
    Itemlist_Conf_IOBox->hide();

    connectGuarded(item_IO_ButtonOk, &TTools::item_IO_ButtonOkClick);
    connectGuarded(item_IO_ButtonCancel, &TTools::item_IO_ButtonCancelClick);
    connectGuarded(item_IO_ButtonDir, &TTools::item_IO_ButtonDirClick);
}

// ---- binding -------------------------------------------------------------

void TTools::showItem(const Item_t& record)
{
    const QString name = ulv::fromCp1252(record.name);
    // A longer name from the file is shown whole, so "Confirmar" keeps it.
    item_name->setMaxLength(std::max<int>(kNameLength, static_cast<int>(name.size())));
    item_name->setText(name);
    ulv::showFields(*this, kNumbersBeforeKinds, record);
    if (record.type >= 0 && record.type <= 7)
        item_Type_ComboBox1->setCurrentIndex(record.type);
    if (record.effectType >= 0 && record.effectType <= 8)
        item_Effect_ComboBox1->setCurrentIndex(record.effectType);
    ulv::showFields(*this, kNumbersAfterKinds, record);
    showPositions(record.posMask);
    refreshAddsList(record);
}

// Each field takes its value right after its own conversion: a text that is
// not a number ends the read there, with the fields before it already stored.
// posMask and adds change at once when edited and are not read here.
void TTools::readItem(Item_t& record)
{
    record.name = ulv::toCp1252(item_name->text());
    ulv::readFields(*this, kNumbersBeforeKinds, record);
    record.type = static_cast<std::int16_t>(item_Type_ComboBox1->currentIndex());
    record.effectType = static_cast<std::int16_t>(item_Effect_ComboBox1->currentIndex());
    ulv::readFields(*this, kNumbersAfterKinds, record);
}

void TTools::clearItemPage()
{
    item_name->setMaxLength(kNameLength);
    item_name->clear();
    ulv::clearFields(*this, kNumbersBeforeKinds, QStringLiteral("0"));
    ulv::clearFields(*this, kNumbersAfterKinds, QStringLiteral("0"));
    item_Type_ComboBox1->setCurrentIndex(0);
    item_Effect_ComboBox1->setCurrentIndex(0);
    showPositions(0);
    item_ListBoxAdds->clear();
}

// Row i stands for the record under key i, so the rows of the last fill are
// kept and only the count changes. New rows go in with the model's signals
// held back (one notice per row would cost more than reading the file), and
// the view is reset once afterwards, which also drops the selection. The
// list is not painted meanwhile, so the rows can change in batches with the
// window painted between them.
void TTools::refillItemList(const ulv::Progress& progress)
{
    constexpr int kBatch = 16 * 1024;
    const auto batchDone = [&] {
        if (progress)
            progress(0, 0);
    };
    const int wanted = static_cast<int>(Itemlist::instance()->items.size());
    itemRows(item_ListBox)->dropKeptTexts();
    item_ListBox->setUpdatesEnabled(false);
    if (item_ListBox->count() > 0 && !dynamic_cast<ItemRow*>(item_ListBox->item(0)))
        item_ListBox->clear(); // the placeholder row
    while (item_ListBox->count() > wanted) {
        const int n = std::min(item_ListBox->count() - wanted, kBatch);
        item_ListBox->model()->removeRows(item_ListBox->count() - n, n);
        batchDone();
    }
    {
        const QSignalBlocker quiet(item_ListBox->model());
        for (int key = item_ListBox->count(); key < wanted; ++key) {
            item_ListBox->addItem(new ItemRow(key));
            if (key % kBatch == kBatch - 1)
                batchDone();
        }
    }
    item_ListBox->reset();
    // All rows take the first row's size; a width of 0 lets every row span
    // the list and end in an ellipsis when it is longer.
    if (wanted > 0)
        item_ListBox->item(0)->setSizeHint(QSize(0, item_ListBox->sizeHintForRow(0)));
    item_ListBox->setUpdatesEnabled(true);
    item_LabelStatusLoader->setText(QString::number(item_ListBox->count()));
}

void TTools::refreshAddsList(const Item_t& record)
{
    QStringList rows;
    for (const auto& [name, value] : record.adds)
        rows.append(addsRow(name, value));
    item_ListBoxAdds->clear();
    item_ListBoxAdds->addItems(rows);
}

QPushButton* TTools::positionButton(int tag) const
{
    return tag >= 1 && tag <= 15 ? item_pos_BitBtn[tag - 1] : nullptr;
}

void TTools::showPositions(int mask)
{
    for (int tag = 1; tag <= 15; ++tag)
        setOn(positionButton(tag), (mask >> tag) & 1);
    item_posLabel77->setText(QString::number(static_cast<std::int16_t>(mask)));
}

// ---- list actions ----------------------------------------------------------

void TTools::item_LoaderItemListClick()
{
    Itemlist_Conf_IOBox->show();
    Itemlist_Conf_IOBox->raise();
    item_GroupBox21->setEnabled(false);
    item_GroupBox9->setEnabled(false);
}

void TTools::item_IO_ButtonOkClick()
{
    const QString path = item_IO_EditDir->text();
    if (path.isEmpty()) {
        ulv::showMessage(QStringLiteral("forneça um directorio valido."));
        return;
    }
    const std::uint8_t version = item_IO_Radio6xx->isChecked() ? 0 : item_IO_Radio7xx->isChecked() ? 1 : 2;
    const std::uint8_t layout = item_IO_RadioCsv->isChecked() ? 0 : item_IO_RadioBin->isChecked() ? 1 : 2;
    Itemlist* store = Itemlist::instance();
    store->setSource(layout, version, toPath(path));
    // The load frees every record, the open one included.
    currentItem = nullptr;
    itemRows(item_ListBox)->dropKeptTexts();
    int loaded = 0;
    {
        ulv::Busy busy(this, QStringLiteral("Carregando a lista de itens…"));
        loaded = store->load(busy.progress());
        if (loaded >= 0)
            refillItemList(busy.progress());
    }
    if (loaded < 0) {
        // Nothing on the page may stand for a record that is gone.
        item_ListBox->clear();
        item_LabelStatusLoader->setText(QStringLiteral("0"));
        item_ListBoxAdds->clear();
        ulv::showMessage(QStringLiteral("Ocorreu um Erro ao ler o arquivo."));
        return;
    }
    Itemlist_Conf_IOBox->hide();
    item_LoaderItemList->setText(QStringLiteral("ReLoader"));

    if (effectsPending) {
        Effects* effects = Effects::instance();
        if (effects->read() < 1) {
            ulv::showMessage(QStringLiteral("Ocorreu um erro ao ler o arquivo \"itemEffect.h\"."));
        } else {
            QStringList names;
            for (const auto& [name, number] : effects->names)
                names.append(ulv::fromCp1252(name));
            item_addslist_ComboBox1->clear();
            item_addslist_ComboBox1->addItems(names);
            item_addslist_ComboBox1->setCurrentIndex(-1);
            effectsPending = false;
        }
    }

    for (QGroupBox* box : {item_GroupBox21, item_GroupBox24, item_GroupBox26, item_GroupBox27, item_GroupBox9})
        box->setEnabled(true);
    clearItemPage();
    currentItem = nullptr;
}

void TTools::item_IO_ButtonCancelClick()
{
    Itemlist_Conf_IOBox->hide();
    for (QGroupBox* box : {item_GroupBox21, item_GroupBox24, item_GroupBox26, item_GroupBox27, item_GroupBox9})
        box->setEnabled(true);
}

// The chosen file goes into the path edit, which keeps taking typed paths; a
// file under the working folder is named from there, as "./itemlist.csv" is.
void TTools::item_IO_ButtonDirClick()
{
    const QString chosen = chooseListFile(item_IO_EditDir->text());
    if (chosen.isEmpty())
        return;
    const QString relative = QDir::current().relativeFilePath(chosen);
    const bool outside = relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative);
    item_IO_EditDir->setText(outside ? chosen : QStringLiteral("./") + relative);
}

void TTools::item_ListBoxDblClick()
{
    const int row = selectedRow(item_ListBox);
    if (row < 0)
        return;
    if (Item_t* record = Itemlist::instance()->find(row)) {
        currentItem = record;
        showItem(*record);
    } else {
        ulv::showMessage(QString::number(row) + QStringLiteral("Item: ") + item_ListBox->item(row)->text() +
                         QStringLiteral(" não identificado."));
    }
}

void TTools::item_SaveItemClick()
{
    if (!currentItem)
        return;
    const QString typed = item_name->text();
    if (!isValidItemName(ulv::toCp1252(typed))) {
        ulv::showMessage(QStringLiteral("Nome de item inválido: %1.").arg(typed));
        return;
    }
    itemRows(item_ListBox)->keepRowText(currentItem);
    readItem(*currentItem);
    refillItemList();
}

void TTools::item_ClearItemClick()
{
    clearItemPage();
}

void TTools::item_SaveItemListClick()
{
    Itemlist* store = Itemlist::instance();
    store->save();
    if (store->lastSaveFailed())
        ulv::showMessage(QStringLiteral("Não foi possível salvar o arquivo %1: %2.")
                             .arg(fromPath(store->lastSavedFile()), QString::fromStdString(store->lastError())));
}

// ---- adds ------------------------------------------------------------------

void TTools::item_ListBoxAddsDblClick()
{
    if (!currentItem)
        return;
    const auto add = chosenAdd(*currentItem, item_ListBoxAdds);
    if (add == currentItem->adds.end())
        return;
    item_Label77->setText(ulv::fromCp1252(add->first));
    item_Mvalue->setText(QString::number(add->second));
}

void TTools::item_deleteAddClick()
{
    if (!currentItem)
        return;
    const auto add = chosenAdd(*currentItem, item_ListBoxAdds);
    if (add == currentItem->adds.end())
        return;
    item_Label77->setText(QStringLiteral("ADD TYPE"));
    item_Mvalue->clear();
    currentItem->adds.erase(add);
    refreshAddsList(*currentItem);
}

// Changes the add at the selected row, whatever item_Label77 shows.
void TTools::Button6Click()
{
    if (!currentItem)
        return;
    const auto add = chosenAdd(*currentItem, item_ListBoxAdds);
    if (add == currentItem->adds.end())
        return;
    add->second = low16(valueOf(item_Mvalue));
    refreshAddsList(*currentItem);
}

// Without a chosen effect name (the box shows "Indefinido") nothing is added.
void TTools::item_insertAddClick()
{
    if (!currentItem)
        return;
    const int entry = item_addslist_ComboBox1->currentIndex();
    if (entry < 0)
        return;
    const std::string name = ulv::toCp1252(item_addslist_ComboBox1->itemText(entry));
    if (currentItem->adds.count(name)) {
        ulv::showMessage(QStringLiteral("o item ja possui este add Registrado."));
        return;
    }
    const short value = low16(valueOf(item_Avalue));
    currentItem->adds.emplace(name, value);
    refreshAddsList(*currentItem);
}

// ---- positions -------------------------------------------------------------

void TTools::item_pos_BitBtn01Click(QObject* sender)
{
    auto* button = qobject_cast<QPushButton*>(sender);
    const int tag = sender->property("Tag").toInt();
    if (!currentItem || !button || positionButton(tag) != button)
        return;
    const auto bit = static_cast<std::uint16_t>(1u << tag);
    auto mask = static_cast<std::uint16_t>(currentItem->posMask);
    const bool on = !isOn(button);
    mask = static_cast<std::uint16_t>(on ? (mask | bit) : (mask & ~bit));
    currentItem->posMask = static_cast<std::int16_t>(mask);
    setOn(button, on);
    item_posLabel77->setText(QString::number(currentItem->posMask));
}
