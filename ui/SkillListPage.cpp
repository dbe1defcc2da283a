#include "ui/SkillListPage.h"

#include "ui/Controls.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace ulv {

SkillListPage::SkillListPage(QWidget* parent) : EditorPage(parent)
{
    setObjectName(QStringLiteral("SkillListPage"));

    auto* listGroup = place(new QGroupBox(QStringLiteral("Lista das skills"), this), "GroupBox25", {2, 2, 193, 503});
    auto* list = place(new QListWidget(listGroup), "ListBox4", {8, 20, 177, 370});
    QFont narrow(QStringLiteral("Arial Narrow"));
    narrow.setPixelSize(11);
    narrow.setUnderline(true);
    list->setFont(narrow);
    list->addItem(QStringLiteral("1760 - alma_do_unicormio"));
    list->item(0)->setSizeHint(QSize(0, 15));
    place(new QPushButton(QStringLiteral("Loader"), listGroup), "Button14", {8, 470, 177, 26});
    auto* countLabel = place(new QLabel(QStringLiteral("0"), listGroup), "Label89", {8, 446, 177, 18});
    countLabel->setAlignment(Qt::AlignCenter);
    saveButton_ = place(new QPushButton(QStringLiteral("Salvar"), listGroup), "Button16", {8, 396, 86, 23});
    place(new QPushButton(QStringLiteral("Confirmar"), listGroup), "Button17", {99, 396, 86, 23});
    place(new QPushButton(QStringLiteral("Limpar"), listGroup), "Button19", {8, 421, 177, 23});

    auto* loadBox = place(new QGroupBox(QStringLiteral("IO-Mode"), listGroup), "SkillList_Conf_IOBox",
                          {8, 100, 177, 210});
    paintGreen(loadBox);
    // The box's own title keeps the desktop's font rather than the page's pixel font.
    loadBox->setFont(QApplication::font());
    loadBox->setStyleSheet(QStringLiteral("QGroupBox#SkillList_Conf_IOBox { border: 3px double white; }"));
    auto* versionGroup = place(new QGroupBox(QStringLiteral("Version"), loadBox), "GroupBox24", {8, 20, 78, 90});
    place(new QRadioButton(QStringLiteral("6.xx"), versionGroup), "RadioButton1", {8, 18, 64, 20});
    place(new QRadioButton(QStringLiteral("7.xx"), versionGroup), "RadioButton2", {8, 40, 64, 20});
    place(new QRadioButton(QStringLiteral("7.??"), versionGroup), "RadioButton3", {8, 62, 64, 20});
    auto* structGroup = place(new QGroupBox(QStringLiteral("Struct"), loadBox), "GroupBox26", {91, 20, 78, 90});
    place(new QRadioButton(QStringLiteral(".Csv"), structGroup), "RadioButton4", {8, 18, 64, 20});
    place(new QRadioButton(QStringLiteral(".Bin"), structGroup), "RadioButton5", {8, 40, 64, 20});
    place(new QRadioButton(QStringLiteral(".XmL"), structGroup), "RadioButton6", {8, 62, 64, 20});
    place(new QLabel(QStringLiteral("Dir"), loadBox), "Label84", {8, 118, 30, 21});
    auto* pathEdit = place(new QLineEdit(QStringLiteral("./itemlist"), loadBox), "Edit6", {40, 118, 129, 21});
    pathEdit->hide();
    auto* okButton = place(new QPushButton(QStringLiteral("Ok"), loadBox), "Button7", {8, 170, 161, 26});
    paintGreen(okButton);
    loadBox->hide();

    place(new QGroupBox(QStringLiteral("Skill"), this), "GroupBox28", {199, 2, 569, 503});
}

QAbstractButton* SkillListPage::saveButton() const
{
    return saveButton_;
}

} // namespace ulv
