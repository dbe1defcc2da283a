// Every control of the window and the item-slot dialog as one text: class,
// objectName, place, visibility, texts, font, tooltip, accessible name,
// buddy, and the tab order. Two builds that lay their controls out the same
// way give the same text; with ULV_FORM_DUMP set to a folder, the text and a
// picture of each tab and of the dialog are written there to compare.
// Without it, the test checks what screen readers rely on: every field has a
// name of its own, which its form gives it.

#include "app/MainWindow.h"

#include "EditorWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMap>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextStream>

namespace {

// The place is whatever geometry() gave: relative to the parent for a child, to the screen for a
// window. A 100 by 21 control at 8,16 reads "8,16 100x21".
QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Keeps three cases apart in the dump: "-" for no object at all, such as a label without a buddy,
// "<QLabel>" for an object without a name, and the name itself otherwise.
QString nameOf(const QObject* object)
{
    if (!object)
        return QStringLiteral("-");
    return object->objectName().isEmpty() ? QStringLiteral("<%1>").arg(QLatin1String(object->metaObject()->className()))
                                          : object->objectName();
}

// What a control shows besides its frame: caption, text, items, tabs.
QStringList textsOf(const QWidget* w)
{
    // The casts below are separate tests rather than an else chain, and each matches subclasses
    // too. A control of none of these classes gives an empty list, for which dumpWidget writes no
    // texts line.
    QStringList texts;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        texts << label->text() << QStringLiteral("align=%1").arg(int(label->alignment()))
              << QStringLiteral("buddy=%1").arg(nameOf(label->buddy()));
    // autoDefault is read by name because QAbstractButton doesn't declare it. A button class
    // without that property gives an invalid variant, which reads as false.
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        texts << button->text() << QStringLiteral("checkable=%1 checked=%2 autoDefault=%3")
                                       .arg(button->isCheckable())
                                       .arg(button->isChecked())
                                       .arg(w->property("autoDefault").toBool());
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        texts << edit->text() << QStringLiteral("max=%1 ro=%2 align=%3 echo=%4")
                                     .arg(edit->maxLength())
                                     .arg(edit->isReadOnly())
                                     .arg(int(edit->alignment()))
                                     .arg(int(edit->echoMode()));
    if (const auto* box = qobject_cast<const QGroupBox*>(w))
        texts << box->title() << QStringLiteral("checkable=%1 flat=%2").arg(box->isCheckable()).arg(box->isFlat());
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        texts << QStringLiteral("current=%1 editable=%2").arg(combo->currentIndex()).arg(combo->isEditable());
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    }
    // An item with no size hint of its own shows "hint=-1x-1", since an unset QSize is invalid.
    if (const auto* list = qobject_cast<const QListWidget*>(w))
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text() + QStringLiteral(" hint=%1x%2")
                                                 .arg(list->item(i)->sizeHint().width())
                                                 .arg(list->item(i)->sizeHint().height());
    if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
        texts << QStringLiteral("current=%1").arg(tabs->currentIndex());
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i) + QLatin1Char('|') + tabs->tabToolTip(i);
    }
    return texts;
}

// Writes the control, then its children one level deeper, so the indent of two spaces per level
// shows the parent. Siblings come in the order of children(), which raise() and lower() change, so
// a different stacking changes the text too.
void dumpWidget(QTextStream& out, const QWidget* w, int depth)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    // isHidden() tells whether the control itself is hidden, not whether it can be seen: a control
    // on a tab page that isn't current is not marked hidden merely because its page is.
    out << indent << w->metaObject()->className() << ' ' << nameOf(w) << ' ' << rectText(w->geometry())
        << (w->isHidden() ? " hidden" : "") << (w->isEnabled() ? "" : " disabled") << " font=" << w->font().toString()
        << " focus=" << int(w->focusPolicy()) << " proxy=" << nameOf(w->focusProxy())
        << " min=" << w->minimumWidth() << 'x' << w->minimumHeight() << " max=" << w->maximumWidth() << 'x'
        << w->maximumHeight() << " fill=" << w->autoFillBackground() << " ctx=" << int(w->contextMenuPolicy())
        << " cursor=" << int(w->cursor().shape()) << '\n';
    out << indent << "  tip=" << w->toolTip() << " | acc=" << w->accessibleName()
        << " | accdesc=" << w->accessibleDescription() << " | style=" << w->styleSheet()
        << " | palette=" << w->palette().color(QPalette::Window).name() << '/'
        << w->palette().color(QPalette::WindowText).name() << '/' << w->palette().color(QPalette::Button).name()
        << '/' << w->palette().color(QPalette::ButtonText).name() << '/' << w->palette().color(QPalette::Base).name()
        << '/' << w->palette().color(QPalette::Text).name() << '\n';
    QStringList extra;
    // Only properties set at run time with setProperty() are listed here; those declared by the
    // class are not. A value that can't be turned into a string leaves nothing after the "=".
    for (const QByteArray& property : w->dynamicPropertyNames())
        extra << QString::fromLatin1(property) + QLatin1Char('=') + w->property(property).toString();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(w))
        extra << QStringLiteral("selection=%1 elide=%2").arg(int(view->selectionMode())).arg(int(view->textElideMode()));
    if (const auto* list = qobject_cast<const QListView*>(w))
        extra << QStringLiteral("uniform=%1").arg(list->uniformItemSizes());
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        extra << QStringLiteral("placeholder=") + combo->placeholderText();
    if (w->isWindow())
        extra << QStringLiteral("flags=%1 modal=%2").arg(int(w->windowFlags())).arg(w->isModal());
    if (!extra.isEmpty())
        out << indent << "  extra=" << extra.join(QStringLiteral(" | ")) << '\n';
    const QStringList texts = textsOf(w);
    if (!texts.isEmpty())
        out << indent << "  texts=" << texts.join(QStringLiteral(" | ")) << '\n';
    // children() also holds objects that are no widgets, such as layouts, so the type check is
    // what makes the static_cast valid. A dialog parented to a control is among the children and
    // is dumped nested under it, though it is a window itself.
    for (const QObject* child : w->children())
        if (child->isWidgetType())
            dumpWidget(out, static_cast<const QWidget*>(child), depth + 1);
}

