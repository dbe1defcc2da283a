// The "Tabela" page: the grid over the creature store, its filter, its
// column choice, the cell and bulk edits with their checks, and the compare
// with another folder with its copies from there.

#include "ui/TablePage.h"

#include "creatures/CreatureFilter.h"
#include "creatures/Creatures.h"
#include "creatures/MobColumns.h"
#include "platform/ControlText.h"
#include "platform/FixedText.h"
#include "platform/Numbers.h"
#include "ui/Binding.h"
#include "ui/Busy.h"
#include "ui/Choosers.h"
#include "ui/Controls.h"
#include "ui/CreatureTableModel.h"
#include "ui/CreatureTableProxy.h"
#include "ui/Guard.h"
#include "ui/Messages.h"
#include "ui/TableCompare.h"
#include "ui/UndoStep.h"
#include "ui_TablePage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace ulv {
namespace {

// The one column names_ shows. table_ keeps it hidden, so the column menu and the list of hidden
// columns leave it out.
constexpr int kNameColumn = 0;

// The columns a new page hides: the status copy and the item slots, which
// the creature page does not edit as fields either.
bool hiddenAtFirst(const MobColumn& column)
{
    // The dot and the bracket belong to the prefixes: "status.level" stays shown, while
    // "equip[3].item" is hidden.
    return column.name.starts_with("statusCopy.") || column.name.starts_with("equip[") ||
           column.name.starts_with("inventory[");
}

// "status" of "status.level", "equip" of "equip[3].item": the menu's groups.
QString groupOf(const std::string& name)
{
    // A name with neither sign gives npos, and substr() then returns it whole: such a column is a
    // group under its own name.
    const std::size_t end = name.find_first_of(".[");
    return QString::fromStdString(name.substr(0, end));
}

// "a, b, c, d, e e mais 3"
QString firstKeys(const std::vector<std::string>& keys)
{
    constexpr std::size_t kListed = 5;
    QStringList shown;
    for (std::size_t i = 0; i < keys.size() && i < kListed; ++i)
        shown << fromCp1252(keys[i]);
    QString text = shown.join(QStringLiteral(", "));
    if (keys.size() > kListed)
        text += QStringLiteral(" e mais %1").arg(keys.size() - kListed);
    return text;
}

// A factor or a percentage: a decimal number, with a point or a comma.
bool readDecimal(QString text, double& value)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// A reason from the core as a sentence of its own.
QString sentence(const std::string& reason)
{
    // A reason may quote a folder's name, which is why it goes through escapeControlText() first.
    // The first letter is raised only when there is one.
    QString text = QString::fromStdString(escapeControlText(reason));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}

} // namespace

