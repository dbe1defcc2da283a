#include "ui/Keyboard.h"

#include "app/Guard.h"
#include "app/Unit1.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

namespace ulv {
namespace {

bool isEnter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isEscape(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

// Enter on a list runs the handler of its double click, through the guard.
class EnterOpens : public QObject {
public:
    EnterOpens(QListWidget* list, TTools& tools, void (TTools::*handler)())
        : QObject(list), tools_(tools), handler_(handler)
    {
        list->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event)))
            return false;
        runGuarded([this] { (tools_.*handler_)(); });
        return true;
    }

private:
    TTools& tools_;
    void (TTools::*handler_)();
};

// A box that answers like a dialog: Enter presses its "Ok" (or the focused
// "Cancel"), Escape presses "Cancel". The keys reach the box when the
// focused control inside it has no use for them.
class BoxKeys : public QObject {
public:
    BoxKeys(QWidget* box, QPushButton* ok, QPushButton* cancel) : QObject(box), ok_(ok), cancel_(cancel)
    {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key)) {
            (cancel_->hasFocus() ? cancel_ : ok_)->click();
            return true;
        }
        if (isEscape(key)) {
            cancel_->click();
            return true;
        }
        return false;
    }

private:
    QPushButton* ok_;
    QPushButton* cancel_;
};

QAbstractButton* saveButtonOf(const TTools& tools, const QWidget* page)
{
    if (page == tools.CreaturePage)
        return tools.SaveMob;
    if (page == tools.SpawnPage)
        return tools.SaveSpawn;
    if (page == tools.ItemPage)
        return tools.item_SaveItemList;
    if (page == tools.SkillListPage)
        return tools.Button16;
    return nullptr;
}

// The spawn page searches on the field of its open search tab.
QLineEdit* searchFieldOf(const TTools& tools, const QWidget* page)
{
    if (page == tools.CreaturePage)
        return tools.SearchMob;
    if (page == tools.SpawnPage)
        return tools.SpawnSearchPages->currentWidget()->findChild<QLineEdit*>();
    if (page == tools.ItemPage)
        return tools.item_Editfind;
    return nullptr;
}

} // namespace

void installKeyboard(TTools& tools)
{
    const struct {
        QListWidget* list;
        void (TTools::*handler)();
    } lists[] = {
        {tools.ListBox1, &TTools::ListBox1DblClick},
        {tools.ListBoxSpawn, &TTools::ListBoxSpawnDblClick},
        {tools.item_ListBox, &TTools::item_ListBoxDblClick},
        {tools.item_ListBoxAdds, &TTools::item_ListBoxAddsDblClick},
    };
    for (const auto& entry : lists)
        new EnterOpens(entry.list, tools, entry.handler);

    new BoxKeys(tools.Itemlist_Conf_IOBox, tools.item_IO_ButtonOk, tools.item_IO_ButtonCancel);
    // The box takes the keyboard while it is open, and gives it to the list
    // when it closes, so that a load and an Enter open the first item.
    QObject::connect(tools.item_LoaderItemList, &QAbstractButton::clicked, &tools, [&tools] {
        if (!tools.Itemlist_Conf_IOBox->isHidden())
            tools.item_IO_EditDir->setFocus(Qt::OtherFocusReason);
    });
    for (QPushButton* closing : {tools.item_IO_ButtonOk, tools.item_IO_ButtonCancel})
        QObject::connect(closing, &QAbstractButton::clicked, &tools, [&tools] {
            if (tools.Itemlist_Conf_IOBox->isHidden())
                tools.item_ListBox->setFocus(Qt::OtherFocusReason);
        });

    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &tools);
    QObject::connect(save, &QShortcut::activated, &tools, [&tools] {
        QAbstractButton* button = saveButtonOf(tools, tools.PageControl1->currentWidget());
        if (button && button->isVisible())
            button->click();
    });
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &tools);
    QObject::connect(find, &QShortcut::activated, &tools, [&tools] {
        QLineEdit* field = searchFieldOf(tools, tools.PageControl1->currentWidget());
        if (field && field->isEnabled()) {
            field->setFocus(Qt::ShortcutFocusReason);
            field->selectAll();
        }
    });
}

} // namespace ulv
