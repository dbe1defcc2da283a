#include "ui/ItemLoadBox.h"

#include "items/Items.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/Keyboard.h"
#include "ui/Settings.h"
#include "ui_ItemPage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

namespace ulv {

namespace {

const QString kSaveLayoutKey = QStringLiteral("items/saveLayout");
const QString kServerLayout = QStringLiteral("servidor");

} // namespace

// The lists the editor saves are named "itemlist.csv[<time>]": "[[]" stands
// for the bracket itself, as "[" opens a class in a name filter. The
// patterns stay out of sight.
QString askForItemList(QWidget* parent, const QString& start)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Lista de itens"), start,
                                        QStringLiteral("Listas de itens (*.csv *.csv[[]*]);;Todos os arquivos (*)"),
                                        nullptr, QFileDialog::HideNameFilterDetails);
}

ItemLoadBox::ItemLoadBox(const Ui::ItemPage& form, QObject* parent, std::function<QString(const QString&)> choose)
    : QObject(parent), choose_(std::move(choose)), box_(form.Itemlist_Conf_IOBox),
      version6Radio_(form.item_IO_Radio6xx), csvRadio_(form.item_IO_RadioCsv),
      binRadio_(form.item_IO_RadioBin), pathEdit_(form.item_IO_EditDir), choosePathButton_(form.item_IO_ButtonDir),
      okButton_(form.item_IO_ButtonOk), cancelButton_(form.item_IO_ButtonCancel)
{
    paintGreen(box_);
    // The box's own title keeps the desktop's font rather than the page's
    // pixel font; its style sheet draws the double border and the green.
    box_->setFont(QApplication::font());
    connectClicked(choosePathButton_, this, &ItemLoadBox::choosePath);
    addSaveLayoutChoice();
    answerLikeDialog(box_, okButton_, cancelButton_);
}

void ItemLoadBox::open()
{
    box_->show();
    box_->raise();
}

void ItemLoadBox::close()
{
    box_->hide();
}

bool ItemLoadBox::isOpen() const
{
    return !box_->isHidden();
}

void ItemLoadBox::focusPath()
{
    pathEdit_->setFocus(Qt::OtherFocusReason);
}

QString ItemLoadBox::path() const
{
    return pathEdit_->text();
}

void ItemLoadBox::setPath(const QString& path)
{
    pathEdit_->setText(path);
}

std::uint8_t ItemLoadBox::layout() const
{
    return csvRadio_->isChecked() ? 0 : binRadio_->isChecked() ? 1 : 2;
}

// The choice sits in the row under the path, lined up with the path edit's
// columns; "Ok" and "Cancel" move down by one row, and the box with them.
void ItemLoadBox::addSaveLayoutChoice()
{
    const int row = okButton_->y();
    const int step = okButton_->height() + 4;
    auto* label = new QLabel(QStringLiteral("Layout da gravação:"), box_);
    label->setObjectName(QStringLiteral("caption_ComboSaveLayout"));
    saveLayoutCombo_ = new QComboBox(box_);
    saveLayoutCombo_->setObjectName(QStringLiteral("ComboSaveLayout"));
    saveLayoutCombo_->addItems({QStringLiteral("editor"), kServerLayout});
    saveLayoutCombo_->setAccessibleName(QStringLiteral("Layout da gravação"));
    label->setBuddy(saveLayoutCombo_);
    // The label is shown whole in any font; the choice takes the rest of the
    // row, and the box grows wider only when that is too narrow for it.
    const int labelWidth = label->sizeHint().width();
    const int comboLeft = std::max(cancelButton_->x(), okButton_->x() + labelWidth + 6);
    const int right = cancelButton_->geometry().right();
    const int comboWidth = std::max(right - comboLeft + 1, saveLayoutCombo_->sizeHint().width());
    label->setGeometry(okButton_->x(), row, labelWidth, pathEdit_->height());
    saveLayoutCombo_->setGeometry(comboLeft, row, comboWidth, pathEdit_->height() + 2);
    for (QPushButton* button : {okButton_, cancelButton_})
        button->move(button->x(), row + step);
    box_->resize(box_->width() + std::max(0, comboLeft + comboWidth - 1 - right), box_->height() + step);
    // The tab order runs from the path through the choice to the buttons.
    QWidget::setTabOrder(choosePathButton_, saveLayoutCombo_);
    QWidget::setTabOrder(saveLayoutCombo_, okButton_);

    saveLayoutCombo_->setCurrentIndex(editorSettings().value(kSaveLayoutKey).toString() == kServerLayout ? 1 : 0);
    connect(saveLayoutCombo_, &QComboBox::currentIndexChanged, this,
            [this] { editorSettings().setValue(kSaveLayoutKey, saveLayoutCombo_->currentText()); });
}

ItemListLayout ItemLoadBox::saveLayout() const
{
    return saveLayoutCombo_->currentText() == kServerLayout ? ItemListLayout::read : ItemListLayout::written;
}

void ItemLoadBox::reset()
{
    version6Radio_->setChecked(true);
    csvRadio_->setChecked(true);
    pathEdit_->setText(QString::fromLatin1(Items::kDefaultPath));
}

// The chosen file goes into the path edit, which keeps taking typed paths; a
// file under the working folder is named from there, as "./itemlist.csv" is.
void ItemLoadBox::choosePath()
{
    const QString chosen = choose_(pathEdit_->text());
    if (chosen.isEmpty())
        return;
    const QString relative = QDir::current().relativeFilePath(chosen);
    const bool outside = relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative);
    pathEdit_->setText(outside ? chosen : QStringLiteral("./") + relative);
}

} // namespace ulv