// Builds the model, then the proxy over it, then the two views over the proxy, as each needs the
// one before. Text typed into a cell comes back through the edit handler to editCell(). The
// compare bar and the copy actions are made here as well, but stay hidden until showCompare() has
// read a folder.
TablePage::TablePage(Creatures& creatures, QWidget* parent) : EditorPage(parent), creatures_(creatures)
{
    Ui::TablePage form;
    form.setupUi(this);
    model_ = new CreatureTableModel(creatures_, this);
    model_->setEditHandler([this](const std::string& key, const MobColumn& column, const QString& text) {
        return editCell(key, column, text);
    });
    proxy_ = new CreatureTableProxy(*model_, this);

    filterEdit_ = form.EditTableFilter;
    countLabel_ = form.LabelTableCount;
    bulkButton_ = form.ButtonBulkEdit;
    saveAllButton_ = form.ButtonTableSaveAll;

    // The name column is a view of its own beside the others, over the same
    // rows, selection and vertical scrolling.
    const auto setUpView = [this](QTableView* view) {
        view->setModel(proxy_);
        // Unsorted at first: the rows in the store's key order.
        view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        // Enabling sorting sorts at once by the column of the header's indicator, so the indicator
        // has to be at -1 before this line.
        view->setSortingEnabled(true);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        // The scroll bars of the two views pass their raw values to each other below, so both must
        // count in the same unit.
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // With the bar on in both views, their viewports lose the same height at the bottom and
        // the last rows stay level.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Rows of one fixed height keep a creature's name beside its other cells; a row resized in
        // one view alone would push the two out of step.
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->horizontalHeader()->setSortIndicatorShown(true);
    };
    names_ = form.TableCreatureNames;
    table_ = form.TableCreatures;
    setUpView(names_);
    setUpView(table_);
    // This must follow setModel() on both views: setModel() gives a view a new selection model,
    // and a shared one has to belong to the same model. From here on the selection and the current
    // cell are common to both, which is why later code reads them from either view.
    table_->setSelectionModel(names_->selectionModel());
    names_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->verticalHeader()->hide();
    const QFontMetrics metrics = table_->horizontalHeader()->fontMetrics();
    for (int c = 0; c < model_->columnCount(); ++c) {
        // Both views hold all the columns and hide what the other shows, so a column number means
        // the same in either of them and in the shared selection.
        names_->setColumnHidden(c, c != kNameColumn);
        table_->setColumnHidden(c, c == kNameColumn || hiddenAtFirst(model_->column(c)));
        const QString caption = QString::fromStdString(model_->column(c).name);
        table_->setColumnWidth(c, std::max(64, metrics.horizontalAdvance(caption) + 24));
    }
    names_->setColumnWidth(kNameColumn, 120);
    // Room for the row numbers of a very large folder.
    names_->verticalHeader()->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("200000")) + 8);
    // Row header, name column and the frame on both sides, with nothing left over. With a header
    // of 60 and a frame of 1 the width is 60 + 120 + 2 = 182.
    names_->setFixedWidth(names_->verticalHeader()->minimumWidth() + names_->columnWidth(kNameColumn) +
                          names_->frameWidth() * 2);
    // The two connections do not chase each other: setValue() with the value a bar already has
    // emits nothing.
    connect(names_->verticalScrollBar(), &QScrollBar::valueChanged, table_->verticalScrollBar(), &QScrollBar::setValue);
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, names_->verticalScrollBar(), &QScrollBar::setValue);
    // A sort from either header is shown on both.
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, [this] {
        for (QTableView* view : {names_, table_})
            view->horizontalHeader()->setSortIndicator(proxy_->sortColumn(), proxy_->sortOrder());
    });
    table_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { runGuarded([&] { chooseColumns(at); }); });

    connectGuarded(filterEdit_, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connectClicked(bulkButton_, this, &TablePage::bulkEdit);
    connectGuarded(saveAllButton_, &QAbstractButton::clicked, this, [this] { emit saveAllRequested(); });
    // The label shows the proxy's row count, so it follows the rows that come, go or are rebuilt
    // there, beside the page's own calls to showCount().
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, &TablePage::showCount);
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, &TablePage::showCount);
    connect(proxy_, &QAbstractItemModel::modelReset, this, &TablePage::showCount);
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, &TablePage::showCount);

    compareBar_ = form.CompareBar;
    compareBar_->hide();
    compareLabel_ = form.LabelCompare;
    onlyDifferences_ = form.CheckCompareDifferences;
    copyButton_ = form.ButtonCopyFromOther;
    connectClicked(form.ButtonCompare, this, &TablePage::chooseCompareFolder);
    connectGuarded(form.ButtonCompareReload, &QAbstractButton::clicked, this, [this] { reloadCompare(); });
    connectClicked(form.ButtonCompareEnd, this, &TablePage::endCompare);
    connectGuarded(onlyDifferences_, &QAbstractButton::toggled, this, [this] {
        proxy_->setOnlyDifferences(onlyDifferences_->isChecked());
        showCount();
    });
    connectGuarded(copyButton_, &QAbstractButton::clicked, this, [this] { copyFromOther(CopyScope::selection); });
    // The grid's right-click menu: the three ways to copy, while a compare
    // is shown.
    const auto addCopy = [this](const QString& text, const char* name, CopyScope scope) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setVisible(false);
        connectGuarded(action, &QAction::triggered, this, [this, scope] { copyFromOther(scope); });
        // Both views get the same action object, so showing or hiding it once, as showCompare()
        // and endCompare() do, covers both menus.
        for (QTableView* view : {names_, table_})
            view->addAction(action);
        return action;
    };
    copyValue_ = addCopy(QStringLiteral("Copiar valor do outro lado"), "ActionCopyValue", CopyScope::cell);
    copyRows_ = addCopy(QStringLiteral("Copiar linha do outro lado"), "ActionCopyRow", CopyScope::rows);
    copySelection_ =
        addCopy(QStringLiteral("Copiar diferenças da seleção"), "ActionCopySelection", CopyScope::selection);
    for (QTableView* view : {names_, table_})
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

