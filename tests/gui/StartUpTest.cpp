// Before and around the main window: the command line, entering the server
// folder it names, the window's icon and its buttons.

#include "app/StartUp.h"
#include "app/MainWindow.h"

#include "EditorWindow.h"

#include <QDir>
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

class StartUpTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkDir> dir;
    std::unique_ptr<MessageRecorder> recorder;

    static QString full(const char* relative) { return QDir::cleanPath(QDir::current().absoluteFilePath(relative)); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        dir = std::make_unique<WorkDir>();
        recorder = std::make_unique<MessageRecorder>();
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
        QTest::addColumn<bool>("printCaption");
        QTest::addColumn<bool>("bad");
        QTest::newRow("nothing") << QStringList() << "" << false << false << false;
        QTest::newRow("a folder") << QStringList({"/srv/jogo"}) << "/srv/jogo" << false << false << false;
        QTest::newRow("an empty folder from a launcher") << QStringList({""}) << "" << false << false << false;
        QTest::newRow("probe and folder") << QStringList({"--print-caption", "srv"}) << "srv" << false << true << false;
        QTest::newRow("help") << QStringList({"--help"}) << "" << true << false << false;
        QTest::newRow("a folder named like an option") << QStringList({"--", "-x"}) << "-x" << false << false << false;
        QTest::newRow("unknown option") << QStringList({"--maximized"}) << "" << false << false << true;
        QTest::newRow("two folders") << QStringList({"a", "b"}) << "a" << false << false << true;
    }
    void readsTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        QFETCH(bool, help);
        QFETCH(bool, printCaption);
        QFETCH(bool, bad);
        const ulv::StartOptions options = ulv::parseStartOptions(arguments);
        QCOMPARE(options.folder, folder);
        QCOMPARE(options.help, help);
        QCOMPARE(options.printCaption, printCaption);
        QCOMPARE(!options.error.isEmpty(), bad);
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
        writeCreature("Aranha", creatureBytes("Aranha"));
        fs::create_directories("servidor/npc");
        fs::rename("npc/Aranha", "servidor/npc/Aranha");
        const QString server = full("servidor");
        QCOMPARE(ulv::enterWorkFolder("servidor"), QString());
        QCOMPARE(QDir::currentPath(), server);
        TTools tools;
        findControl<QPushButton>(tools, "Button29")->click();
        QCOMPARE(findControl<QListWidget>(tools, "ListBox1")->count(), 1);
        QCOMPARE(findControl<QListWidget>(tools, "ListBox1")->item(0)->text(), QStringLiteral("Aranha"));
        QVERIFY(recorder->messages.isEmpty());
    }

    // The button beside the path edit puts the chosen file into it, named from
    // the working folder when it lies inside; giving up leaves the edit alone.
    void theFileChooserFillsThePathEdit()
    {
        TTools tools;
        QStringList asked;
        QString answer;
        findControl<ulv::ItemPage>(tools, "ItemPage")->chooseListFile = [&](const QString& start) {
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

    // The window's icon is the drawing installed for the desktop, and the
    // window of fixed size offers no maximise button.
    void theWindowHasTheDesktopIconAndNoMaximise()
    {
        TTools tools;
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
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowTitleHint);
    }
};

QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"
