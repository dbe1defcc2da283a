// The "SkillList" page: its controls are shown and do nothing.

#include "app/Unit1.h"

#include "ui/Controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using ulv::paintGreen;
using ulv::place;

void TTools::buildSkillListPage()
{
    // Created without a parent; the controls below hang from it through their own parents, so
    // deleting the page deletes them too.
    SkillListPage = new QWidget;
    SkillListPage->setObjectName(QStringLiteral("SkillListPage"));

    GroupBox25 = place(new QGroupBox(QStringLiteral("Lista das skills"), SkillListPage), "GroupBox25", {2, 2, 193, 503});
    ListBox4 = place(new QListWidget(GroupBox25), "ListBox4", {8, 20, 177, 370});
    // The size is set in pixels to match the pixel layout: a size in points would vary with the
    // screen's resolution and could outgrow the 15-pixel row set below.
    QFont narrow(QStringLiteral("Arial Narrow"));
    narrow.setPixelSize(11);
    narrow.setUnderline(true);
    ListBox4->setFont(narrow);
    ListBox4->addItem(QStringLiteral("1760 - alma_do_unicormio"));
    // Must follow addItem, as item(0) is null while the list is empty.
    ListBox4->item(0)->setSizeHint(QSize(0, 15));
    Button14 = place(new QPushButton(QStringLiteral("Loader"), GroupBox25), "Button14", {8, 470, 177, 26});
    Label89 = place(new QLabel(QStringLiteral("0"), GroupBox25), "Label89", {8, 446, 177, 18});
    Label89->setAlignment(Qt::AlignCenter);
    Button16 = place(new QPushButton(QStringLiteral("Salvar"), GroupBox25), "Button16", {8, 396, 86, 23});
    // The two buttons share the width of the list: 8 + 86 ends at 94, and 99 + 86 ends at 185, the
    // same right edge as 8 + 177.
    Button17 = place(new QPushButton(QStringLiteral("Confirmar"), GroupBox25), "Button17", {99, 396, 86, 23});
    Button19 = place(new QPushButton(QStringLiteral("Limpar"), GroupBox25), "Button19", {8, 421, 177, 23});

    // A sibling of the list made after it, so it is stacked above and covers part of it (100 to
    // 310 within 20 to 390) whenever it is visible.
    SkillList_Conf_IOBox = place(new QGroupBox(QStringLiteral("IO-Mode"), GroupBox25), "SkillList_Conf_IOBox",
                                 {8, 100, 177, 210});
    paintGreen(SkillList_Conf_IOBox);
    // The selector names this one box, so the double border does not spread to the "Version" and
    // "Struct" boxes inside it.
    SkillList_Conf_IOBox->setStyleSheet(QStringLiteral("QGroupBox#SkillList_Conf_IOBox { border: 3px double white; }"));
    GroupBox24 = place(new QGroupBox(QStringLiteral("Version"), SkillList_Conf_IOBox), "GroupBox24", {8, 20, 78, 90});
    RadioButton1 = place(new QRadioButton(QStringLiteral("6.xx"), GroupBox24), "RadioButton1", {8, 18, 64, 20});
    RadioButton2 = place(new QRadioButton(QStringLiteral("7.xx"), GroupBox24), "RadioButton2", {8, 40, 64, 20});
    RadioButton3 = place(new QRadioButton(QStringLiteral("7.??"), GroupBox24), "RadioButton3", {8, 62, 64, 20});
    // Radio buttons exclude one another among those of the same parent, so this second box keeps
    // the choice of struct independent of the choice of version.
    GroupBox26 = place(new QGroupBox(QStringLiteral("Struct"), SkillList_Conf_IOBox), "GroupBox26", {91, 20, 78, 90});
    RadioButton4 = place(new QRadioButton(QStringLiteral(".Csv"), GroupBox26), "RadioButton4", {8, 18, 64, 20});
    RadioButton5 = place(new QRadioButton(QStringLiteral(".Bin"), GroupBox26), "RadioButton5", {8, 40, 64, 20});
    RadioButton6 = place(new QRadioButton(QStringLiteral(".XmL"), GroupBox26), "RadioButton6", {8, 62, 64, 20});
    Label84 = place(new QLabel(QStringLiteral("Dir"), SkillList_Conf_IOBox), "Label84", {8, 118, 30, 21});
    Edit6 = place(new QLineEdit(QStringLiteral("./itemlist"), SkillList_Conf_IOBox), "Edit6", {40, 118, 129, 21});
    // Hidden on its own account, so showing the surrounding box again does not bring this field
    // back, though its "Dir" label would return.
    Edit6->hide();
    Button7 = place(new QPushButton(QStringLiteral("Ok"), SkillList_Conf_IOBox), "Button7", {8, 170, 161, 26});
    paintGreen(Button7);
    SkillList_Conf_IOBox->hide();

    GroupBox28 = place(new QGroupBox(QStringLiteral("Skill"), SkillListPage), "GroupBox28", {199, 2, 569, 503});
}