TablePage::~TablePage() = default;

QAbstractButton* TablePage::saveButton() const
{
    return saveAllButton_;
}

QLineEdit* TablePage::searchField() const
{
    return filterEdit_;
}

// The history holds records' images by key: once the store is read again
// or replaced, they are no longer the records' own.
void TablePage::reset()
{
    undoStack().clear();
    endCompare();
    model_->clear();
    // Clearing a field that held text fires textChanged, so applyFilter() runs with the empty text
    // and the count follows.
    filterEdit_->clear();
}

// Drops the history and the rows, but unlike reset() keeps the compare and the filter text.
// storeChanged() with no keys then works the compare out again over the store's new records.
void TablePage::storeLoading()
{
    undoStack().clear();
    model_->clear();
}

// After a Load every record is another: their differences are worked out
// beside the event loop, as the compare's first reading did.
void TablePage::storeChanged(const QStringList& keys)
{
    // An empty list stands for the whole store. With named keys nothing is compared ahead:
    // TableCompare sees from the hash that a record's bytes changed and works out its columns when
    // next asked.
    if (keys.isEmpty()) {
        if (compare_) {
            Busy busy(window());
            // This comes before reload(), so that the rows find their differences ready instead of
            // working them out one by one on the event loop.
            busy.run([this](const Progress&) { compare_->compareAll(creatures_); });
        }
        model_->reload();
    } else {
        model_->refresh(keys);
    }
    showCount();
    showCompareCount();
}

// The compare's count follows every change of the store, whichever page
// made it.
void TablePage::showUnsavedMarks()
{
    model_->sync();
    showCompareCount();
    // update() schedules a repaint, and Qt merges several requests into one, so a run of changes
    // does not paint the grid once for each.
    names_->viewport()->update();
    table_->viewport()->update();
}

// An expression that does not read keeps the rows of the last one that did,
// and the count's place says what is wrong.
void TablePage::applyFilter()
{
    // The text is parsed into a local filter, and the proxy gets it only once it reads. Half-typed
    // text therefore leaves the proxy's filter untouched.
    CreatureFilter filter;
    if (filter.parse(filterEdit_->text().toStdString())) {
        filterError_.clear();
        proxy_->setFilter(std::move(filter));
    } else {
        filterError_ = QString::fromStdString(filter.error());
    }
    showCount();
}

// The filter's error takes the place of the count for as long as it stands, so a change of rows
// does not wipe the message. Otherwise 12 rows left of 300 read "12 de 300".
void TablePage::showCount()
{
    countLabel_->setText(filterError_.isEmpty()
                             ? QStringLiteral("%1 de %2").arg(proxy_->rowCount()).arg(model_->rowCount())
                             : filterError_);
}

// The columns are given by name, not by index, so setHiddenColumns() finds them again even if
// their order differs.
QStringList TablePage::hiddenColumns() const
{
    QStringList hidden;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (c != kNameColumn && table_->isColumnHidden(c))
            hidden << QString::fromStdString(model_->column(c).name);
    return hidden;
}

// Replaces the whole choice: a column not named is shown, even one the constructor hid, and a name
// that matches no column has no effect. columnsChosen is not emitted, as that signal tells of
// choices made in the menu.
void TablePage::setHiddenColumns(const QStringList& names)
{
    const QSet<QString> hidden(names.begin(), names.end());
    for (int c = 0; c < model_->columnCount(); ++c)
        if (c != kNameColumn)
            table_->setColumnHidden(c, hidden.contains(QString::fromStdString(model_->column(c).name)));
}

