#include "ui/SkillListPage.h"

#include "ui/Controls.h"
#include "ui_SkillListPage.h"

#include <QApplication>

namespace ulv {

SkillListPage::SkillListPage(QWidget* parent) : EditorPage(parent)
{
    Ui::SkillListPage form;
    form.setupUi(this);
    form.ListBox4->item(0)->setSizeHint(QSize(0, 15));
    saveButton_ = form.Button16;

    paintGreen(form.SkillList_Conf_IOBox);
    // The box's own title keeps the desktop's font rather than the page's pixel font.
    form.SkillList_Conf_IOBox->setFont(QApplication::font());
    paintGreen(form.Button7);
}

QAbstractButton* SkillListPage::saveButton() const
{
    return saveButton_;
}

} // namespace ulv
