#pragma once
// The window fixture of the GUI tests: the editor's main window over its own
// stores, its controls found by their objectName as users and other programs
// find them, a recorder in place of the message boxes, and the mouse actions
// on list boxes.

#include "app/MainWindow.h"
#include "items/Item.h"
#include "spawns/Spawn.h"
#include "ui/CreaturePage.h"
#include "ui/ItemPage.h"
#include "ui/ItemSlotDialog.h"
#include "ui/Messages.h"
#include "ui/RecordList.h"
#include "ui/SpawnPage.h"

#include "CreatureFiles.h"

#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Qt's test mode, and a settings file of this test program's own: the
// window records every folder it opens among the recent folders, and test
// programs that run side by side must not see each other's.
inline void useOwnSettings()
{
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // The recovery files too: a window left with unsaved work writes one.
    qputenv("XDG_STATE_HOME", QFile::encodeName(settings.path() + QStringLiteral("/state")));
}

// Records page messages and handler errors instead of showing boxes.
class MessageRecorder : public ulv::MessageSink {
public:
    MessageRecorder() : previous_(ulv::setMessageSink(this)) {}
    ~MessageRecorder() override { ulv::setMessageSink(previous_); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void message(const QString& text) override { messages << text; }
    void error(const QString& text) override { errors << text; }
    bool ask(const QString& text) override
    {
        questions << text;
        return !answers.isEmpty() && answers.takeFirst();
    }

    ulv::SaveAnswer askToSave(const QString& text) override
    {
        saveQuestions << text;
        return saveAnswers.isEmpty() ? ulv::SaveAnswer::cancel : saveAnswers.takeFirst();
    }

    // The question before a save writes over changed files: answered from
    // overwriteAnswers while any is left, else as a yes/no question.
    ulv::OverwriteAnswer askToOverwrite(const QString& text) override
    {
        if (overwriteAnswers.isEmpty())
            return MessageSink::askToOverwrite(text);
        questions << text;
        return overwriteAnswers.takeFirst();
    }

    QStringList messages;
    QStringList errors;
    QStringList questions;
    QList<bool> answers; // given to the questions in turn; "Não" once none is left
    // The questions about unsaved work, and their answers in turn; "Cancelar"
    // once none is left.
    QStringList saveQuestions;
    QList<ulv::SaveAnswer> saveAnswers;
    QList<ulv::OverwriteAnswer> overwriteAnswers;

private:
    ulv::MessageSink* previous_;
};

// The control named `name` under `root` (the window holds the pages and the
// item-slot dialog); a missing control ends the test program.
template <typename Control>
Control* findControl(const QObject& root, const QString& name)
{
    Control* found = root.findChild<Control*>(name);
    if (!found)
        qFatal("no control named %s", qPrintable(name));
    return found;
}

// The record open on each editing page, or null.
inline ulv::Mob* openCreature(const QObject& window)
{
    return findControl<ulv::CreaturePage>(window, "CreaturePage")->openRecord();
}
inline ulv::Spawn* openSpawn(const QObject& window)
{
    return findControl<ulv::SpawnPage>(window, "SpawnPage")->openRecord();
}
inline ulv::Item* openItem(const QObject& window)
{
    return findControl<ulv::ItemPage>(window, "ItemPage")->openRecord();
}

// Brings the page named `pageName` of the main window to the front.
inline void showPage(const QObject& window, const QString& pageName)
{
    findControl<QTabWidget>(window, "PageControl1")->setCurrentWidget(findControl<QWidget>(window, pageName));
}

// Puts `window` on screen, showing the page `pageName` or, with none given,
// the page the window starts on.
inline void showEditor(ulv::MainWindow& window, const QString& pageName = QString())
{
    if (!pageName.isEmpty())
        showPage(window, pageName);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the main window did not come on screen");
}

// A new main window on screen, as showEditor puts it there.
inline std::unique_ptr<ulv::MainWindow> openEditor(const QString& pageName = QString())
{
    auto window = std::make_unique<ulv::MainWindow>();
    showEditor(*window, pageName);
    return window;
}

// Selects a row and double-clicks it with the mouse, as a user does.
inline void doubleClickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Double-clicks the blank area below the last row of a list with few rows.
inline void doubleClickBelowTheRows(QListWidget* list)
{
    const QPoint at(list->viewport()->width() / 2, list->viewport()->height() - 4);
    QVERIFY(!list->indexAt(at).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}