// A group of many columns (status, equip, inventory) has a menu of its own,
// with all of them shown or hidden at once.
void TablePage::chooseColumns(const QPoint& at)
{
    QMenu menu(this);
    QMap<QString, QMenu*> groups;
    QMap<QString, int> sizes;
    // The groups are counted in a pass of their own, because a column's place depends on its whole
    // group: one that is alone goes straight into the menu, without a submenu.
    for (int c = 0; c < model_->columnCount(); ++c)
        ++sizes[groupOf(model_->column(c).name)];
    const auto toggle = [this](int c, bool shown) {
        table_->setColumnHidden(c, !shown);
        emit columnsChosen();
    };
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (c == kNameColumn)
            continue;
        const QString name = QString::fromStdString(model_->column(c).name);
        const QString group = groupOf(model_->column(c).name);
        QMenu* into = &menu;
        if (sizes[group] > 1) {
            // The submenu is made at the group's first column, so groups and lone columns appear
            // in the order of the table.
            if (!groups.contains(group)) {
                QMenu* sub = menu.addMenu(group);
                groups[group] = sub;
                // Both group actions set the columns directly and emit once at the end; going
                // through toggle would announce a new choice for each column.
                sub->addAction(QStringLiteral("Mostrar todas"), this, [this, group] {
                    for (int k = 0; k < model_->columnCount(); ++k)
                        if (k != kNameColumn && groupOf(model_->column(k).name) == group)
                            table_->setColumnHidden(k, false);
                    emit columnsChosen();
                });
                sub->addAction(QStringLiteral("Ocultar todas"), this, [this, group] {
                    for (int k = 0; k < model_->columnCount(); ++k)
                        if (k != kNameColumn && groupOf(model_->column(k).name) == group)
                            table_->setColumnHidden(k, true);
                    emit columnsChosen();
                });
                sub->addSeparator();
            }
            into = groups[group];
        }
        QAction* action = into->addAction(name);
        action->setCheckable(true);
        // The check mark is set before toggled is connected. The other way round, opening the menu
        // would report a choice for each column already shown.
        action->setChecked(!table_->isColumnHidden(c));
        connect(action, &QAction::toggled, this, [toggle, c](bool shown) { toggle(c, shown); });
    }
    // exec() returns once the menu has closed, so the local menu, with the submenus and actions it
    // owns, lives as long as it is needed.
    menu.exec(table_->horizontalHeader()->mapToGlobal(at));
}

// A refusal is shown once the view has closed its editor, so that the
// message box does not take the focus from an editor still committing.
bool TablePage::editCell(const std::string& key, const MobColumn& column, const QString& text)
{
    Mob* record = creatures_.find(key);
    if (!record)
        return false;
    // The edit is made on a copy. A refusal or an exception leaves the store's record as it was,
    // and an accepted copy becomes the "after" image of the undo step.
    Mob after = *record;
    QString refusal;
    bool error = false;
    try {
        if (column.isText()) {
            const std::string name = toCp1252(text);
            if (!Creatures::isValidName(name))
                refusal = QStringLiteral("Nome de criatura inválido: %1.").arg(text);
            else
                column.field->setBytes(after, name);
        } else {
            // What throws in this branch ends in the catch below and is shown as an error, without
            // passing through the view that is committing its editor. An invalid name sets the
            // refusal alone and comes as a plain message.
            const long long value = strToInt(text.toStdString());
            if (!column.field->typed().holds(value))
                throw FieldRangeError(QString::fromStdString(column.name), text, column.field->typed());
            column.setNumber(after, value);
        }
    } catch (const std::exception& e) {
        refusal = QString::fromUtf8(e.what());
        error = true;
    }
    if (!refusal.isEmpty()) {
        // The lambda runs from the event loop after this method has returned, so it holds copies
        // of the text and the flag. With the page as its context object, it is dropped if the page
        // is destroyed first.
        QTimer::singleShot(0, this, [refusal, error] { error ? showError(refusal) : showMessage(refusal); });
        return false;
    }
    // Typing the value a cell already has is accepted, but makes no undo step and marks nothing as
    // edited.
    if (std::memcmp(record, &after, sizeof(Mob)) != 0)
        change({{key, *record, after}}, changeText(fromCp1252(key), labelledValues(*record), labelledValues(after)));
    return true;
}