QString dumpWindow(const QWidget& window)
{
    QString text;
    QTextStream out(&text);
    dumpWidget(out, &window, 0);
    // The order Tab visits the controls in: the focus chain without the
    // widgets that never take focus from the keyboard.
    out << "tab order:\n";
    // The focus chain is a ring, so the walk ends when it is back at the window. The test comes
    // last because the walk also starts there.
    const QWidget* w = &window;
    do {
        // Tests one bit of the policy: StrongFocus (11) contains TabFocus (1) and is listed,
        // ClickFocus (2) doesn't and is left out. Hidden and disabled controls are listed as well,
        // although Tab passes over them.
        if (w->focusPolicy() & Qt::TabFocus)
            out << "  " << nameOf(w) << '\n';
        w = w->nextInFocusChain();
    } while (w && w != &window);
    return text;
}

} // namespace

// Each test builds its own folder, recorder and editor as locals, so neither sees what the other
// did to the window.
class FormDumpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useOwnSettings(); }

    void dumpWhenAsked()
    {
        const QString folder = qEnvironmentVariable("ULV_FORM_DUMP");
        // An unset variable and an empty one both end here. QSKIP returns from the test, so no
        // editor is opened and nothing is written.
        if (folder.isEmpty())
            QSKIP("ULV_FORM_DUMP names no folder");
        // Locals are destroyed in reverse order, so the window goes first, while the recorder and
        // the folder still exist.
        WorkDir dir;
        MessageRecorder recorder;
        auto tools = openEditor(QStringLiteral("CreaturePage"));
        // The result isn't looked at: a folder that can't be made shows up as the failed open
        // below.
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("controls.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written before the loop below switches tabs, because the current tab and the hidden
        // pages are part of the text.
        file.write(dumpWindow(*tools).toUtf8());
        auto* tabs = findControl<QTabWidget>(*tools, "PageControl1");
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // Lets the layout and paint events of the newly shown page run before the picture is
            // taken.
            QCoreApplication::processEvents();
            QVERIFY(tools->grab().save(QDir(folder).filePath(tabs->widget(i)->objectName() + QStringLiteral(".png"))));
        }
        // The item page's load box, drawn over the page.
        tabs->setCurrentWidget(findControl<QWidget>(*tools, "ItemPage"));
        // The loop left the last tab current, hence the switch to the item page first. The picture
        // has its own name so that it doesn't replace the page's plain one.
        findControl<QAbstractButton>(*tools, "item_LoaderItemList")->click();
        QCoreApplication::processEvents();
        QVERIFY(tools->grab().save(QDir(folder).filePath(QStringLiteral("ItemPage-load.png"))));
        auto* dialog = findControl<QWidget>(*tools, "Item");
        // show() returns at once, where exec() would block the test until the dialog closed. The
        // wait gives false if the window isn't exposed in time, which fails the test before the
        // picture.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(dialog->grab().save(QDir(folder).filePath(QStringLiteral("Item.png"))));
        dialog->hide();
    }

    // Every edit and combo box has a name, and fields that share a box have
    // names of their own.
    void fieldsHaveNamesOfTheirOwn()
    {
        WorkDir dir;
        MessageRecorder recorder;
        auto tools = openEditor(QStringLiteral("CreaturePage"));
        // Maps a direct parent and an accessible name to the objectName that took them, which the
        // failure message needs. Two edits called "Valor" in one box clash; in two different boxes
        // they don't.
        QMap<QPair<QWidget*, QString>, QString> seen;
        for (QWidget* w : tools->findChildren<QWidget*>()) {
            // The line edit inside an editable combo box is skipped, since the combo box is
            // checked as the field.
            const bool field = (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget())) ||
                               qobject_cast<QComboBox*>(w);
            if (!field)
                continue;
            // A failed check returns from the test, so a run reports the first offending field
            // only.
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            const auto key = qMakePair(w->parentWidget(), w->accessibleName());
            QVERIFY2(!seen.contains(key), qPrintable(w->objectName() + QStringLiteral(" and ") + seen.value(key)));
            seen.insert(key, w->objectName());
        }
    }
};

// Makes a main() that creates the application and runs the private slots. The moc file is included
// here because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(FormDumpTest)
#include "FormDumpTest.moc"
