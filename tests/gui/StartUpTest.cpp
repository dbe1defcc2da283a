// Before and around the main window: the command line, choosing and entering
// the server folder, the recent folders, Qt's texts in Portuguese, the
// window's icon and its buttons.

#include "app/StartUp.h"
#include "app/MainWindow.h"

#include "ChooserRecorder.h"
#include "EditorWindow.h"
#include "LinuxOnly.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

class StartUpTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;

    static QString full(const char* relative) { return QDir::cleanPath(QDir::current().absoluteFilePath(relative)); }

private slots:
    void initTestCase() { useOwnSettings(); }
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
        ulv::editorSettings().remove(QStringLiteral("folders"));
    }
    void cleanup()
    {
        recorder.reset();
        dir.reset();
    }

    void readsTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<bool>("printCaption");
        QTest::addColumn<bool>("bad");
        QTest::newRow("nothing") << QStringList() << "" << false << false << false << false;
        QTest::newRow("a folder") << QStringList({"/srv/jogo"}) << "/srv/jogo" << false << false << false << false;
        QTest::newRow("an empty folder from a launcher") << QStringList({""}) << "" << false << false << false << false;
        QTest::newRow("probe and folder") << QStringList({"--print-caption", "srv"}) << "srv" << false << false << true << false;
        QTest::newRow("help") << QStringList({"--help"}) << "" << true << false << false << false;
        QTest::newRow("version") << QStringList({"--version"}) << "" << false << true << false << false;
        QTest::newRow("a folder named like an option") << QStringList({"--", "-x"}) << "-x" << false << false << false << false;
        QTest::newRow("unknown option") << QStringList({"--maximized"}) << "" << false << false << false << true;
        QTest::newRow("two folders") << QStringList({"a", "b"}) << "a" << false << false << false << true;
        QTest::newRow("Qt's own options, left to Qt")
            << QStringList({"-style", "Fusion", "--platform=offscreen", "-reverse", "srv"}) << "srv" << false << false
            << false << false;
        QTest::newRow("help spelled otherwise") << QStringList({"-help"}) << "" << false << false << false << true;
        QTest::newRow("a flag given a value")
            << QStringList({"--print-caption=1", "srv"}) << "srv" << false << false << false << true;
        QTest::newRow("help after an unknown option")
            << QStringList({"-x", "--help"}) << "" << true << false << false << true;
        QTest::newRow("the first of help and version")
            << QStringList({"--version", "-h"}) << "" << false << true << false << false;
    }
    void readsTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        QFETCH(bool, help);
        QFETCH(bool, version);
        QFETCH(bool, printCaption);
        QFETCH(bool, bad);
        const ulv::StartOptions options = ulv::parseStartOptions(arguments);
        QCOMPARE(options.folder, folder);
        QCOMPARE(options.help, help);
        QCOMPARE(options.version, version);
        QCOMPARE(options.printCaption, printCaption);
        QCOMPARE(!options.error.isEmpty(), bad);
    }

    // The help names the options a user has, not the smoke test's probe.
    void theHelpShowsTheUsersOptions()
    {
        const QString usage = ulv::startUsage();
        QVERIFY(usage.startsWith("Uso: tools-ulv [PASTA | ARQUIVO]\n"));
        QVERIFY(usage.contains("--version"));
        QVERIFY(!usage.contains("print-caption"));
    }

    // Without a folder on the command line: the current folder when it holds
    // any of the server's files, else the last folder used while it is
    // there, else the chooser's answer, the chooser opening near the folder
    // that went away.
    void theStartFolderIsTheServersOrTheLastOrTheChosen()
    {
        const QString current = QDir::currentPath();
        const struct {
            const char* why;
            const char* file;       // made in the current folder ("" for none)
            const char* lastFolder; // the last folder used, under the current one
            bool lastIsThere;
            QString answer;         // the chooser's
            QString expected;
            QString askedAt;        // where the chooser opened ("" when not asked)
        } cases[] = {
            {"creature folder here", "npc/", "srv", true, "x", "", ""},
            {"spawn list here", "NPCGener.txt", "srv", true, "x", "", ""},
            {"item list here", "itemlist.csv", "", false, "x", "", ""},
            {"the last folder", "", "srv", true, "x", current + "/srv", ""},
            {"the last folder gone", "", "srv/gone", false, current + "/other", current + "/other", current + "/srv"},
            {"the first start", "", "", false, current + "/other", current + "/other", QDir::homePath()},
            {"the first start, given up", "", "", false, "", "", QDir::homePath()},
        };
        for (const auto& c : cases) {
            fs::remove_all("npc");
            fs::remove("NPCGener.txt");
            fs::remove("itemlist.csv");
            fs::remove_all("srv");
            ulv::editorSettings().remove(QStringLiteral("folders"));
            if (QByteArray(c.file).endsWith('/'))
                fs::create_directory(c.file);
            else if (*c.file)
                WorkDir::write(c.file, "");
            fs::create_directory("srv");
            if (*c.lastFolder) {
                if (c.lastIsThere)
                    fs::create_directories(c.lastFolder);
                ulv::addRecentFolder(QString::fromUtf8(c.lastFolder));
            }
            QString askedAt;
            const QString folder = ulv::folderToStartIn([&](const QString& start) {
                askedAt = start;
                return c.answer;
            });
            QVERIFY2(folder == c.expected, c.why);
            QVERIFY2(askedAt == c.askedAt, c.why);
            QCOMPARE(QDir::currentPath(), current);
        }
    }

    // The last five folders, the latest first, each once, by full path.
    void theRecentFoldersAreTheLastFive()
    {
        ULV_LINUX_ONLY_QTEST("/srv/f is no absolute path on Windows");
        QCOMPARE(ulv::recentFolders(), QStringList());
        for (const char* folder : {"/srv/a", "/srv/b", "/srv/c/../a", "/srv/d", "/srv/e", "/srv/f", "g"})
            ulv::addRecentFolder(QString::fromUtf8(folder));
        QCOMPARE(ulv::recentFolders(), QStringList({full("g"), "/srv/f", "/srv/e", "/srv/d", "/srv/a"}));
        QVERIFY(ulv::editorSettings().contains("folders/recent"));
    }

    // Qt's standard buttons speak Portuguese once its translations are in.
    void qtsOwnTextsArePortuguese()
    {
        ULV_LINUX_ONLY_QTEST("Qt's translations are put beside the program by the package only");
        QVERIFY(ulv::loadQtTranslations());
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Sim"));
    }

    // A folder that is not there, or is a file, is named by its full path and
    // the working folder stays.
    void aFolderThatCannotBeEnteredIsNamedInFull()
    {
        WorkDir::write("itemlist.csv", "1,Anel\r\n");
        const QString before = QDir::currentPath();
        QCOMPARE(ulv::enterWorkFolder("servidor"), "Pasta não encontrada: " + full("servidor"));
        QCOMPARE(ulv::enterWorkFolder("./itemlist.csv"), "Não é uma pasta: " + full("itemlist.csv"));
        QCOMPARE(QDir::currentPath(), before);
    }

    // The window started in a server folder reads that folder's files.
    void theWindowWorksInTheFolderItWasGiven()
    {
        writeCreature("Aranha", creatureFile("Aranha"));
        fs::create_directories("servidor/npc");
        fs::rename("npc/Aranha", "servidor/npc/Aranha");
        const QString server = full("servidor");
        QCOMPARE(ulv::enterWorkFolder("servidor"), QString());
        QCOMPARE(QDir::currentPath(), server);
        ulv::MainWindow tools;
        findControl<QPushButton>(tools, "Button29")->click();
        QCOMPARE(findControl<QListWidget>(tools, "ListBox1")->count(), 1);
        QCOMPARE(findControl<QListWidget>(tools, "ListBox1")->item(0)->text(), QStringLiteral("Aranha"));
        QVERIFY(recorder->messages.isEmpty());
    }

    // A server file from the file manager: the editor works in the server
    // folder that holds it and shows its page, ready for it. Other files are
    // none of the server's.
    void aServerFileOpensItsFolderAndPage()
    {
        WorkDir::write("srv/NPCGener.txt", "");
        WorkDir::write("srv/ItemEffect.h", "");
        WorkDir::write("srv/itemlist.csv", "");
        WorkDir::write("srv/itemlist.csv[1797000000]", "");
        WorkDir::write("srv/npc/Kobold", creatureFile("Kobold"));
        WorkDir::write("srv/notas.txt", "");
        const QString server = full("srv");
        const struct {
            const char* file;
            const char* page;
            const char* path;
            const char* field; // the control that holds the file, if any
            const char* shown; // its text
        } cases[] = {
            {"srv/NPCGener.txt", "SpawnPage", "NPCGener.txt", nullptr, nullptr},
            {"srv/ItemEffect.h", "ItemPage", "ItemEffect.h", nullptr, nullptr},
            {"srv/itemlist.csv", "ItemPage", "itemlist.csv", "item_IO_EditDir", "./itemlist.csv"},
            {"srv/itemlist.csv[1797000000]", "ItemPage", "itemlist.csv[1797000000]", "item_IO_EditDir",
             "./itemlist.csv[1797000000]"},
            {"srv/npc/Kobold", "CreaturePage", "npc/Kobold", "SearchMob", "Kobold"},
        };
        for (const auto& c : cases) {
            const ulv::ServerFile file = ulv::serverFileOf(c.file);
            QCOMPARE(file.folder, server);
            QCOMPARE(file.page, QString::fromLatin1(c.page));
            QCOMPARE(file.path, QString::fromLatin1(c.path));
            ulv::MainWindow tools;
            tools.showServerFile(file.page, file.path);
            QCOMPARE(findControl<QTabWidget>(tools, "PageControl1")->currentWidget()->objectName(),
                     QString::fromLatin1(c.page));
            if (c.field)
                QCOMPARE(findControl<QLineEdit>(tools, c.field)->text(), QString::fromLatin1(c.shown));
            QCOMPARE(findControl<QWidget>(tools, "Itemlist_Conf_IOBox")->isHidden(),
                     QByteArray(c.field) != "item_IO_EditDir");
        }
        for (const char* other : {"srv/notas.txt", "srv", "srv/nada.csv"})
            QCOMPARE(ulv::serverFileOf(other).folder, QString());
        QVERIFY(recorder->messages.isEmpty());
    }

    // The button beside the path edit puts the chosen file into it, named from
    // the working folder when it lies inside; giving up leaves the edit alone.
    void theFileChooserFillsThePathEdit()
    {
        ulv::MainWindow tools;
        QStringList asked;
        QString answer;
        ChooserRecorder choosers;
        choosers.onItemList = [&](const QString& start) {
            asked << start;
            return answer;
        };
        findControl<QPushButton>(tools, "item_LoaderItemList")->click();
        const struct {
            QString chosen;
            QString shown;
        } cases[] = {
            {full("listas/itens.csv"), "./listas/itens.csv"},
            {"/srv/outro/itemlist.csv", "/srv/outro/itemlist.csv"},
            {QString(), "/srv/outro/itemlist.csv"},
        };
        for (const auto& c : cases) {
            answer = c.chosen;
            findControl<QToolButton>(tools, "item_IO_ButtonDir")->click();
            QCOMPARE(findControl<QLineEdit>(tools, "item_IO_EditDir")->text(), c.shown);
        }
        QCOMPARE(asked, QStringList({"./itemlist.csv", "./listas/itens.csv", "/srv/outro/itemlist.csv"}));
        QVERIFY(recorder->messages.isEmpty());
    }

    // The file chooser offers the lists the editor saved, named
    // "itemlist.csv[<time>]", beside the plain lists, and no other file.
    void theFileChooserShowsSavedLists()
    {
        for (const char* name : {"itemlist.csv", "itemlist.csv[1797464675]", "itemlist.csv.txt", "ItemEffect.h",
                                 "itemlist.csvx", "itemlist[1].csv"})
            WorkDir::write(name, "");
        ulv::MainWindow tools;
        QStringList shown;
        QString filter;
        QTimer look;
        int settled = 0;
        connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const auto* view = dialog->findChild<QListView*>("listView");
            QStringList names;
            for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row)
                names << view->model()->index(row, 0, view->rootIndex()).data().toString();
            // The folder is read beside the event loop: the rows are taken
            // once they have stayed the same for a while.
            settled = names == shown && !names.isEmpty() ? settled + 1 : 0;
            shown = names;
            if (settled == 5) {
                look.stop();
                filter = dialog->selectedNameFilter();
                dialog->reject();
            }
        });
        look.start(50);
        const QString chosen = ulv::chooseItemList(findControl<ulv::ItemPage>(tools, "ItemPage"), QDir::currentPath());
        QVERIFY(chosen.isEmpty());
        shown.sort();
        QCOMPARE(shown, QStringList({"itemlist.csv", "itemlist.csv[1797464675]", "itemlist[1].csv"}));
        // The patterns stay out of sight.
        QCOMPARE(filter, QStringLiteral("Listas de itens"));
    }

    // The window's icon is the drawing installed for the desktop, and the
    // window, which grows, offers the maximise button.
    void theWindowHasTheDesktopIconAndMaximise()
    {
        ulv::MainWindow tools;
        QSvgRenderer drawing(QStringLiteral(":/tools-ulv.svg"));
        QVERIFY(drawing.isValid());
        QImage expected(48, 48, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        drawing.render(&painter);
        painter.end();
        const QImage shown = tools.windowIcon().pixmap(48).toImage().convertToFormat(expected.format());
        QCOMPARE(shown, expected);
        QCOMPARE(shown.pixelColor(24, 5), QColor(0, 128, 128)); // the teal tile

        const Qt::WindowFlags flags = tools.windowFlags();
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowTitleHint);
    }
};

QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"