// The one way by which this page's edits and copies reach the store with an undo step. apply()
// comes first because the list is then moved into the step. It stores whole images, so running it
// again for the same direction leaves the records as they are.
void TablePage::change(std::vector<Change> changes, const QString& text)
{
    apply(changes, false);
    undoStack().push(new RecordStep<std::string, Mob>(
        text, std::move(changes), [this](const std::vector<Change>& steps, bool undo) { apply(steps, undo); }));
}

void TablePage::apply(const std::vector<Change>& changes, bool undo)
{
    QStringList keys;
    for (const Change& change : changes) {
        // A missing image means that the creature did not exist on that side of the step. For one
        // copied in as new, "before" is empty: undo finds a record but no image and forgets it,
        // and redo finds an image but no record and restores it. With neither there is nothing to
        // do, and the key is not reported.
        const std::optional<Mob>& image = undo ? change.before : change.after;
        Mob* record = creatures_.find(change.key);
        // Assigned into the existing object, so pointers to the record held elsewhere stay valid;
        // forget() and restore() are for creatures that come or go.
        if (record && image)
            *record = *image;
        else if (image)
            creatures_.restore(change.key, *image); // a creature copied in from the compared folder
        else if (record)
            creatures_.forget(change.key);
        else
            continue;
        keys << fromCp1252(change.key);
    }
    // The rows and the compare's count are brought up to date before the signal, so a listener
    // that turns back to this page finds it current.
    model_->refresh(keys);
    showUnsavedMarks();
    emit recordsEdited(keys);
}

std::vector<std::string> TablePage::chosenKeys() const
{
    // By the selection's ranges: rows chosen on their headers hold every
    // column, a cell each, hundreds of thousands of them.
    std::set<int> rows;
    // Two cells picked apart in one row are two ranges with the same row; the set keeps it once,
    // so its record is changed and counted once. mapToSource() is needed because sorting and
    // filtering give the view's rows other numbers than the model's.
    for (const QItemSelectionRange& range : names_->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(proxy_->mapToSource(proxy_->index(row, 0)).row());
    // With nothing selected, the rows the filter leaves are meant, not the whole store: a filter
    // alone is enough to choose what a bulk edit changes.
    if (rows.empty())
        for (int row = 0; row < proxy_->rowCount(); ++row)
            rows.insert(proxy_->mapToSource(proxy_->index(row, 0)).row());
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (int row : rows)
        if (!model_->isOther(row))
            keys.push_back(model_->key(row));
    return keys;
}

// Every new value is worked out and checked before any record changes.
bool TablePage::changeField(const std::vector<std::string>& keys, const MobColumn& column, BulkOperation operation,
                            const QString& value)
{
    long long number = 0;
    double factor = 0;
    // Setting and adding take a whole number, the other two operations a decimal one, so "1,5" is
    // a factor but not a value to add.
    if (operation == BulkOperation::set || operation == BulkOperation::add) {
        number = strToInt(value.toStdString());
    } else if (!readDecimal(value, factor)) {
        showMessage(QStringLiteral("'%1' não é um número.").arg(value));
        return false;
    }
    // A value set is typed as in a field; a value worked out from the old
    // one must read back as worked out.
    const NumberRange range = operation == BulkOperation::set ? column.field->typed() : column.field->range();
    std::vector<Change> changes;
    std::vector<std::string> refused;
    QString firstRefusal;
    for (const std::string& key : keys) {
        const Mob* record = creatures_.find(key);
        if (!record)
            continue;
        const long long old = column.number(*record);
        // Floating point, so that a sum or product too large for long long is still a number the
        // range check can refuse, and not an integer overflow.
        long double result = 0;
        // From an old value of 250, adding -30 gives 220, multiplying by 1,5 gives 375, a change
        // of 10 % gives 250 * 1.1 = 275 and one of -100 % gives 0.
        switch (operation) {
        case BulkOperation::set: result = number; break;
        case BulkOperation::add: result = static_cast<long double>(old) + number; break;
        // std::round() takes halves away from zero: 25 times 1,5 is 37.5, which becomes 38.
        case BulkOperation::multiply: result = std::round(static_cast<long double>(old) * factor); break;
        case BulkOperation::percent: result = std::round(static_cast<long double>(old) * (1 + factor / 100)); break;
        }
        // The range is checked before the cast below, since converting a floating value that long
        // long cannot hold is undefined.
        const bool fits = result >= range.min && result <= range.max;
        if (!fits) {
            // The first refusal supplies the message's reason. The loop still goes on, so that the
            // message can say how many creatures are affected and name the first of them.
            if (refused.empty())
                firstRefusal = QString::fromUtf8(
                    FieldRangeError(QString::fromStdString(column.name), QString::number(double(result), 'f', 0), range)
                        .what());
            refused.push_back(key);
            continue;
        }
        Mob after = *record;
        column.setNumber(after, static_cast<long long>(result));
        // A result equal to the old value, such as 0 multiplied by 2, adds no change to the step.
        if (std::memcmp(record, &after, sizeof(Mob)) != 0)
            changes.push_back({key, *record, after});
    }
    // One value that does not fit cancels the whole edit: if 39 of 40 creatures would take theirs,
    // none is changed, as the list built so far is simply dropped.
    if (!refused.empty()) {
        const QString where =
            refused.size() == 1 ? QStringLiteral("1 criatura") : QStringLiteral("%1 criaturas").arg(refused.size());
        showMessage(QStringLiteral("%1\nNada foi alterado: o valor novo não cabe em %2 (%3).")
                        .arg(firstRefusal, where, firstKeys(refused)));
        return false;
    }
    // When no value differs from the old one, the call still succeeds: the dialog closes and the
    // history gets no empty step.
    if (!changes.empty())
        change(
            changes,
            changes.size() == 1
                ? QStringLiteral("%1 de %2").arg(QString::fromStdString(column.name), fromCp1252(changes.front().key))
                : QStringLiteral("%1 de %2 criaturas").arg(QString::fromStdString(column.name)).arg(changes.size()));
    return true;
}

void TablePage::bulkEdit()
{
    // The keys are taken once, before the dialog opens, so the number it shows is the number of
    // keys changeField() is given.
    const std::vector<std::string> keys = chosenKeys();
    if (keys.empty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("BulkEditDialog"));
    dialog.setWindowTitle(QStringLiteral("Alterar campo"));
    auto* field = new QComboBox(&dialog);
    field->setObjectName(QStringLiteral("ComboBulkField"));
    // Text columns are left out, so an item's position is not its column number; the number
    // travels as the item's data. If column 0 is text and column 1 a number, item 0 holds 1.
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->column(c).isNumber())
            field->addItem(QString::fromStdString(model_->column(c).name), c);
    // The dialog starts on the column of the current cell. With no current cell, or one in a text
    // column, findData() gives -1 and the first field stays chosen.
    const int current = table_->currentIndex().isValid() ? table_->currentIndex().column() : -1;
    if (const int at = field->findData(current); at >= 0)
        field->setCurrentIndex(at);
    auto* operation = new QComboBox(&dialog);
    operation->setObjectName(QStringLiteral("ComboBulkOperation"));
    operation->addItem(QStringLiteral("Definir como"), int(BulkOperation::set));
    operation->addItem(QStringLiteral("Somar"), int(BulkOperation::add));
    operation->addItem(QStringLiteral("Multiplicar por"), int(BulkOperation::multiply));
    operation->addItem(QStringLiteral("Mudar em %"), int(BulkOperation::percent));
    auto* value = new QLineEdit(&dialog);
    value->setObjectName(QStringLiteral("EditBulkValue"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(QStringLiteral("%1 criatura(s)").arg(keys.size()), &dialog));
    form->addRow(QStringLiteral("Campo"), field);
    form->addRow(QStringLiteral("Operação"), operation);
    form->addRow(QStringLiteral("Valor"), value);
    form->addRow(buttons);
    // A refused change keeps the dialog open for another value.
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // accept() is reached only when changeField() returns true, so an exception caught by the
        // guard keeps the dialog open just as a refusal does.
        runGuarded([&] {
            if (changeField(keys, model_->column(field->currentData().toInt()),
                            BulkOperation(operation->currentData().toInt()), value->text()))
                dialog.accept();
        });
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The handlers above refer to this method's locals, which is sound because exec() does not
    // return until the dialog is closed.
    dialog.exec();
}

// ---- the compare with another folder ------------------------------------------

void TablePage::chooseCompareFolder()
{
    const QString start =
        compare_ ? QFile::decodeName(QByteArray::fromStdString(compare_->folder())) : QDir::currentPath();
    // An empty answer leaves the compare on show, if there is one, as it is.
    const QString folder = chooseServerFolder(start);
    if (!folder.isEmpty())
        compareWith(folder);
}

bool TablePage::compareWith(const QString& folder)
{
    // TableCompare holds the folder as the file system's bytes; chooseCompareFolder() turns them
    // back with decodeName() for the chooser.
    return showCompare(QFile::encodeName(folder).toStdString());
}

bool TablePage::reloadCompare()
{
    return compare_ && showCompare(compare_->folder());
}

// The other folder is read, and every record compared, beside the event
// loop: a slow or distant disk may take seconds. A compare that cannot be
// read leaves the one shown as it was.
bool TablePage::showCompare(const std::string& folder)
{
    auto compare = std::make_unique<TableCompare>();
    bool read = false;
    std::string error;
    {
        Busy busy(window(),
                  QStringLiteral("Lendo %1 para comparar…").arg(QString::fromStdString(escapeControlText(folder))));
        // The work fills read and error by reference, and the code below relies on run() returning
        // only when it is done. The store is read meanwhile, so nothing may change it until then.
        busy.run([&](const Progress&) {
            read = compare->read(folder, error);
            if (read)
                compare->compareAll(creatures_);
        });
    }
    if (!read) {
        showMessage(sentence(error));
        return false;
    }
    // The model is given the new compare before the assignment frees the old one, so it is not
    // left pointing at a freed object. After the assignment folder must not be used:
    // reloadCompare() passes a reference into the compare that has just been replaced.
    model_->setCompare(compare.get());
    compare_ = std::move(compare);
    compareBar_->show();
    for (QAction* action : {copyValue_, copyRows_, copySelection_})
        action->setVisible(true);
    showCount();
    showCompareCount();
    return true;
}

void TablePage::endCompare()
{
    if (!compare_)
        return;
    // Unticking the box while the compare still exists lets its handler lift the proxy's
    // restriction to differing rows. The model then lets go of the compare before it is freed.
    onlyDifferences_->setChecked(false);
    model_->setCompare(nullptr);
    compare_.reset();
    compareBar_->hide();
    for (QAction* action : {copyValue_, copyRows_, copySelection_})
        action->setVisible(false);
    showCount();
}

void TablePage::showCompareCount()
{
    if (!compare_)
        return;
    // The count walks the whole store each time, but a record whose bytes have not changed costs a
    // hash and not a new comparison.
    const TableCompare::Counts counts = compare_->counts(creatures_);
    compareLabel_->setText(QStringLiteral("Comparando com %1: %2 diferem, %3 só nesta pasta, %4 só na outra")
                               .arg(QString::fromStdString(escapeControlText(compare_->folder())))
                               .arg(counts.differing)
                               .arg(counts.onlyHere)
                               .arg(counts.onlyThere));
    compareLabel_->setToolTip(compareLabel_->text());
}

// What to take of each record: all of it, or the columns (of mobColumns())
// named. A record the store lacks is taken whole, as a new creature.
bool TablePage::copyFromOther(CopyScope scope)
{
    // Works in two steps: the scope and the selection are first turned into what to take of each
    // row, then each row into a before and after image. All the images go to change() together, so
    // one undo takes the whole copy back.
    if (!compare_)
        return false;
    QItemSelectionModel& selection = *names_->selectionModel();
    struct Take {
        bool whole = false;
        std::set<int> columns;
    };
    std::map<int, Take> takes; // by row of the model
    const QModelIndex current = proxy_->mapToSource(selection.currentIndex());
    const int lastColumn = model_->columnCount() - 1;
    // The selection as its ranges: a whole folder selected is one range,
    // not a few million cells.
    const auto eachSelected = [&](const std::function<void(int row, int left, int right)>& take) {
        for (const QItemSelectionRange& range : selection.selection())
            for (int row = range.top(); row <= range.bottom(); ++row)
                take(proxy_->mapToSource(proxy_->index(row, 0)).row(), range.left(), range.right());
    };
    switch (scope) {
    case CopyScope::cell:
        // This scope looks at the current cell alone, whatever else is selected. mobIndex() turns
        // the table's column into an index of mobColumns(), the numbering in which TableCompare
        // reports differences.
        if (current.isValid())
            takes[current.row()].columns.insert(model_->mobIndex(current.column()));
        break;
    case CopyScope::rows:
        eachSelected([&](int row, int, int) { takes[row].whole = true; });
        if (takes.empty() && current.isValid())
            takes[current.row()].whole = true;
        break;
    case CopyScope::selection:
        eachSelected([&](int row, int left, int right) {
            Take& take = takes[row];
            // A range that spans all columns, as a click on a row's header makes, means the whole
            // record. Narrower ranges on one row add up: columns 2 to 4 and column 7 give four
            // columns. Once a row is taken whole, single columns are no longer collected.
            if (left == 0 && right == lastColumn)
                take.whole = true;
            for (int c = left; c <= right && !take.whole; ++c)
                take.columns.insert(model_->mobIndex(c));
        });
        // With nothing selected, the current cell stands in, so here the scope does the same as
        // copying one value.
        if (takes.empty() && current.isValid())
            takes[current.row()].columns.insert(model_->mobIndex(current.column()));
        break;
    }

    std::vector<Change> changes;
    std::vector<std::string> refused;
    for (const auto& [row, take] : takes) {
        const std::string key = model_->key(row);
        const Mob* there = compare_->other(key);
        // A creature missing on the other side is passed over: copying adds or changes records,
        // but does not delete any.
        if (!there)
            continue;
        Mob* here = creatures_.find(key);
        if (!here) {
            // The key becomes the name of a new creature in the store, so it must pass the same
            // check as a typed name. The empty "before" is what makes apply() forget the creature
            // on undo.
            if (Creatures::isValidName(key))
                changes.push_back({key, std::nullopt, *there});
            else
                refused.push_back(key);
            continue;
        }
        Mob after = *here;
        if (take.whole) {
            // Takes the record's bytes whether or not a column covers them.
            after = *there;
        } else {
            // This refers into the compare's cache. It stays valid through the loop because the
            // edits go to the copy, and the record itself is not changed before change().
            const std::vector<int>& differing = compare_->columns(key, here);
            for (const int c : take.columns) {
                // Selected columns that are equal on both sides are skipped. binary_search() needs
                // the differing columns in ascending order, which is the file order in which the
                // comparison lists them.
                if (!std::binary_search(differing.begin(), differing.end(), c))
                    continue;
                const MobColumn& column = mobColumns()[std::size_t(c)];
                // A text is copied as its bytes, with no conversion to Unicode and back that could
                // alter them.
                if (column.isNumber())
                    column.setNumber(after, column.number(*there));
                else
                    column.field->setBytes(after, column.field->bytes(*there));
            }
        }
        if (std::memcmp(here, &after, sizeof(Mob)) != 0)
            changes.push_back({key, *here, after});
    }
    // Unlike a bulk edit, refused names do not stop the rest: the other creatures in the list are
    // still copied.
    if (!refused.empty())
        showMessage(QStringLiteral("Nome de criatura inválido: %1. Nada foi copiado dessas criaturas.")
                        .arg(QString::fromStdString(escapeControlText(firstKeys(refused).toStdString()))));
    if (changes.empty()) {
        emit notice(QStringLiteral("Nada a copiar: a seleção é igual nas duas pastas."));
        return false;
    }
    QString text;
    // The step's name is built before change() takes the list over. Several creatures are named by
    // their number, a new one by its key, and a single changed one by the fields that differ
    // between its two images.
    if (changes.size() > 1)
        text = QStringLiteral("%1 criaturas do outro lado").arg(changes.size());
    else if (!changes.front().before)
        text = QStringLiteral("Novo: %1").arg(fromCp1252(changes.front().key));
    else
        text = changeText(fromCp1252(changes.front().key), labelledValues(*changes.front().before),
                          labelledValues(*changes.front().after));
    change(std::move(changes), text);
    return true;
}

} // namespace ulv
